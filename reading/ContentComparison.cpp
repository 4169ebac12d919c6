/*
 * Compares two files byte by byte in lock step, one chunk from each side per round, while
 * computing each file's CRC32. The job's expected identities, a cancel flag checked before each
 * round, progress reports and a final check that neither file changed decide the outcome. Any
 * failure returns the outcome with its status left as constructed.
 */
#include "ContentComparison.h"

#include "Crc32.h"
#include "FileSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace jiaoyan {
namespace {

constexpr std::size_t kChunk = 1u << 20;

bool cancelled(const ContentJob& job) { return job.cancel && job.cancel->load(std::memory_order_relaxed); }

struct Side {
    // A small file gets a buffer of its own size.
    explicit Side(const std::string& path)
        : source(path), buffer(static_cast<std::size_t>(
                            std::min<std::int64_t>(static_cast<std::int64_t>(kChunk), source.identity().size + 1))) {}
    FileSource source;
    std::vector<std::uint8_t> buffer;
    std::size_t filled = 0;
    std::uint64_t read = 0;
    bool ended = false;
    Crc32 crc;

    bool next() {
        // An ended side succeeds without reading, its filled count left at 0 from the read that
        // ended it.
        if (ended)
            return true;
        std::ptrdiff_t n = source.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        filled = static_cast<std::size_t>(n);
        ended = n == 0;
        read += filled;
        crc.add({buffer.data(), filled});
        // More bytes than the recorded size means the file grew while it was read, which fails the
        // comparison.
        return read <= static_cast<std::uint64_t>(source.identity().size);
    }
};

} // namespace

ContentOutcome compareContents(const std::string& path1, const std::string& path2, const ContentJob& job) {
    ContentOutcome outcome;
    if (cancelled(job)) {
        outcome.status = ContentOutcome::Status::Cancelled;
        return outcome;
    }
    std::array<Side, 2> sides{Side(path1), Side(path2)};
    for (std::size_t i = 0; i < 2; ++i) {
        const FileSource& s = sides[i].source;
        // A file that did not open, or whose identity differs from the one the job expects, ends
        // the comparison as a failure.
        if (!s.isOpen() || (job.expected[i] && !(*job.expected[i] == s.identity())))
            return outcome;
        outcome.identity[i] = s.identity();
    }
    // Equal identities are taken as the same file, which is reported identical without being read.
    if (outcome.identity[0] == outcome.identity[1]) {
        outcome.status = ContentOutcome::Status::Identical;
        return outcome;
    }
    const auto total = static_cast<std::uint64_t>(outcome.identity[0].size + outcome.identity[1].size);
    // Files of different sizes are still read to the end, so both CRCs and the progress reports
    // complete.
    bool same = outcome.identity[0].size == outcome.identity[1].size;
    while (!(sides[0].ended && sides[1].ended)) {
        if (cancelled(job)) {
            outcome.status = ContentOutcome::Status::Cancelled;
            return outcome;
        }
        if (!sides[0].next() || !sides[1].next())
            return outcome;
        // The && stops before memcmp when the amounts read differ, so memcmp only sees equal
        // lengths. When the sizes differ, `same` is already false and memcmp never runs.
        same = same && sides[0].filled == sides[1].filled &&
               std::memcmp(sides[0].buffer.data(), sides[1].buffer.data(), sides[0].filled) == 0;
        if (job.progress)
            job.progress(std::min(sides[0].read + sides[1].read, total), total);
    }
    for (Side& s : sides)
        if (!s.source.unchangedAfter(s.read))
            return outcome;
    outcome.status = same ? ContentOutcome::Status::Identical : ContentOutcome::Status::Different;
    outcome.crc32 = {sides[0].crc.text(), sides[1].crc.text()};
    return outcome;
}

} // namespace jiaoyan
