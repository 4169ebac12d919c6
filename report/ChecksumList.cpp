/*
 * Reads, checks and writes checksum lists. openList opens one list and, when it may be signed,
 * hands its whole text to the signature check; ListSequence opens lists one at a time and turns
 * their lines into ListStart, line and ListEnd items for a ListChecker; checkListFiles drives this
 * over several lists and tallies the results. listLine and quotedName format names for output.
 */
#include "ChecksumList.h"

#include "Hex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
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

namespace {

// Whether the signature check needs the list's text: a signature beside it, or a
// signed-looking line in it.
bool mayBeSigned(const std::string& path, ListText& text) {
    if (detachedSignatureOf(path))
        return true;
    std::string line;
    bool found = false;
    // Stops at the first line that opens a clearsigned block; the rewind after it lets the caller
    // read from the first line.
    for (ListText::Next n; !found && (n = text.next(line)) != ListText::Next::End;)
        found = opensClearsignedBlock(line);
    text.rewind();
    return found;
}

} // namespace

OpenedList openList(const std::string& path, bool regularOnly, const std::vector<std::string>& keyFiles) {
    OpenedList opened;
    std::optional<ListText> text = ListText::open(path, regularOnly, opened.error);
    if (!text)
        return opened;
    // Nothing to verify: the lines are read from the file as they are needed.
    if (!mayBeSigned(path, *text)) {
        opened.lines.emplace(std::move(*text));
        return opened;
    }
    // A failed whole read leaves `lines` empty, with the reason in `error`.
    std::optional<std::string> whole = text->whole(opened.error);
    if (!whole)
        return opened;
    // Only the text the signature check gives is read: of a clearsigned list, what was signed.
    SignedList signedList = checkListSignature(path, std::move(*whole), keyFiles);
    opened.signature = std::move(signedList.signature);
    if (signedList.text)
        opened.lines.emplace(std::move(*signedList.text));
    // Without text from the signature check, no line of the list is read.
    opened.refused = !signedList.text;
    return opened;
}

ListSequence::ListSequence(std::size_t count, std::function<List(std::size_t)> open, ListLineReader& reader)
    : m_count(count), m_open(std::move(open)), m_reader(reader) {}

// Between lists it opens the next and yields ListStart; inside one it yields each line that is not
// skipped, then ListEnd when the text ends. It returns false only once all `count` lists have
// ended.
bool ListSequence::next(ListItem& item) {
    for (;;) {
        if (!m_inList) {
            if (m_lists.size() == m_count)
                return false;
            // Each List sits behind a unique_ptr so its address holds while more are added; items
            // point at its `names`.
            m_lists.push_back(std::make_unique<List>(m_open(m_lists.size())));
            m_inList = true;
            m_lineNumber = 0;
            item = {ListItem::Kind::ListStart, m_lists.size() - 1, {}, nullptr};
            return true;
        }
        List& list = *m_lists.back();
        // A list that did not open has no lines and goes straight from ListStart to ListEnd.
        const ListText::Next n = list.opened.lines ? list.opened.lines->next(m_line) : ListText::Next::End;
        if (n == ListText::Next::End) {
            if (list.opened.lines) {
                list.readError = list.opened.lines->error();
                // Records why the text ended, then frees the text; the List itself is kept.
                list.opened.lines.reset();
            }
            m_inList = false;
            item = {ListItem::Kind::ListEnd, m_lists.size() - 1, {}, nullptr};
            return true;
        }
        // Starts as NotALine; a line too long to read counts as malformed without being parsed.
        item = {ListItem::Kind::NotALine, m_lists.size() - 1, {}, &list.names};
        item.entry.lineNumber = ++m_lineNumber;
        const ListLineReader::Read read =
            n == ListText::Next::LongLine ? ListLineReader::Read::Malformed : m_reader.read(m_line, list.origin, item.entry);
        if (read == ListLineReader::Read::Skipped)
            continue;
        if (read == ListLineReader::Read::Entry)
            item.kind = ListItem::Kind::Entry;
        return true;
    }
}

