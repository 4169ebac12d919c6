// A downloaded checksum list, read into entries: every entry holds a digest of its
// algorithm's length (BLAKE2b's of any even length) and a name without NUL, and a line written for an entry reads
// back as that entry (an untagged one when its algorithm is the one asked for).
#include "ListSequence.h"
#include "ListWriting.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace jiaoyan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* listName : {"SHA256SUMS", "files.SFV", "-", "b2sums.txt", "x.XXH64"}) {
        ListLineReader reader;
        ListSequence lists(
            1,
            [&](std::size_t) {
                ListSequence::List list{listName, {}, {}, ListOrigin::of(listName), {}};
                list.opened.lines.emplace(std::string(text));
                return list;
            },
            reader);
        std::size_t previous = 0;
        for (ListItem item; lists.next(item);) {
            if (item.kind != ListItem::Kind::Entry)
                continue;
            const ListEntry& e = item.entry;
            // BLAKE2b may be of any even length up to 512 bits, as b2sum -l makes it.
            const bool length = e.kind == DigestKind::Blake2b
                                    ? e.digest.size() % 2 == 0 && e.digest.size() >= 2 && e.digest.size() <= 128
                                    : e.digest.size() == algorithmOf(e.kind).hexLength;
            if (e.lineNumber <= previous || !length || !isHex(e.digest) ||
                e.name.find('\0') != std::string::npos)
                std::abort();
            previous = e.lineNumber;
            if (e.name.empty())
                continue;
            for (ListStyle style : {ListStyle::Coreutils, ListStyle::Tagged}) {
                ListLineReader again(style == ListStyle::Coreutils ? std::optional(e.kind) : std::nullopt);
                std::string line = listLine(e.kind, e.digest, e.name, style);
                line.pop_back();
                ListEntry back;
                if (again.read(line, {}, back) != ListLineReader::Read::Entry || back.name != e.name ||
                    back.digest != e.digest || back.kind != e.kind)
                    std::abort();
            }
        }
    }
    return 0;
}
