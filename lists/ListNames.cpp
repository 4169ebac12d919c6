/*
 * Tells what a list file's name says about the list by matching it against kListNames, with case
 * ignored throughout. Each row gives a place (the whole name, the stem before the first dot, any
 * end, or the last ending) and a text, in which "{}" may stand for an algorithm's name. Each
 * public query picks rows by one flag. It then asks either whether any of those rows matches, or
 * which algorithm the first matching row gives. kindOf tries rows that are not stems before stem
 * rows, so an ending outranks a start. Own-list endings are compared as a whole by ownListRowOf.
 */
#include "ListNames.h"

#include "AsciiText.h"

#include <array>

namespace jiaoyan {
namespace {

using enum NamePlace;
using enum DigestKind;

// Of two rows a name matches, the first decides; but an ending says more than a start
// wherever a name is asked for its kind ("b2sums.xxh64" is an xxhsum list).
// clang-format off
constexpr std::array kListNames{
    // Lists of a whole release.
    ListName{.place = Whole, .text = "sha256sums",     .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "sha512sums",     .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "sha1sums",       .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "md5sums",        .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "checksum",       .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "checksums",      .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "sha256sums.txt", .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "sha256sum.txt",  .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "md5sum.txt",     .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "sha512sums.txt", .namedAsList = true, .releaseList = true},
    ListName{.place = Whole, .text = "checksums.txt",  .namedAsList = true, .releaseList = true},
    ListName{.place = End,   .text = "sums",           .namedAsList = true, .releaseList = true},
    ListName{.place = End,   .text = "-checksum",      .namedAsList = true, .releaseList = true},
    ListName{.place = End,   .text = "_checksums.txt", .namedAsList = true, .releaseList = true},
    ListName{.place = End,   .text = ".sfv",           .namedAsList = true, .releaseList = true,
             .ownList = true, .sfv = true, .written = true},
    // A file's own list, named after it.
    ListName{.place = Ending, .text = ".sha256",     .kind = Sha256, .namedAsList = true, .ownList = true},
    ListName{.place = Ending, .text = ".sha256sum",  .kind = Sha256, .namedAsList = true, .ownList = true},
    ListName{.place = Ending, .text = ".sha256sums", .kind = Sha256, .namedAsList = true, .ownList = true},
    ListName{.place = Ending, .text = ".sha512",     .kind = Sha512, .namedAsList = true, .ownList = true},
    ListName{.place = Ending, .text = ".sha512sum",  .kind = Sha512, .namedAsList = true, .ownList = true},
    ListName{.place = Ending, .text = ".sha1",       .kind = Sha1,   .namedAsList = true, .ownList = true},
    ListName{.place = Ending, .text = ".sha1sum",    .kind = Sha1,   .namedAsList = true, .ownList = true},
    ListName{.place = Ending, .text = ".md5",        .kind = Md5,    .namedAsList = true, .ownList = true},
    ListName{.place = Ending, .text = ".md5sum",     .kind = Md5,    .namedAsList = true, .ownList = true},
    // The names the tools of some algorithms give their lists.
    ListName{.place = Stem,   .text = "b2sums",  .kind = Blake2b, .namedAsList = true, .releaseList = true,
             .toolsList = true, .written = true},
    ListName{.place = Ending, .text = ".b2",     .kind = Blake2b, .namedAsList = true, .ownList = true,
             .toolsList = true, .written = true},
    ListName{.place = Ending, .text = ".xxh64",  .kind = Xxh64,   .namedAsList = true, .ownList = true,
             .toolsList = true, .written = true},
    ListName{.place = Ending, .text = ".xxh3",   .kind = Xxh3,    .namedAsList = true, .ownList = true,
             .toolsList = true, .written = true},
    ListName{.place = Ending, .text = ".xxh128", .kind = Xxh128,  .namedAsList = true, .ownList = true,
             .toolsList = true, .written = true},
    // Named after an algorithm. No publisher writes MD2, and its digits read as MD5's.
    ListName{.place = Ending, .text = ".{}",     .spelling = Spelling::Any, .except = Md2, .ownList = true},
    ListName{.place = Ending, .text = ".{}sum",  .spelling = Spelling::Any, .except = Md2, .ownList = true},
    ListName{.place = Ending, .text = ".{}sums", .spelling = Spelling::Any, .except = Md2, .ownList = true},
    ListName{.place = Ending, .text = ".{}",     .spelling = Spelling::Own, .written = true},
    ListName{.place = Stem,   .text = "{}sums",  .spelling = Spelling::Own, .written = true},
    ListName{.place = Stem,   .text = "{}sums",  .spelling = Spelling::Any, .warned = true},
};
// clang-format on

bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
    // The size test makes the comparison one of equal lengths, so a shorter `text` never counts as
    // starting with `start`.
    return text.size() >= start.size() && sameIgnoringCase(text.substr(0, start.size()), start);
}

// The algorithm a row's "{}" names in `part`, the row's text around it; nothing when
// `part` is not of that form or names none.
std::optional<DigestKind> algorithmIn(const ListName& row, std::string_view part) {
    // Rows reaching here carry "{}" in their text; ".{}sum" splits into before "." and after
    // "sum".
    const std::size_t at = row.text.find("{}");
    const std::string_view before = row.text.substr(0, at), after = row.text.substr(at + 2);
    // `part` must be longer than the text around "{}", so the algorithm's name is never empty:
    // ".sha256sum" against ".{}sum" leaves "sha256".
    if (part.size() <= before.size() + after.size() || !startsWithIgnoringCase(part, before) ||
        !endsWithIgnoringCase(part, after))
        return std::nullopt;
    const std::string_view name = part.substr(before.size(), part.size() - before.size() - after.size());
    std::optional<DigestKind> kind;
    // With Spelling::Own the name must equal a row's name, case aside; the loop does not stop, so
    // the last equal row of kAlgorithms is the one kept.
    if (row.spelling == Spelling::Any)
        kind = algorithmNamed(name);
    else
        for (const Algorithm& a : kAlgorithms)
            if (sameIgnoringCase(name, a.name))
                kind = a.kind;
    // The row's excepted algorithm counts as no match, so ".md2" names no list through the rows
    // excepting Md2.
    return kind == row.except ? std::nullopt : kind;
}

// Whether `fileName` has the row's form; `kind` then the algorithm it says, if any.
bool matches(const ListName& row, std::string_view fileName, std::optional<DigestKind>& kind) {
    // Rows of fixed text report their own kind, which may be none; only "{}" rows replace it
    // below.
    kind = row.kind;
    if (row.spelling != Spelling::None) {
        std::string_view part = fileName;
        if (row.place == Stem) {
            // With no dot, find gives npos and the stem is the whole name: "b2sums" from "b2sums"
            // and from "b2sums.txt" alike.
            part = fileName.substr(0, fileName.find('.'));
        } else if (row.place != Whole) {
            // Algorithms' names hold no ".": the row's text is the name's last ending.
            const std::size_t dot = fileName.rfind('.');
            // An Ending row needs something before the dot, so a name that is only ".sha256" is no
            // file's own list; End rows may match it.
            if (dot == std::string_view::npos || (row.place == Ending && dot == 0))
                return false;
            // The part keeps its dot: "x.xxh64" gives ".xxh64", which the row ".{}" reads as
            // "xxh64".
            part = fileName.substr(dot);
        }
        kind = algorithmIn(row, part);
        return kind.has_value();
    }
    switch (row.place) {
    case Whole: return sameIgnoringCase(fileName, row.text);
    case Stem: return sameIgnoringCase(fileName.substr(0, fileName.find('.')), row.text);
    case End: return endsWithIgnoringCase(fileName, row.text);
    // Strictly longer, for the same reason as Ending rows of "{}" form: the ending alone names no
    // file.
    case Ending: return fileName.size() > row.text.size() && endsWithIgnoringCase(fileName, row.text);
    }
    return false;
}

template <class Wanted> bool anyMatches(std::string_view fileName, Wanted wanted) {
    std::optional<DigestKind> kind;
    // `kind` is filled by matches but ignored here; only whether some wanted row matches counts.
    for (const ListName& row : kListNames)
        if (wanted(row) && matches(row, fileName, kind))
            return true;
    return false;
}

// The kind of the first row `wanted` that the name matches and that says a kind;
// the rows of its ending first, then those of its start.
template <class Wanted> std::optional<DigestKind> kindOf(std::string_view fileName, Wanted wanted) {
    std::optional<DigestKind> kind;
    // Two passes over the table, endings first: "b2sums.xxh64" meets the ".xxh64" row in the first
    // pass and is Xxh64, before the "b2sums" stem row is tried.
    for (bool stems : {false, true})
        for (const ListName& row : kListNames)
            if ((row.place == Stem) == stems && wanted(row) && matches(row, fileName, kind) && kind)
                return kind;
    return std::nullopt;
}

// The row whose own-list ending is `ending` as a whole.
const ListName* ownListRowOf(std::string_view ending, std::optional<DigestKind>& kind) {
    for (const ListName& row : kListNames) {
        if (!row.ownList)
            continue;
        // `kind` is set for every row tried, so after a miss it may hold a stale value; callers
        // rely only on the returned row.
        kind = row.spelling == Spelling::None ? row.kind : algorithmIn(row, ending);
        // Fixed rows need the ending to equal their text exactly, case aside; "{}" rows need
        // algorithmIn to find an algorithm in it.
        if (row.spelling == Spelling::None ? sameIgnoringCase(ending, row.text) : kind.has_value())
            return &row;
    }
    return nullptr;
}

} // namespace