// "/srv/a.sha" gives "/srv", "/a.sha" gives "/", and "a.sha" gives "".
std::string listFolder(const std::string& listPath) {
    if (listPath == "-")
        return {};
    const std::size_t slash = listPath.rfind('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : listPath.substr(0, slash);
}

ListsOutcome checkListFiles(const std::vector<std::string>& lists,
                            const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                            std::size_t kept) {
    ListsOutcome outcome;
    std::vector<OpenedList> opened;
    ListsProgress p;
    // The sizes first, for a progress of all the bytes to come.
    for (const std::string& path : lists) {
        opened.push_back(openList(path, true, {}));
        outcome.lists.push_back({path, opened.back().error, opened.back().signature, 0, {}, 0});
        if (!opened.back().lines)
            continue;
        ListText& text = *opened.back().lines;
        ListLineReader reader;
        const NameLookup names{listFolder(path)};
        std::string line;
        ListEntry entry;
        for (ListText::Next n; (n = text.next(line)) != ListText::Next::End;) {
            struct stat st {};
            // Long lines and lines that are not entries add nothing to either total.
            if (n == ListText::Next::LongLine || reader.read(line, ListOrigin::of(path), entry) != ListLineReader::Read::Entry)
                continue;
            ++p.filesTotal;
            const std::string file = names.pathOf(entry.name);
            // Only a regular file's size counts: a missing file adds to filesTotal but no bytes.
            if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                p.bytesTotal += static_cast<std::uint64_t>(st.st_size);
        }
        text.rewind();
    }
    std::mutex progressMutex;
    auto report = [&] {
        ListsProgress now;
        {
            std::lock_guard lock(progressMutex);
            now = p;
        }
        if (progress)
            progress(now);
    };
    // The byte callback sets bytesDone to the count it is given rather than adding to it.
    ListChecker checker({0, job.cancel, job.beforeChunk, [&](std::uint64_t bytes) {
                             {
                                 std::lock_guard lock(progressMutex);
                                 p.bytesDone = bytes;
                             }
                             report();
                         }});
    std::size_t keptSoFar = 0;
    ListLineReader reader;
    ListSequence sequence(
        lists.size(),
        [&](std::size_t i) {
            return ListSequence::List{lists[i], std::move(opened[i]), {listFolder(lists[i])}, ListOrigin::of(lists[i]), {}};
        },
        reader);
    // Only NotALine and Entry items reach the tallies; ListStart and ListEnd return early below.
    outcome.cancelled = !checker.run([&](ListItem& item) { return sequence.next(item); },
                                     [&](const ListItem& item, const EntryResult& r) {
        CheckedList& checked = outcome.lists[item.list];
        if (item.kind == ListItem::Kind::NotALine)
            ++checked.malformed;
        if (item.kind != ListItem::Kind::Entry)
            return;
        // The kept count spans every list, not each one.
        if (keptSoFar < kept) {
            checked.entries.push_back({r.status, item.entry.name});
            ++keptSoFar;
        } else {
            ++checked.unkept;
        }
        (r.status == EntryResult::Status::Ok       ? outcome.ok
         : r.status == EntryResult::Status::Failed ? outcome.failed
                                                   : outcome.unreadable)++;
        {
            std::lock_guard lock(progressMutex);
            ++p.filesDone;
            p.current = item.entry.name;
        }
        report();
    });
    return outcome;
}

// Coreutils and tagged lines carry the escaped name and begin with a backslash when escaping was
// needed, e.g. "HASH  name\n"; an SFV line carries the name as given.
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
    // An empty name is never plain, so it comes out as ''.
    bool plain = !name.empty();
    bool control = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // '~' and '#' are special only as the first byte.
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
            // Codes below 14 use the table's escape and the rest use octal, so 0x1B gives \033.
            out += c < 14 ? names[c] : octal;
            out += "''";
        } else {
            out += ch;
        }
    }
    // For "x\n" this gives 'x'$'\n''', which the trim below turns into 'x'$'\n'.
    out += "'";
    // A name that ends in an escape needs no empty quotes after it.
    if (out.size() >= 3 && out.compare(out.size() - 3, 3, "'''") == 0)
        out.resize(out.size() - 2);
    return out;
}

} // namespace jiaoyan
