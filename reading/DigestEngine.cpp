/*
 * Digests a file in a single read. The reading thread fills chunks and then either feeds every
 * accumulator itself or publishes each chunk to a ring. On the threaded path, one worker per group
 * of accumulators consumes the ring. digestSource first checks that the file is open and is the
 * expected version. It then chooses inline or threaded reading from the file size, the tuning and
 * the total cost of the requested digests. After the read it confirms by size and version that the
 * bytes came from one version of the file before reporting any text. Chunk buffers are pooled, so
 * a long list of files reuses the same memory.
 */
#include "DigestEngine.h"

#include "DigestAccumulator.h"
#include "FileSource.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace jiaoyan {
namespace {

using Group = std::vector<std::unique_ptr<DigestAccumulator>>;

// Longest-first assignment of the requested digests to at most `workers` groups.
std::vector<Group> splitIntoGroups(DigestSet set, unsigned workers, std::size_t blake2bBytes) {
    // Kinds are collected in table order, so the stable sort keeps that order among kinds of equal
    // cost.
    std::vector<DigestKind> kinds;
    for (std::size_t i = 0; i < kAlgorithmCount; ++i)
        if (set.has(static_cast<DigestKind>(i)))
            kinds.push_back(static_cast<DigestKind>(i));
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](DigestKind a, DigestKind b) { return algorithmOf(a).cost > algorithmOf(b).cost; });
    // The group count is the worker count, at least 1 and at most the number of kinds. For
    // example, 8 workers and 3 kinds give 3 groups. An empty set still gives one group, which is
    // erased below.
    std::size_t count = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(kinds.size(), 1));
    std::vector<Group> groups(count);
    std::vector<double> load(count, 0.0);
    // Greedy balancing: each kind, costliest first, joins the group with the least load so far,
    // and min_element takes the first of equal loads. Costs 4, 2, 1, 1 over two groups go 4 to
    // group 0, then 2, 1 and 1 to group 1, leaving loads 4 and 4.
    for (DigestKind k : kinds) {
        std::size_t least =
            static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        groups[least].push_back(std::make_unique<DigestAccumulator>(k, blake2bBytes));
        load[least] += algorithmOf(k).cost;
    }
    // Groups left without a kind are dropped, so an empty set returns no groups and no worker is
    // started for them.
    std::erase_if(groups, [](const Group& g) { return g.empty(); });
    return groups;
}

// Digests this cheap in all are made faster than a worker could be handed the chunks:
// the read alone bounds them, and they are made on the reading thread.
constexpr double kReadBoundCost = 0.1;

// The sum of the table costs of the kinds in the set, which is compared with kReadBoundCost.
double costOf(DigestSet set) {
    double cost = 0;
    for (const Algorithm& a : kAlgorithms)
        if (set.has(a.kind))
            cost += a.cost;
    return cost;
}

void feed(Group& group, ByteView data) {
    for (auto& a : group)
        a->add(data);
}

// A null pointer means the job cannot be cancelled. The flag is only polled, so a relaxed load is
// used.
bool cancelled(const DigestJob& job) { return job.cancel && job.cancel->load(std::memory_order_relaxed); }

// Chunk buffers kept from one file for the next: a list of many files would
// otherwise fault in and clear fresh memory for every one of them. At most one
// ring's worth is kept.
class BufferPool {
public:
    // Only a kept buffer of exactly the requested size is reused. Otherwise a fresh zero-filled
    // buffer is made after the lock is released.
    std::vector<std::uint8_t> take(std::size_t size) {
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_free.begin(); it != m_free.end(); ++it)
                if (it->size() == size) {
                    std::vector<std::uint8_t> buffer = std::move(*it);
                    m_free.erase(it);
                    return buffer;
                }
        }
        return std::vector<std::uint8_t>(size);
    }
    void give(std::vector<std::uint8_t> buffer) {
        std::lock_guard lock(m_mutex);
        // A buffer beyond the kKept limit is simply freed when the argument goes out of scope.
        if (m_free.size() < kKept)
            m_free.push_back(std::move(buffer));
    }

private:
    static constexpr std::size_t kKept = 8;
    std::mutex m_mutex;
    std::vector<std::vector<std::uint8_t>> m_free;
};

BufferPool& bufferPool() {
    static auto* pool = new BufferPool; // outlives detached workers at exit
    return *pool;
}

