#include "ChecksumList.h"

#include "Hex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {

ChecksumList parseChecksumList(std::string_view text, ListLineReader& reader, const ListOrigin& origin) {
    ChecksumList list;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ListEntry entry;
        entry.lineNumber = ++number;
        switch (reader.read(line, origin, entry)) {
        case ListLineReader::Read::Entry: list.entries.push_back(std::move(entry)); break;
        case ListLineReader::Read::Malformed: list.malformedLines.push_back(number); break;
        case ListLineReader::Read::Skipped: break;
        }
    }
    return list;
}

std::string NameLookup::pathOf(const std::string& name) const {
    if (name.empty() || name.front() == '/' || listFolder.empty() || (dashIsInput && name == "-"))
        return name;
    const std::string beside = listFolder + "/" + name;
    if (!currentFolderFirst)
        return beside;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR))
        return name;
    return ::stat(beside.c_str(), &st) == 0 ? beside : name;
}

EntryChecker::EntryChecker(NameLookup names, const std::vector<ListEntry>& entries) : m_names(std::move(names)) {
    for (const ListEntry& e : entries) {
        DigestSet& wanted = m_wanted[pathOf(e.name)];
        wanted = wanted.with(e.kind);
    }
}

std::string EntryChecker::pathOf(const std::string& name) const { return m_names.pathOf(name); }

EntryResult EntryChecker::check(const ListEntry& entry) {
    const std::string path = pathOf(entry.name);
    auto read = m_read.find(path);
    if (read == m_read.end()) {
        DigestJob job;
        auto wanted = m_wanted.find(path);
        job.digests = wanted != m_wanted.end() ? wanted->second : DigestSet{entry.kind};
        job.cancel = cancel;
        job.beforeChunk = beforeChunk;
        job.progress = [this](std::uint64_t done, std::uint64_t) {
            if (onBytes)
                onBytes(m_bytesBefore + done);
        };
        DigestOutcome outcome = m_names.dashIsInput && entry.name == "-" ? digestStream(0, job) : digestFile(path, job);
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

std::optional<std::string> readListFile(const std::string& path, bool regularOnly, std::string& error) {
    struct stat st {};
    if (regularOnly && (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
        bool missing = false;
        error = unreadableReason(path, missing);
        return std::nullopt;
    }
    const int fd = path == "-" ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    std::vector<char> buffer(1 << 16);
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            failed = true;
            break;
        }
        if (text.size() + static_cast<std::size_t>(n) > kMaxListBytes) {
            error = "File too large for a checksum list";
            failed = true;
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    if (fd != 0)
        ::close(fd);
    if (failed)
        return std::nullopt;
    return text;
}

std::string listFolder(const std::string& listPath) {
    if (listPath == "-")
        return {};
    const std::size_t slash = listPath.rfind('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : listPath.substr(0, slash);
}

ListsOutcome checkListFiles(const std::vector<std::string>& lists,
                            const std::function<void(const ListsProgress&)>& progress, const DigestJob& job) {
    ListsOutcome outcome;
    std::vector<ChecksumList> parsed(lists.size());
    ListsProgress p;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        CheckedList checked{lists[i], {}, {}, 0, {}};
        if (std::optional<std::string> text = readListFile(lists[i], true, checked.error)) {
            // Only the text the signature check gives is read: of a clearsigned list, what was signed.
            SignedList signedList = checkListSignature(lists[i], std::move(*text), {});
            checked.signature = std::move(signedList.signature);
            ListLineReader reader;
            if (signedList.text)
                parsed[i] = parseChecksumList(*signedList.text, reader, ListOrigin::of(lists[i]));
            checked.malformed = parsed[i].malformedLines.size();
            p.filesTotal += parsed[i].entries.size();
        }
        outcome.lists.push_back(std::move(checked));
    }
    // The sizes first, for a progress of all the bytes to come.
    std::vector<EntryChecker> checkers;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        checkers.emplace_back(NameLookup{listFolder(lists[i]), false}, parsed[i].entries);
        std::set<std::string> seen;
        for (const ListEntry& e : parsed[i].entries) {
            struct stat st {};
            const std::string path = checkers.back().pathOf(e.name);
            if (seen.insert(path).second && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                p.bytesTotal += static_cast<std::uint64_t>(st.st_size);
        }
    }
    std::uint64_t bytesBefore = 0;
    for (std::size_t i = 0; i < lists.size() && !outcome.cancelled; ++i) {
        EntryChecker& checker = checkers[i];
        checker.cancel = job.cancel;
        checker.beforeChunk = job.beforeChunk;
        checker.onBytes = [&](std::uint64_t bytes) {
            p.bytesDone = bytesBefore + bytes;
            if (progress)
                progress(p);
        };
        for (const ListEntry& e : parsed[i].entries) {
            p.current = e.name;
            if (progress)
                progress(p);
            const EntryResult r = checker.check(e);
            if (r.status == EntryResult::Status::Cancelled) {
                outcome.cancelled = true;
                break;
            }
            outcome.lists[i].entries.push_back({r.status, e.name});
            (r.status == EntryResult::Status::Ok ? outcome.ok
             : r.status == EntryResult::Status::Failed ? outcome.failed
                                                       : outcome.unreadable)++;
            ++p.filesDone;
        }
        bytesBefore = p.bytesDone;
    }
    return outcome;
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
