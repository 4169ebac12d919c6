// A downloaded list, signed-looking or not, through the clearsigned split and the
// list reader: never a crash; what is kept as signed is whole lines with nothing
// unsigned at their ends, and only a well-formed block keeps anything.
#include "ClearsignedText.h"
#include "ListSequence.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const jiaoyan::ClearsignedSplit split = jiaoyan::splitClearsigned(text);
    const bool wellFormed = split.kind == jiaoyan::ClearsignedSplit::Kind::WellFormed;
    if (!wellFormed && !split.signedText.empty())
        std::abort();
    if (wellFormed && ((!split.signedText.empty() && split.signedText.back() != '\n') ||
                       jiaoyan::withoutUnsignedBlanks(split.signedText) != split.signedText))
        std::abort();
    // A well-formed block starts, after blank lines at most, with exactly the header.
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (wellFormed && text.substr(start).rfind("-----BEGIN PGP SIGNED MESSAGE-----\n", 0) != 0 &&
        text.substr(start).rfind("-----BEGIN PGP SIGNED MESSAGE-----\r\n", 0) != 0)
        std::abort();
    // What a signed list is read from goes through the list reader as any list does.
    if (wellFormed) {
        jiaoyan::ListLineReader reader;
        jiaoyan::ListSequence lists(
            1,
            [&](std::size_t) {
                jiaoyan::ListSequence::List list{"SHA256SUMS", {}, {}, jiaoyan::ListOrigin::of("SHA256SUMS"), {}};
                list.opened.lines.emplace(split.signedText);
                return list;
            },
            reader);
        const auto lines = static_cast<std::size_t>(std::count(split.signedText.begin(), split.signedText.end(), '\n'));
        for (jiaoyan::ListItem item; lists.next(item);)
            if (item.kind == jiaoyan::ListItem::Kind::Entry && (item.entry.lineNumber == 0 || item.entry.lineNumber > lines))
                std::abort();
    }
    return 0;
}
