#pragma once
// Two files compared by their bytes. Identical bytes mean every digest of the two
// is equal, so the cheapest evidence decides a comparison: the bytes, then the
// digests in order of cost, stopping at the first that differs.
#include "DigestEngine.h"

#include <array>

namespace jiaoyan {

struct ContentJob {
    // Bytes of both files read so far, of both sizes together.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    const std::atomic<bool>* cancel = nullptr;
    // When set, each file must still be this version, or it counts as unreadable.
    std::array<std::optional<FileIdentity>, 2> expected;
};

struct ContentOutcome {
    enum class Status { Identical, Different, Unreadable, Cancelled };
    Status status = Status::Unreadable;
    // CRC-32 texts of both files, made on the way (only when both were read whole).
    std::array<std::string, 2> crc32;
    std::array<FileIdentity, 2> identity;
};

// One pass over both files side by side. The same file twice, unchanged, is
// identical without reading it.
ContentOutcome compareContents(const std::string& path1, const std::string& path2, const ContentJob& job = {});

} // namespace jiaoyan
