#include "ListSequence.h"

#include "FilePaths.h"
#include "SignatureFilesBeside.h"

#include <string_view>

namespace jiaoyan {

namespace {

// A list of no name of its own is xxhsum's when its first entry is one of xxhsum's
// ("XXH64 (a) = ..."): no other tool would read it, and xxhsum reads all its lines.
ListTool toolOfFirstEntry(ListText& text, const ListOrigin& origin, const ListLineReader& reader) {
    ListLineReader scan = reader;
    std::string line;
    ListEntry entry;
    ListTool tool = origin.tool;
    while (text.next(line))
        if (scan.read(line, origin, entry, text.lineBroken()) == ListLineReader::Read::Entry) {
            tool = algorithmOf(entry.kind).tool;
            break;
        }
    text.rewind();
    return tool;
}

} // namespace

ReadList readList(const std::string& path, bool regularOnly) {
    ReadList read;
    read.path = path;
    // Read once: the lines checked and the bytes a signature is checked against are the same.
    std::optional<std::string> text = ListText::read(path, regularOnly, read.error);
    if (text)
        read.gathered = gatherListSignatures(path, std::move(*text), detachedSignaturesOf(path));
    return read;
}

OpenedList openRead(ReadList read, const std::vector<std::string>& keyFiles) {
    OpenedList opened;
    opened.error = std::move(read.error);
    if (!read.gathered)
        return opened;
    // Only the text the signature check gives is read: of a clearsigned list, what was signed.
    SignedList signedList = verifyListSignatures(std::move(*read.gathered), keyFiles);
    opened.signature = std::move(signedList.signature);
    if (signedList.text)
        opened.lines.emplace(std::move(*signedList.text));
    opened.refused = !signedList.text;
    return opened;
}

OpenedList openList(const std::string& path, bool regularOnly, const std::vector<std::string>& keyFiles) {
    return openRead(readList(path, regularOnly), keyFiles);
}

ListSequence::ListSequence(std::size_t count, std::function<List(std::size_t)> open, ListLineReader& reader)
    : m_count(count), m_open(std::move(open)), m_reader(reader) {}

bool ListSequence::next(ListItem& item) {
    for (;;) {
        if (!m_inList) {
            if (m_lists.size() == m_count)
                return false;
            m_lists.push_back(std::make_unique<List>(m_open(m_lists.size())));
            List& opened = *m_lists.back();
            if (opened.opened.lines && opened.origin.tool == ListTool::Coreutils)
                opened.origin.tool = toolOfFirstEntry(*opened.opened.lines, opened.origin, m_reader);
            m_inList = true;
            m_lineNumber = 0;
            item = {ListItem::Kind::ListStart, m_lists.size() - 1, {}, nullptr};
            return true;
        }
        List& list = *m_lists.back();
        if (!list.opened.lines || !list.opened.lines->next(m_line)) {
            if (list.opened.lines) {
                list.readError = list.opened.lines->error();
                list.opened.lines.reset();
            }
            m_inList = false;
            item = {ListItem::Kind::ListEnd, m_lists.size() - 1, {}, nullptr};
            return true;
        }
        item = {ListItem::Kind::NotALine, m_lists.size() - 1, {}, &list.names};
        item.entry.lineNumber = ++m_lineNumber;
        ListLineReader& reader = list.reader ? *list.reader : m_reader;
        const ListLineReader::Read read = reader.read(m_line, list.origin, item.entry, list.opened.lines->lineBroken());
        if (read == ListLineReader::Read::Skipped)
            continue;
        if (read == ListLineReader::Read::TooLong) {
            list.readError = Phrase::row("Error: Line too long.");
            list.readErrorLine = m_lineNumber;
            list.opened.lines.reset(); // the list ends here, as at the end of its text
            continue;
        }
        if (read == ListLineReader::Read::Entry)
            item.kind = ListItem::Kind::Entry;
        return true;
    }
}

std::string listFolder(const std::string& listPath) {
    return listPath == "-" ? std::string() : std::string(folderOf(listPath));
}

} // namespace jiaoyan