// The chunks handed from the reading thread to the workers: each slot is reused
// once every worker has finished with it.
class ChunkRing {
public:
    // Each slot's buffer comes from the pool and goes back to it in the destructor. m_consumers is
    // how many releases each published chunk needs before its slot is free again.
    ChunkRing(std::size_t slots, std::size_t chunkSize, std::size_t consumers)
        : m_slots(slots), m_consumers(consumers) {
        for (Slot& s : m_slots)
            s.data = bufferPool().take(chunkSize);
    }
    ~ChunkRing() {
        for (Slot& s : m_slots)
            bufferPool().give(std::move(s.data));
    }

    // Reader: a free slot's buffer for chunk `seq`, or null when the ring was stopped.
    std::vector<std::uint8_t>* acquire(std::uint64_t seq) {
        std::unique_lock lock(m_mutex);
        Slot& s = slotOf(seq);
        // The slot of chunk seq last held chunk seq minus the slot count, so the reader waits
        // until every worker has released that chunk. At the start every pending count is 0. With
        // 8 slots, chunk 9 reuses slot 1 and waits for chunk 1's releases.
        m_changed.wait(lock, [&] { return s.pending == 0 || m_stopped; });
        return m_stopped ? nullptr : &s.data;
    }
    void publish(std::uint64_t seq, std::size_t size) {
        std::lock_guard lock(m_mutex);
        Slot& s = slotOf(seq);
        s.size = size;
        // pending counts the workers that have yet to release this chunk. m_published tells take
        // that every chunk below seq + 1 is ready, which holds because the reader publishes chunks
        // in order.
        s.pending = m_consumers;
        m_published = seq + 1;
        m_changed.notify_all();
    }
    void finish() {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    // Worker: the data of chunk `seq`, or an empty view when there is no such chunk.
    ByteView take(std::uint64_t seq) {
        std::unique_lock lock(m_mutex);
        // A worker waits until its next chunk is published or the read has ended. After finish,
        // chunks already published are still handed out, and only then does the empty view end the
        // worker's loop.
        m_changed.wait(lock, [&] { return m_published > seq || m_finished || m_stopped; });
        // A zero-byte read ends readChunks before consume is called, so no empty chunk is ever
        // published and an empty view always means there are no more chunks.
        if (m_stopped || m_published <= seq)
            return {};
        Slot& s = slotOf(seq);
        return {s.data.data(), s.size};
    }
    void release(std::uint64_t seq) {
        std::lock_guard lock(m_mutex);
        // Only the last worker's release wakes a reader waiting in acquire for this slot.
        if (--slotOf(seq).pending == 0)
            m_changed.notify_all();
    }

private:
    struct Slot {
        std::vector<std::uint8_t> data;
        std::size_t size = 0;
        std::size_t pending = 0;
    };
    // Chunk seq maps to slot seq modulo the slot count, so at most that many chunks are in flight
    // at once.
    Slot& slotOf(std::uint64_t seq) { return m_slots[seq % m_slots.size()]; }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    std::size_t m_consumers;
    std::uint64_t m_published = 0;
    bool m_finished = false;
    bool m_stopped = false;
};

// Done means a read returned 0. Failed means a read error. PastItsSize means more bytes were read
// than the size at opening. Cancelled means the flag was set or the ring was stopped.
enum class ReadEnd { Done, Failed, PastItsSize, Cancelled };

// Reads the file chunk by chunk, handing each to `consume`; stops early once the
// file has grown past its size, since that read has failed already.
template <typename Acquire, typename Consume>
ReadEnd readChunks(FileSource& source, const DigestJob& job, std::uint64_t& bytesRead, Acquire acquire,
                   Consume consume) {
    // The size taken when the file was opened serves both as the progress total and as the bound
    // on bytes read.
    const auto total = static_cast<std::uint64_t>(source.identity().size);
    for (std::uint64_t seq = 0;; ++seq) {
        if (job.beforeChunk)
            job.beforeChunk(bytesRead);
        if (cancelled(job))
            return ReadEnd::Cancelled;
        std::vector<std::uint8_t>* buffer = acquire(seq);
        if (!buffer)
            return ReadEnd::Cancelled;
        // FileSource::read fills the whole buffer unless the file ends first. Only a read that
        // returns 0 ends the loop, so a file whose size is an exact multiple of the buffer takes
        // one extra read.
        std::ptrdiff_t n = source.read(buffer->data(), buffer->size());
        if (n < 0)
            return ReadEnd::Failed;
        if (n == 0)
            return ReadEnd::Done;
        bytesRead += static_cast<std::uint64_t>(n);
        consume(seq, static_cast<std::size_t>(n));
        if (job.progress)
            job.progress(std::min(bytesRead, total), total);
        // A small file is read with a buffer one byte larger than its size, so any growth shows
        // after a single read. A file of 100 bytes that reads back 101 makes bytesRead exceed
        // total.
        if (bytesRead > total)
            return ReadEnd::PastItsSize;
    }
}

// The buffer of reads on this thread alone, kept from one file for the next: a
// list of many files would otherwise fault in fresh memory for each of them.
std::vector<std::uint8_t>& inlineBuffer(std::size_t size) {
    thread_local std::vector<std::uint8_t> buffer;
    // A request over 1 MiB always gets a fresh vector, which also frees the old one. A smaller
    // request reuses the existing capacity when it fits, so many small files of different sizes
    // need no new allocation.
    if (buffer.size() != size) {
        if (buffer.capacity() < size || size > (1u << 20))
            buffer = std::vector<std::uint8_t>(size);
        else
            buffer.resize(size);
    }
    return buffer;
}

ReadEnd readInline(FileSource& source, const DigestJob& job, std::vector<Group>& groups,
                   std::size_t chunkSize, std::uint64_t& bytesRead) {
    std::vector<std::uint8_t>& buffer = inlineBuffer(chunkSize);
    // Inline reading hands out the same buffer for every chunk and feeds each chunk to every group
    // before the next read overwrites it.
    return readChunks(
        source, job, bytesRead, [&](std::uint64_t) { return &buffer; },
        [&](std::uint64_t, std::size_t n) {
            for (Group& g : groups)
                feed(g, {buffer.data(), n});
        });
}

ReadEnd readThreaded(FileSource& source, const DigestJob& job, std::vector<Group>& groups,
                     const EngineTuning& tuning, std::uint64_t& bytesRead) {
    // There is one consumer per group, so each slot's pending count is the number of groups.
    ChunkRing ring(tuning.ringSlots, tuning.chunkSize, groups.size());
    std::vector<std::jthread> workers;
    try {
        for (Group& group : groups)
            workers.emplace_back([&ring, &group] {
                for (std::uint64_t seq = 0;; ++seq) {
                    ByteView chunk = ring.take(seq);
                    if (chunk.empty())
                        return;
                    feed(group, chunk);
                    ring.release(seq);
                }
            });
    } catch (const std::system_error&) {
        // If a thread cannot be started, stopping the ring makes the started workers return, and
        // clearing workers joins them. Nothing has been read yet, so the whole file is then read
        // on this thread.
        ring.stop();
        workers.clear();
        return readInline(source, job, groups, tuning.chunkSize, bytesRead);
    }
    ReadEnd end;
    try {
        end = readChunks(
            source, job, bytesRead, [&](std::uint64_t seq) { return ring.acquire(seq); },
            [&](std::uint64_t seq, std::size_t n) { ring.publish(seq, n); });
    } catch (...) {
        // A caller's callback threw: the workers wait for chunks that will never come.
        ring.stop();
        // stop wakes any worker blocked in take. Clearing the jthreads joins them before the
        // exception propagates.
        workers.clear();
        throw;
    }
    // Only a complete read lets the workers drain the published chunks. Any other end stops them
    // at once, since their digests will not be reported.
    if (end == ReadEnd::Done)
        ring.finish();
    else
        ring.stop();
    // Once the workers are joined, every accumulator has seen every chunk, so the texts can be
    // read on this thread.
    workers.clear(); // joins
    return end;
}

} // namespace

