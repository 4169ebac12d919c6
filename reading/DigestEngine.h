#pragma once
// One read-only pass over a file feeds every requested digest, chunk by chunk.
// Digests are spread over worker threads; memory stays bounded by a small ring
// of chunk buffers whatever the file's size. Errors come back as values.
#include "FileDigests.h"
#include "FileIdentity.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace jiaoyan {

struct DigestJob {
    DigestSet digests = DigestSet::windowSix();
    // Bytes read so far of the file's size; called on the reading thread after each chunk.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // Checked before every chunk; a cancelled job returns no digests.
    const std::atomic<bool>* cancel = nullptr;
    // When set, the file must still be this version, or the job counts as unreadable.
    std::optional<FileIdentity> expected;
    // Test seam: runs before each chunk is read (a slow or stalled medium).
    std::function<void(std::uint64_t offset)> beforeChunk;
    // The length of the BLAKE2b digest made, in bytes (b2sum -l 256 makes 32).
    std::size_t blake2bBytes = 64;
};

struct DigestOutcome {
    enum class Status { Ok, Unreadable, Cancelled };
    Status status = Status::Unreadable;
    // Of an unreadable file, what the reading found: its open failed (openError, the
    // errno, 0 when it was no regular file then), a read failed, it changed while read,
    // or it gave other than the bytes its size says (the kernel's own files do).
    enum class Failure { None, Open, Read, Changed, NotAsItsSize };
    Failure failure = Failure::None;
    int openError = 0;
    std::array<std::string, kAlgorithmCount> texts; // the requested kinds; others empty
    FileIdentity identity;                       // the version that was read

    bool ok() const { return status == Status::Ok; }
    const std::string& text(DigestKind k) const { return texts[static_cast<std::size_t>(k)]; }
};

DigestOutcome digestFile(const std::string& path, const DigestJob& job);

// What can be read from `fd` (standard input, a pipe) to its end; no version is
// kept, and `expected` and the progress are not used.
DigestOutcome digestStream(int fd, const DigestJob& job);

// The cores there are to read and hash on, asked of the system once.
unsigned coreCount();

class FileSource;
// The digests of a file opened already (its identity is the opened one's).
DigestOutcome digestSource(FileSource& source, const DigestJob& job);

// Engine tuning, exposed for benchmarks and tests.
struct EngineTuning {
    std::size_t chunkSize = 1u << 20;
    std::size_t ringSlots = 8;
    unsigned workers = 0; // 0: one a core
    // Read and hash on the calling thread alone, for a caller that reads several files at once.
    bool oneThread = false;
};
DigestOutcome digestFile(const std::string& path, const DigestJob& job, const EngineTuning& tuning);
DigestOutcome digestSource(FileSource& source, const DigestJob& job, const EngineTuning& tuning);

} // namespace jiaoyan
