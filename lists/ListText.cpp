#include "ListText.h"

#include "PathReason.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

// What is kept after the last ")" of a line too long to hold: a tagged line's digest.
constexpr std::size_t kAfterParenthesis = 256;
Phrase tooLargeForAList() { return Phrase::row("File too large for a checksum list"); }

// The list at `path` opened for reading (see ListText::read); -1 on failure, `error`
// saying why.
int openedList(const std::string& path, bool regularOnly, Phrase& error) {
    if (std::optional<Phrase> why = regularOnly ? whyNotRegular(path) : std::nullopt) {
        error = std::move(*why);
        return -1;
    }
    struct stat st {};
    const int fd =
        path == "-" ? ::dup(0) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error = Phrase::systemError(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // Standard input is read from where it stands, whatever it is: its size says nothing.
    const bool tooLarge =
        S_ISREG(st.st_mode) && path != "-" && static_cast<std::uint64_t>(st.st_size) > kMaxListBytes;
    std::optional<Phrase> refused = S_ISDIR(st.st_mode) || regularOnly ? whyNotRegular(st) : std::nullopt;
    if (!refused && CappedReader::onKernelFilesystem(fd))
        refused = Phrase::row(kKernelFileText);
    else if (!refused && tooLarge)
        refused = tooLargeForAList();
    if (refused) {
        error = std::move(*refused);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<std::string> ListText::read(const std::string& path, bool regularOnly, Phrase& error) {
    const int fd = openedList(path, regularOnly, error);
    if (fd < 0)
        return std::nullopt;
    // Standard input is read only once: a second "-" finds it at its end, as coreutils does.
    CappedReader reader(fd, kMaxListBytes);
    std::string text;
    const bool whole = reader.readAll(text);
    ::close(fd);
    if (!whole) {
        error = reader.tooLarge() ? tooLargeForAList() : Phrase::systemError(reader.error());
        return std::nullopt;
    }
    return text;
}

std::optional<ListText> ListText::open(const std::string& path, Phrase& error) {
    const int fd = openedList(path, true, error);
    if (fd < 0)
        return std::nullopt;
    ListText text;
    text.m_fd = fd;
    text.m_reader = CappedReader(fd, kMaxListBytes);
    return text;
}

ListText::ListText(ListText&& other) noexcept
    : m_fd(other.m_fd), m_reader(other.m_reader), m_text(std::move(other.m_text)), m_pos(other.m_pos),
      m_atEnd(other.m_atEnd), m_error(std::move(other.m_error)) {
    other.m_fd = -1;
}

ListText::~ListText() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ListText::fill() {
    if (m_fd < 0 || m_atEnd)
        return false;
    m_text.erase(0, m_pos);
    m_pos = 0;
    const bool more = m_reader.readSome(m_text);
    if (m_reader.tooLarge())
        m_error = tooLargeForAList();
    else if (m_reader.error() != 0)
        m_error = Phrase::systemError(m_reader.error());
    m_atEnd = !more;
    return more;
}

bool ListText::next(std::string& line) {
    m_lineBroken = true;
    std::size_t searched = m_pos; // the held text before this holds no line feed
    for (;;) {
        const std::size_t end = m_text.find('\n', searched);
        if (end != std::string::npos && end - m_pos <= kMaxListLineBytes) {
            line.assign(m_text, m_pos, end - m_pos);
            m_pos = end + 1;
            return true;
        }
        searched = m_text.size() - m_pos; // fill() moves the line to the start
        if (m_text.size() - m_pos > kMaxListLineBytes) {
            // The start is kept, the middle read past, the end kept; and, when the end
            // holds no ")", the line's last ")" and what follows it, so that a tagged
            // line whose digest ends at a NUL in the middle reads as it is.
            line.assign(m_text, m_pos, kMaxListLineBytes);
            std::string lineEnd, parenthesis;
            std::size_t consumed = 0;
            for (;;) {
                const std::size_t lineBreak = m_text.find('\n', m_pos);
                const std::size_t stop = lineBreak == std::string::npos ? m_text.size() : lineBreak;
                const std::string_view segment(m_text.data() + m_pos, stop - m_pos);
                const std::size_t pastStart =
                    consumed < kMaxListLineBytes ? std::min(segment.size(), kMaxListLineBytes - consumed) : 0;
                const std::size_t last = segment.rfind(')');
                if (last != std::string_view::npos && last >= pastStart)
                    parenthesis.assign(segment.substr(last, kAfterParenthesis));
                else if (!parenthesis.empty() && parenthesis.size() < kAfterParenthesis)
                    parenthesis.append(segment.substr(0, kAfterParenthesis - parenthesis.size()));
                consumed += segment.size();
                lineEnd.append(segment);
                if (lineEnd.size() > kListLineEndBytes)
                    lineEnd.erase(0, lineEnd.size() - kListLineEndBytes);
                m_pos = lineBreak == std::string::npos ? stop : lineBreak + 1;
                m_lineBroken = lineBreak != std::string::npos;
                if (m_lineBroken || !fill())
                    break;
            }
            if (lineEnd.find(')') == std::string::npos)
                line += parenthesis;
            line += lineEnd;
            return true;
        }
        if (!fill()) {
            if (m_pos >= m_text.size())
                return false;
            m_lineBroken = false;
            line.assign(m_text, m_pos, std::string::npos);
            m_pos = m_text.size();
            return true;
        }
    }
}

bool ListText::rewind() {
    m_pos = 0;
    if (m_fd < 0)
        return true;
    m_text.clear();
    m_atEnd = false;
    m_error = {};
    m_reader.restart();
    return ::lseek(m_fd, 0, SEEK_SET) == 0;
}

std::optional<std::string> ListText::whole(Phrase& error) {
    if (m_fd < 0)
        return m_text;
    if (!rewind()) {
        error = Phrase::systemError(errno);
        return std::nullopt;
    }
    std::string text;
    while (fill()) {
        text += m_text;
        m_text.clear();
    }
    if (!m_error.empty()) {
        error = m_error;
        return std::nullopt;
    }
    rewind();
    return text;
}

} // namespace jiaoyan
