#include "ListText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

constexpr std::size_t kChunk = 1 << 16;
// What is kept after the last ")" of a line too long to hold: a tagged line's digest.
constexpr std::size_t kAfterParenthesis = 256;
const char* const kTooLarge = "File too large for a checksum list";

// Everything `from` gives copied into an unnamed file; -1 on failure.
int copiedToFile(int from, std::string& error) {
    std::FILE* copy = std::tmpfile();
    if (!copy) {
        error = std::strerror(errno);
        return -1;
    }
    const int fd = ::dup(::fileno(copy));
    std::fclose(copy);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    std::string buffer(kChunk, '\0');
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        total += n > 0 ? static_cast<std::uint64_t>(n) : 0;
        if (n < 0 || total > kMaxListBytes ||
            ::write(fd, buffer.data(), static_cast<std::size_t>(n)) != n) {
            error = n < 0 || total <= kMaxListBytes ? std::strerror(errno) : kTooLarge;
            ::close(fd);
            return -1;
        }
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace

std::optional<ListText> ListText::open(const std::string& path, bool regularOnly, std::string& error) {
    struct stat st {};
    if (regularOnly && (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
        error = ::stat(path.c_str(), &st) != 0 ? std::strerror(errno)
                : S_ISDIR(st.st_mode)            ? std::strerror(EISDIR)
                                                 : "Not a regular file";
        return std::nullopt;
    }
    const int fd = path == "-" ? ::dup(0) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    ListText text;
    // Standard input is read from where it stands, and only once, whatever it is: a
    // second "-" finds it at its end, as coreutils does.
    if (S_ISREG(st.st_mode) && path != "-") {
        if (static_cast<std::uint64_t>(st.st_size) > kMaxListBytes) {
            error = kTooLarge;
            ::close(fd);
            return std::nullopt;
        }
        text.m_fd = fd;
        return text;
    }
    if (S_ISDIR(st.st_mode)) {
        error = std::strerror(EISDIR);
        ::close(fd);
        return std::nullopt;
    }
    text.m_fd = copiedToFile(fd, error);
    ::close(fd);
    if (text.m_fd < 0)
        return std::nullopt;
    return text;
}

ListText::ListText(ListText&& other) noexcept
    : m_fd(other.m_fd), m_text(std::move(other.m_text)), m_pos(other.m_pos), m_atEnd(other.m_atEnd),
      m_error(std::move(other.m_error)) {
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
    const std::size_t held = m_text.size();
    m_text.resize(held + kChunk);
    ssize_t n;
    do
        n = ::read(m_fd, m_text.data() + held, kChunk);
    while (n < 0 && errno == EINTR);
    m_text.resize(held + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0)
        m_error = std::strerror(errno);
    m_atEnd = n <= 0;
    return n > 0;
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
    m_error.clear();
    return ::lseek(m_fd, 0, SEEK_SET) == 0;
}

std::optional<std::string> ListText::whole(std::string& error) {
    if (m_fd < 0)
        return m_text;
    if (!rewind()) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    while (fill()) {
        text += m_text;
        m_text.clear();
        if (text.size() > kMaxListBytes) {
            error = kTooLarge;
            return std::nullopt;
        }
    }
    if (!m_error.empty()) {
        error = m_error;
        return std::nullopt;
    }
    rewind();
    return text;
}

} // namespace jiaoyan
