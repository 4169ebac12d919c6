#pragma once
// What a checksum list needs of each file reported, kept beside the shown reports:
// the path as reported, whether the file was read, and its five digests (MD5, SHA1,
// SHA256, SHA512, CRC32) as bytes.
//
// Memory: 16 bytes a file, the path's bytes, and 136 more for a file that was read;
// the tables grow by doubling, so at most twice that is held while they grow (a
// folder of 200,000 files named in 100 bytes: about 50 MB, 100 MB at worst).
#include "FileDigests.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jiaoyan {

class ReportedFiles {
public:
    // `digests`: the report's six texts, MD2 first (MD2 may be empty); empty when the
    // file could not be read. Texts that are not the digests they should be count as unread.
    void add(std::string_view path, const FileDigests& digests);
    void clear();

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    std::string_view path(std::size_t i) const;
    bool read(std::size_t i) const;
    // The digest as a report writes it (CRC32 in upper case, eight digits, "00000000"
    // for an empty file); `kind` one of the five. Empty for a file not read.
    std::string digest(std::size_t i, DigestKind kind) const;

    // What the records hold now, tables' spare room included.
    std::size_t bytesHeld() const;

    // Every kind kept, in the order of the digest list.
    static bool keeps(DigestKind kind);

private:
    struct Entry {
        std::uint64_t pathStart;
        std::uint32_t pathLength;
        std::uint32_t digestsAt; // index into m_digests of 136-byte rows, or kUnread
    };
    static constexpr std::uint32_t kUnread = 0xFFFFFFFF;

    std::vector<Entry> m_entries;
    std::string m_paths;
    std::vector<unsigned char> m_digests;
};

} // namespace jiaoyan
