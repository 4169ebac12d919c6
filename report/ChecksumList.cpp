#include "ChecksumList.h"

#include "Hex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {

ChecksumList parseChecksumList(std::string_view text, std::optional<DigestKind> algorithm) {
    ChecksumList list;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (isCommentOrBlank(line) || line.front() == ';')
            continue;
        std::optional<ChecksumLine> parsed = parseChecksumLine(line, false, true);
        std::optional<DigestKind> kind;
        if (parsed) {
            kind = parsed->algorithm;
            if (!kind && algorithm && algorithmOf(*algorithm).hexLength == parsed->digest.size())
                kind = algorithm;
            if (!kind)
                kind = algorithmOfLength(parsed->digest.size());
        }
        if (!parsed || !kind || parsed->name.find('\0') != std::string::npos) {
            list.malformedLines.push_back(number);
            continue;
        }
        list.entries.push_back({number, std::move(parsed->name), *kind, std::move(parsed->digest)});
    }
    return list;
}

EntryChecker::EntryChecker(std::string folder, const std::vector<ListEntry>& entries) : m_folder(std::move(folder)) {
    for (const ListEntry& e : entries) {
        DigestSet& wanted = m_wanted[pathOf(e.name)];
        wanted = wanted.with(e.kind);
    }
}

std::string EntryChecker::pathOf(const std::string& name) const {
    if (name.front() == '/' || m_folder.empty())
        return name;
    return m_folder + "/" + name;
}

EntryResult EntryChecker::check(const ListEntry& entry) {
    const std::string path = pathOf(entry.name);
    auto read = m_read.find(path);
    if (read == m_read.end()) {
        DigestJob job;
        auto wanted = m_wanted.find(path);
        job.digests = wanted != m_wanted.end() ? wanted->second : DigestSet{entry.kind};
        job.cancel = cancel;
        job.progress = [this](std::uint64_t done, std::uint64_t) {
            if (onBytes)
                onBytes(m_bytesBefore + done);
        };
        DigestOutcome outcome = digestFile(path, job);
        if (outcome.status == DigestOutcome::Status::Cancelled)
            return {EntryResult::Status::Cancelled, false, {}};
        if (outcome.ok())
            m_bytesBefore += static_cast<std::uint64_t>(outcome.identity.size);
        read = m_read.emplace(path, std::move(outcome)).first;
    }
    const DigestOutcome& outcome = read->second;
    if (!outcome.ok()) {
        EntryResult result{EntryResult::Status::Unreadable, false, {}};
        result.reason = unreadableReason(path, result.missing);
        return result;
    }
    const std::string actual = listDigest(entry.kind, outcome.text(entry.kind));
    return {!actual.empty() && asciiLower(actual) == asciiLower(entry.digest) ? EntryResult::Status::Ok
                                                                                : EntryResult::Status::Failed,
            false,
            {}};
}

std::string unreadableReason(const std::string& path, bool& missing) {
    struct stat st {};
    missing = false;
    if (::stat(path.c_str(), &st) != 0) {
        missing = errno == ENOENT;
        return std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode))
        return "Not a regular file";
    if (::access(path.c_str(), R_OK) != 0)
        return std::strerror(errno);
    return "File changed as it was read";
}

std::string listDigest(DigestKind kind, const std::string& text) {
    return kind == DigestKind::Crc32 && text.empty() ? std::string("00000000") : text;
}

std::string listLine(DigestKind kind, const std::string& digest, const std::string& name, ListStyle style) {
    bool escaped = false;
    const std::string written = escapedName(name, escaped);
    const std::string prefix = escaped ? "\\" : "";
    switch (style) {
    case ListStyle::Tagged: return prefix + algorithmOf(kind).name + " (" + written + ") = " + digest + "\n";
    case ListStyle::Sfv: return name + " " + digest + "\n";
    case ListStyle::Coreutils: break;
    }
    return prefix + digest + "  " + written + "\n";
}

std::string quotedName(const std::string& name) {
    auto special = [](unsigned char c, bool first) {
        return c < 0x20 || c == 0x7F || std::strchr(" !\"$&'()*;<>?[\\]^`{|}:", c) ||
               (first && (c == '~' || c == '#'));
    };
    bool plain = !name.empty();
    bool control = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        plain = plain && !special(c, i == 0);
        control = control || c < 0x20 || c == 0x7F;
    }
    if (plain)
        return name;
    const bool onlyQuote = !control && name.find_first_of("$`\"\\!") == std::string::npos;
    if (onlyQuote && name.find('\'') != std::string::npos)
        return "\"" + name + "\"";
    std::string out = "'";
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\'') {
            out += "'\\''";
        } else if (c < 0x20 || c == 0x7F) {
            static const char* names[] = {"\\0", "\\001", "\\002", "\\003", "\\004", "\\005", "\\006", "\\a",
                                          "\\b", "\\t",   "\\n",   "\\v",   "\\f",   "\\r"};
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += "'$'";
            out += c < 14 ? names[c] : octal;
            out += "''";
        } else {
            out += ch;
        }
    }
    out += "'";
    // A name that ends in an escape needs no empty quotes after it.
    if (out.size() >= 3 && out.compare(out.size() - 3, 3, "'''") == 0)
        out.resize(out.size() - 2);
    return out;
}

} // namespace jiaoyan