unsigned coreCount() {
    // hardware_concurrency may return 0 when the count is unknown, so at least 1 is used.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

DigestOutcome digestFile(const std::string& path, const DigestJob& job) { return digestFile(path, job, {}); }

DigestOutcome digestStream(int fd, const DigestJob& job) {
    DigestOutcome outcome;
    std::vector<std::unique_ptr<DigestAccumulator>> digests;
    for (std::size_t i = 0; i < kAlgorithmCount; ++i)
        if (job.digests.has(static_cast<DigestKind>(i)))
            digests.push_back(std::make_unique<DigestAccumulator>(static_cast<DigestKind>(i), job.blake2bBytes));
    // A fixed 64 KiB buffer is used, and every digest is fed on this thread.
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        if (cancelled(job)) {
            outcome.status = DigestOutcome::Status::Cancelled;
            return outcome;
        }
        // A short read is normal for a pipe, and only a return of 0 ends the stream.
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        // A read error other than EINTR returns the outcome still Unreadable, with Failure left as
        // None.
        if (n < 0)
            return outcome;
        for (const auto& d : digests)
            d->add({buffer.data(), static_cast<std::size_t>(n)});
    }
    outcome.status = DigestOutcome::Status::Ok;
    for (const auto& d : digests)
        outcome.texts[static_cast<std::size_t>(d->kind())] = d->text();
    return outcome;
}

