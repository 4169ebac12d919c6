/*
 * Packs every reported file's path into one shared string and its five kept digests into fixed
 * 136-byte rows of one shared vector. A 16-byte Entry links each file to its path's offset and its
 * row's index. add parses the report's hex texts into a row, and digest turns a row back into
 * text. A file whose texts do not all parse keeps only its path and counts as unread. clear gives
 * the memory back.
 */
#include "ReportedFiles.h"

#include "Hex.h"

#include <algorithm>
#include <array>

namespace jiaoyan {
namespace {

// This order fixes a row's layout: MD5 at byte 0, SHA1 at 16, SHA256 at 36, SHA512 at 68, CRC32 at
// 132.
constexpr std::array<DigestKind, 5> kKept{DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256,
                                          DigestKind::Sha512, DigestKind::Crc32};

constexpr std::size_t bytesOf(DigestKind kind) { return algorithmOf(kind).hexLength / 2; }

// Sums the byte sizes of the kinds listed before `kind`; SHA256 gives 16 + 20 = 36. A kind not in
// the table gets the full row length.
constexpr std::size_t offsetOf(DigestKind kind) {
    std::size_t at = 0;
    for (DigestKind k : kKept) {
        if (k == kind)
            return at;
        at += bytesOf(k);
    }
    return at;
}

// 132 + 4 = 136 bytes a row.
constexpr std::size_t kRowBytes = offsetOf(DigestKind::Crc32) + bytesOf(DigestKind::Crc32);

// The digest's bytes into `out`; false when the text is not a digest of its kind.
// A report's CRC32 of an empty file is the empty text.
bool parsed(DigestKind kind, const std::string& text, unsigned char* out) {
    // The empty CRC32 text of an empty file is stored as four zero bytes, which digest() writes
    // back as "00000000".
    if (kind == DigestKind::Crc32 && text.empty()) {
        std::fill(out, out + bytesOf(kind), 0);
        return true;
    }
    if (text.size() != algorithmOf(kind).hexLength)
        return false;
    for (std::size_t i = 0; i < bytesOf(kind); ++i) {
        // Each byte comes from two digits, the high one at the even position: "a3" gives 0xA3.
        const int high = hexDigitValue(text[2 * i]), low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

} // namespace

bool ReportedFiles::keeps(DigestKind kind) {
    return std::find(kKept.begin(), kKept.end(), kind) != kKept.end();
}

void ReportedFiles::add(std::string_view path, const FileDigests& digests) {
    // Every entry starts unread. Its path will begin at the current end of m_paths, where it is
    // appended below.
    Entry entry{m_paths.size(), static_cast<std::uint32_t>(path.size()), kUnread};
    // A report with fewer texts than expected, such as the empty one of an unreadable file, is not
    // parsed, and the file stays unread.
    if (digests.size() >= kDigestCount) {
        std::array<unsigned char, kRowBytes> row{};
        bool whole = true;
        // Once one text fails, the && skips parsing the remaining kinds and the whole row is
        // dropped.
        for (DigestKind k : kKept)
            whole = whole && parsed(k, digests[indexOf(k)], row.data() + offsetOf(k));
        if (whole) {
            // Row index is the bytes held divided by 136, so the third row stored gets index 2.
            entry.digestsAt = static_cast<std::uint32_t>(m_digests.size() / kRowBytes);
            m_digests.insert(m_digests.end(), row.begin(), row.end());
        }
    }
    m_paths.append(path);
    m_entries.push_back(entry);
}

void ReportedFiles::clear() {
    // Given back, not only emptied: the records of a large folder are tens of megabytes.
    std::vector<Entry>().swap(m_entries);
    std::string().swap(m_paths);
    std::vector<unsigned char>().swap(m_digests);
}

std::string_view ReportedFiles::path(std::size_t i) const {
    const Entry& e = m_entries[i];
    return std::string_view(m_paths).substr(e.pathStart, e.pathLength);
}

bool ReportedFiles::read(std::size_t i) const { return m_entries[i].digestsAt != kUnread; }

std::string ReportedFiles::digest(std::size_t i, DigestKind kind) const {
    if (!read(i) || !keeps(kind))
        return {};
    const unsigned char* row =
        m_digests.data() + std::size_t(m_entries[i].digestsAt) * kRowBytes + offsetOf(kind);
    const ByteView bytes(row, bytesOf(kind));
    // CRC32 is written with upper-case digits, as reports show it.
    return kind == DigestKind::Crc32 ? hexWithDigits(bytes, "0123456789ABCDEF") : bytesToHex(bytes);
}

std::size_t ReportedFiles::bytesHeld() const {
    // Capacity rather than size, so spare room in each table counts too.
    return m_entries.capacity() * sizeof(Entry) + m_paths.capacity() + m_digests.capacity();
}

} // namespace jiaoyan