bool namedAsList(std::string_view fileName) {
    return anyMatches(fileName, [](const ListName& row) { return row.namedAsList; });
}

bool namedAsReleaseList(std::string_view fileName) {
    return anyMatches(fileName, [](const ListName& row) { return row.releaseList; });
}

bool isOwnListEnding(std::string_view ending) {
    std::optional<DigestKind> kind;
    return ownListRowOf(ending, kind) != nullptr;
}

std::optional<DigestKind> algorithmOfOwnListEnding(std::string_view ending) {
    std::optional<DigestKind> kind;
    // The kind is taken only when a row was found, so a stale kind from a miss never escapes.
    return ownListRowOf(ending, kind) ? kind : std::nullopt;
}

std::optional<DigestKind> algorithmOfListName(std::string_view fileName) {
    return kindOf(fileName, [](const ListName& row) { return row.toolsList; });
}

// Only tool-list rows are tried, in table order with no endings-first pass, and a row counts only
// when its kind's digest length equals `digits`; a list named "b2sums" thus answers only for
// digests of BLAKE2b's full length.
std::optional<DigestKind> algorithmOfListName(std::string_view fileName, std::size_t digits) {
    std::optional<DigestKind> kind;
    for (const ListName& row : kListNames)
        if (row.toolsList && matches(row, fileName, kind) && kind && algorithmOf(*kind).hexLength == digits)
            return kind;
    return std::nullopt;
}

ListTool listToolOfName(std::string_view fileName) {
    const std::optional<DigestKind> kind = algorithmOfListName(fileName);
    // A name that gives no tool-list kind is read the way coreutils reads it.
    return kind ? algorithmOf(*kind).tool : ListTool::Coreutils;
}

bool namedAsSfv(std::string_view fileName) {
    return anyMatches(fileName, [](const ListName& row) { return row.sfv; });
}

WrittenListName writtenAs(std::string_view fileName) {
    // The SFV rows are asked first: a written ".sfv" name is SFV and carries no kind, whatever any
    // other row would say.
    if (anyMatches(fileName, [](const ListName& row) { return row.written && row.sfv; }))
        return {.sfv = true, .kind = std::nullopt};
    return {.sfv = false, .kind = kindOf(fileName, [](const ListName& row) { return row.written; })};
}

std::optional<DigestKind> warnedAlgorithmOfName(std::string_view fileName) {
    // Only rows marked `warned` are tried, with endings before stems as in kindOf.
    return kindOf(fileName, [](const ListName& row) { return row.warned; });
}

} // namespace jiaoyan
