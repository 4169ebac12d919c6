#pragma once
// A checksum list's text, read a line at a time: from a text held whole, as a list is
// read for its check (once, so that its lines and its signature's check are of the
// same bytes), or from a file, a chunk at a time, to look at whether it is a list at
// all. Either way no more than the cap of a list is read, whatever size the file reports.
#include "CappedReader.h"
#include "Phrase.h"

#include <cstdint>
#include <optional>
#include <string>

namespace jiaoyan {

// Lists larger than this are not read: checksum lists are small, and a large file
// dropped as one by mistake must not be read through.
inline constexpr std::uint64_t kMaxListBytes = 256ull << 20;
// A line is read whole up to this length. Of a longer one only the start and the last
// kListLineEndBytes are kept: its digest stays where a line has it, and the name in
// it, hundreds of times longer than any path can be, names no file either way.
inline constexpr std::size_t kMaxListLineBytes = 1u << 20;
inline constexpr std::size_t kListLineEndBytes = 1u << 10;

class ListText {
public:
    // The whole text of the list at `path`, read once. "-" is standard input. With
    // `regularOnly` anything but a regular file is refused unopened (a pipe could
    // block); a list the user names on the command line may be a pipe. A file of a
    // kernel filesystem is refused. Nothing on failure, `error` saying why.
    static std::optional<std::string> read(const std::string& path, bool regularOnly, Phrase& error);
    // A regular file opened to be read a chunk at a time, refused as read() refuses.
    static std::optional<ListText> open(const std::string& path, Phrase& error);
    explicit ListText(std::string text) : m_text(std::move(text)) {}
    ListText(ListText&& other) noexcept;
    ListText& operator=(ListText&&) = delete;
    ~ListText();

    // The next line, without its line feed; false at the end.
    bool next(std::string& line);
    // Whether the line last given ended in a line feed (the last line may not).
    bool lineBroken() const { return m_lineBroken; }
    // Back to the first line.
    bool rewind();
    // The whole text; nothing when it cannot be read.
    std::optional<std::string> whole(Phrase& error);
    // A read error that ended the text early; empty when it ended at its end.
    const Phrase& error() const { return m_error; }

private:
    ListText() = default;
    bool fill();

    int m_fd = -1;
    CappedReader m_reader{-1, kMaxListBytes};
    std::string m_text;     // the text held, or what was read of the file and not yet taken
    std::size_t m_pos = 0;  // the start of the next line in m_text
    bool m_atEnd = false;   // nothing more to read from m_fd
    bool m_lineBroken = false;
    Phrase m_error;
};

} // namespace jiaoyan