DigestOutcome digestSource(FileSource& source, const DigestJob& job) { return digestSource(source, job, {}); }

DigestOutcome digestFile(const std::string& path, const DigestJob& job, const EngineTuning& tuning) {
    // Cancellation is checked before opening, so a cancelled job never opens the file.
    if (cancelled(job)) {
        DigestOutcome outcome;
        outcome.status = DigestOutcome::Status::Cancelled;
        return outcome;
    }
    FileSource source(path);
    return digestSource(source, job, tuning);
}

DigestOutcome digestSource(FileSource& source, const DigestJob& job, const EngineTuning& tuning) {
    DigestOutcome outcome;
    if (cancelled(job)) {
        outcome.status = DigestOutcome::Status::Cancelled;
        return outcome;
    }
    if (!source.isOpen()) {
        outcome.failure = DigestOutcome::Failure::Open;
        outcome.openError = source.openError();
        return outcome;
    }
    // The expected version is compared with the opened descriptor's identity. A file that differs
    // from it is reported Changed without being read.
    if (job.expected && !(*job.expected == source.identity())) {
        outcome.failure = DigestOutcome::Failure::Changed;
        return outcome;
    }
    outcome.identity = source.identity();

    // The read-bound shortcut applies only when the caller has not fixed the worker count. A set
    // that cheap is put in one group and read inline.
    const bool readBound = !tuning.workers && costOf(job.digests) < kReadBoundCost;
    unsigned workers = tuning.oneThread || readBound ? 1 : tuning.workers ? tuning.workers : coreCount();
    std::vector<Group> groups = splitIntoGroups(job.digests, workers, job.blake2bBytes);
    std::uint64_t bytesRead = 0;
    // A file below one chunk in size is small and gets a buffer of its size plus one byte. A
    // 100-byte file gets a 101-byte buffer, reads 100 bytes and then 0. An empty file gets a
    // 1-byte buffer whose first read returns 0.
    const bool small = static_cast<std::uint64_t>(source.identity().size) < tuning.chunkSize;
    ReadEnd end = small || tuning.oneThread || readBound
                      ? readInline(source, job, groups,
                                   small ? static_cast<std::size_t>(source.identity().size) + 1 : tuning.chunkSize,
                                   bytesRead)
                      : readThreaded(source, job, groups, tuning, bytesRead);

    if (end == ReadEnd::Cancelled) {
        outcome.status = DigestOutcome::Status::Cancelled;
        return outcome;
    }
    if (end == ReadEnd::Failed) {
        outcome.failure = DigestOutcome::Failure::Read;
        return outcome;
    }
    // After the read, the size and modification time must be unchanged and exactly the opening
    // size must have been read. If the file is still the same version yet gave other than its size
    // in bytes, the failure is NotAsItsSize; otherwise it is Changed.
    if (end == ReadEnd::PastItsSize || !source.unchangedAfter(bytesRead)) {
        outcome.failure = source.sameVersionNow() ? DigestOutcome::Failure::NotAsItsSize
                                                  : DigestOutcome::Failure::Changed;
        return outcome;
    }
    outcome.status = DigestOutcome::Status::Ok;
    // Texts are filled only for the requested kinds, and the rest stay empty.
    for (const Group& g : groups)
        for (const auto& a : g)
            outcome.texts[static_cast<std::size_t>(a->kind())] = a->text();
    return outcome;
}

} // namespace jiaoyan
