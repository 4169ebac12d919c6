#include "PastedValue.h"

#include "AsciiText.h"
#include "ClearsignedText.h"
#include "FileReport.h"
#include "Hex.h"
#include "SignatureLines.h"

#include <algorithm>

namespace jiaoyan {
namespace {

std::string lowered(std::string_view s) { return asciiLower(std::string(s)); }

// The algorithm of a line: its tag, else the selected one for its length, else the
// one of the six of its length (MD5 for 32 digits).
std::optional<DigestKind> algorithmOfLine(const ChecksumLine& line, DigestKind selected) {
    if (line.algorithm)
        return line.algorithm;
    if (line.digest.size() == algorithmOf(selected).hexLength)
        return selected;
    return algorithmOfLength(line.digest.size());
}

// A name as a note writes it: a pasted line may name a file with a line break (as
// coreutils escapes it) or other control characters, which must not start a line
// of the note or hide in it.
Phrase inNote(std::string_view name) {
    bool escaped = false;
    return Phrase::verbatim(escapedName(name, escaped, NameEscapes::Controls));
}

Phrase named(DigestKind kind) { return Phrase::verbatim(algorithmOf(kind).name); }

Phrase number(std::size_t n) { return Phrase::verbatim(std::to_string(n)); }

using Finding = KnownValueCheck::Finding;
using Note = std::vector<NotePart>;

KnownValueCheck decided(Verdict verdict, Finding finding, std::optional<DigestKind> algorithm,
                        Note note = {}) {
    KnownValueCheck check;
    check.verdict = verdict;
    check.finding = finding;
    check.algorithm = algorithm;
    check.note = std::move(note);
    return check;
}

// The length of the blank a copy may leave at the end of `name`: a blank, a tab, or
// a space a web page writes in UTF-8 (no-break, ideographic, U+2000 to the zero-width
// one, and the joiners that show nothing); 0 for none.
std::size_t trailingBlankLength(std::string_view name) {
    static constexpr std::string_view kSpaces[] = {" ", "\t", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\xAF",
                                                   "\xE2\x81\x9F", "\xE2\x81\xA0", "\xEF\xBB\xBF"};
    for (std::string_view space : kSpaces)
        if (name.ends_with(space))
            return space.size();
    const std::size_t n = name.size();
    if (n >= 3 && name.substr(n - 3, 2) == "\xE2\x80" && static_cast<unsigned char>(name[n - 1]) >= 0x80 &&
        static_cast<unsigned char>(name[n - 1]) <= 0x8B)
        return 3;
    return 0;
}

// A name without the blanks a copy leaves after it, and those before it of a list
// whose columns a web page aligned with more blanks than two.
std::string_view withoutCopiedBlanks(std::string_view name) {
    while (const std::size_t blank = trailingBlankLength(name))
        name.remove_suffix(blank);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    return name;
}

// Whether a line names the file, in whatever folder: a list made on Windows writes
// its folders with backslashes ("dl\f.iso" names "f.iso" as "dl/f.iso" does).
bool namesFile(const ChecksumLine& line, const std::string& fileName) {
    if (fileName.empty() || line.name.empty())
        return false;
    const std::string lastPart = fileNameOf(line.name);
    const std::string_view name = withoutCopiedBlanks(lastPart);
    const std::string_view file = withoutCopiedBlanks(fileName);
    const std::size_t backslash = name.rfind('\\');
    return name == file || (backslash != std::string_view::npos && name.substr(backslash + 1) == file);
}

// The same name however written: "./f.txt" is "f.txt", and blanks a copy leaves
// around a name are none of it.
bool sameName(std::string_view a, std::string_view b) {
    a = withoutCopiedBlanks(a);
    b = withoutCopiedBlanks(b);
    while (a.starts_with("./"))
        a.remove_prefix(2);
    while (b.starts_with("./"))
        b.remove_prefix(2);
    return a == b;
}

// Among the lines `names` takes to name the file, the one that speaks for it (that
// of the selected algorithm first).
template <class Names>
const ChecksumLine* lineAmong(const PastedValue& pasted, DigestKind selected, Names names) {
    const ChecksumLine* named = nullptr;
    const ChecksumLine* unknown = nullptr; // of no length the six or the selected one have
    for (const ChecksumLine& line : pasted.lines) {
        if (!names(line))
            continue;
        const std::optional<DigestKind> kind = algorithmOfLine(line, selected);
        if (kind == selected)
            return &line;
        if (!named && kind)
            named = &line;
        if (!unknown && !kind)
            unknown = &line;
    }
    return named ? named : unknown;
}

// The line that speaks for the file: the only line, or among several the one
// naming the file; a line naming it without a folder before one naming a file of
// its name in a folder, which may be another.
const ChecksumLine* lineFor(const PastedValue& pasted, DigestKind selected, const std::string& fileName) {
    if (pasted.lines.size() == 1)
        return &pasted.lines.front();
    const auto bare = [&](const ChecksumLine& line) {
        return !fileName.empty() && !line.name.empty() && sameName(line.name, fileName);
    };
    if (const ChecksumLine* line = lineAmong(pasted, selected, bare))
        return line;
    return lineAmong(pasted, selected, [&](const ChecksumLine& line) { return namesFile(line, fileName); });
}

// Compares one written digest with the file's; the note says where they part.
KnownValueCheck compareDigest(const std::string& written, const std::string& digest, DigestKind selected) {
    const std::string value = lowered(written), actual = lowered(digest);
    if (value == actual)
        return decided(Verdict::Match, Finding::Same, selected);
    if (actual.empty())
        return decided(
            Verdict::Mismatch, Finding::NotMade, selected,
            {Phrase::row("说明：没能算出这个文件的 {algorithm} 校验值", {{"algorithm", named(selected)}})});
    if (value.size() != actual.size()) {
        KnownValueCheck check =
            decided(Verdict::Mismatch, Finding::OtherLength, selected,
                    {Phrase::row("说明：输入的值有 {digits} 位，而 {algorithm} 校验值是 {length} 位",
                                 {{"digits", number(value.size())},
                                  {"algorithm", named(selected)},
                                  {"length", number(algorithmOf(selected).hexLength)}})});
        check.digits = value.size();
        return check;
    }
    std::size_t at = 0;
    while (value[at] == actual[at])
        ++at;
    KnownValueCheck check =
        decided(Verdict::Mismatch, Finding::DiffersAt, selected,
                {Phrase::row("说明：校验值从第 {at} 个字符起不同", {{"at", number(at + 1)}})});
    check.at = at + 1;
    return check;
}

// The file's text of `kind`; empty when the list does not hold it.
std::string textOf(const FileDigests& list, DigestKind kind) {
    return indexOf(kind) < list.size() ? listDigest(kind, list[indexOf(kind)]) : std::string();
}

// The further algorithms an untagged value of the selected one's length may be;
// none when the selected one was named or is itself a further one.
std::vector<DigestKind> sharingLength(DigestKind selected, Selection how) {
    std::vector<DigestKind> kinds;
    if (how == Selection::Named || !inWindow(selected))
        return kinds;
    for (const Algorithm& a : kAlgorithms)
        if (!inWindow(a.kind) && a.triedByLength && a.hexLength == algorithmOf(selected).hexLength)
            kinds.push_back(a.kind);
    return kinds;
}

// Two notes as one.
Note joined(Note first, const Note& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Phrase taggedNote(DigestKind kind) {
    return Phrase::row("说明：这一行是 {algorithm} 校验值，按 {algorithm} 校验",
                       {{"algorithm", named(kind)}});
}

Phrase sharingLengthNote(DigestKind kind, DigestKind selected) {
    return Phrase::row("说明：这是 {algorithm} 校验值，与文件相符，不是 {selected} 校验值",
                       {{"algorithm", named(kind)}, {"selected", named(selected)}});
}

// A further algorithm's tag stands over one of the six, which the window's list may
// show for want of it, never over an algorithm named.
bool furtherTagStands(const ChecksumLine& line, DigestKind selected, Selection how) {
    return line.algorithm && !inWindow(*line.algorithm) && inWindow(selected) && how == Selection::Chosen;
}

// A line tagged with an algorithm beyond the six: checked with it, whatever is selected.
KnownValueCheck checkFurtherLine(const ChecksumLine& line, const FileDigests& list) {
    const DigestKind kind = *line.algorithm;
    KnownValueCheck check = compareDigest(line.digest, textOf(list, kind), kind);
    check.note = joined({taggedNote(kind)}, check.note);
    return check;
}

// An untagged value that is not the selected algorithm's, tried with the further
// ones of its length; the note says which it is.
std::optional<KnownValueCheck> checkSharingLength(const std::string& written, DigestKind selected,
                                                  Selection how, const FileDigests& list) {
    if (written.size() != algorithmOf(selected).hexLength)
        return std::nullopt;
    for (DigestKind kind : sharingLength(selected, how)) {
        const std::string digest = textOf(list, kind);
        if (!digest.empty() && lowered(written) == lowered(digest))
            return decided(Verdict::Match, Finding::Same, kind, {sharingLengthNote(kind, selected)});
    }
    return std::nullopt;
}

// The digest of the line that speaks for the file, with the algorithm its tag names
// or the selected one (and the further ones of its length).
KnownValueCheck checkDigestOfLine(const ChecksumLine& line, DigestKind selected, Selection how,
                                  const FileDigests& list) {
    const std::optional<DigestKind> kind = algorithmOfLine(line, selected);
    if (line.algorithm && kind != selected) {
        if (furtherTagStands(line, selected, how))
            return checkFurtherLine(line, list);
        return decided(Verdict::Mismatch, Finding::OtherTag, kind,
                       {Phrase::row("说明：这一行是 {algorithm} 校验值，而选择的是 {selected}",
                                    {{"algorithm", named(*kind)}, {"selected", named(selected)}})});
    }
    KnownValueCheck check = compareDigest(line.digest, textOf(list, selected), selected);
    if (check.verdict == Verdict::Mismatch && !line.algorithm)
        if (auto other = checkSharingLength(line.digest, selected, how, list))
            check = *other;
    return check;
}

// The algorithms a line is tried with, each with the note its match says: the
// selected one, and for an untagged line those sharing its length; or a further
// algorithm its tag names.
std::vector<std::pair<DigestKind, Note>> candidatesOf(const ChecksumLine& line, DigestKind selected,
                                                      Selection how) {
    std::vector<std::pair<DigestKind, Note>> candidates;
    if (algorithmOfLine(line, selected) == selected) {
        candidates.emplace_back(selected, Note());
        if (!line.algorithm)
            for (DigestKind other : sharingLength(selected, how))
                candidates.emplace_back(other, Note{sharingLengthNote(other, selected)});
    } else if (furtherTagStands(line, selected, how)) {
        candidates.emplace_back(*line.algorithm, Note{taggedNote(*line.algorithm)});
    }
    return candidates;
}

// The algorithms a line may be read with, the usual one first: its tag's, else the
// one of its length the line for the file would be, then every other one of its
// length (MD2, whose digest costs ninety times MD5's, only when it is the one
// selected). Whatever algorithm was named for the value, another line naming the
// file must hold in one of them.
std::vector<DigestKind> kindsOfLine(const ChecksumLine& line, DigestKind selected) {
    if (line.algorithm)
        return {*line.algorithm};
    std::vector<DigestKind> kinds;
    if (const std::optional<DigestKind> usual = algorithmOfLine(line, selected))
        kinds.push_back(*usual);
    for (const Algorithm& a : kAlgorithms)
        if (a.hexLength == line.digest.size() && (a.kind != DigestKind::Md2 || selected == DigestKind::Md2) &&
            std::find(kinds.begin(), kinds.end(), a.kind) == kinds.end())
            kinds.push_back(a.kind);
    return kinds;
}

// Whether `line` differs from the file in every algorithm it may be whose digest
// was made: the first such algorithm, else none.
std::optional<DigestKind> contradiction(const ChecksumLine& line, DigestKind selected, const FileDigests& list) {
    const std::vector<DigestKind> kinds = kindsOfLine(line, selected);
    // The first read makes the line's usual algorithm: without it (the file changed
    // before a further read) the line was never checked, and no match can stand on it.
    if (!kinds.empty() && textOf(list, kinds.front()).empty())
        return kinds.front();
    std::optional<DigestKind> differing;
    for (DigestKind kind : kinds) {
        const std::string digest = textOf(list, kind);
        if (digest.empty())
            continue;
        if (lowered(line.digest) == lowered(digest))
            return std::nullopt;
        if (!differing)
            differing = kind;
    }
    return differing;
}

// Each other line naming the file by the name of `spoken`, the line speaking for it.
template <class Visit>
void forEachNamesake(const PastedValue& pasted, const ChecksumLine& spoken, Visit visit) {
    if (spoken.name.empty())
        return;
    for (const ChecksumLine& line : pasted.lines)
        if (&line != &spoken && sameName(line.name, spoken.name))
            visit(line);
}

// The other lines naming the file by the same name: one that differs from the file
// undoes a match, whatever its order or its algorithm.
std::optional<KnownValueCheck> contradictingLine(const PastedValue& pasted, const ChecksumLine& spoken,
                                                 DigestKind selected, const FileDigests& list) {
    std::optional<KnownValueCheck> contradicted;
    forEachNamesake(pasted, spoken, [&](const ChecksumLine& line) {
        if (contradicted)
            return;
        if (const std::optional<DigestKind> kind = contradiction(line, selected, list)) {
            contradicted = decided(Verdict::Mismatch, Finding::LineDisagrees, kind,
                                   {Phrase::row("说明：另一行写的 {name} 的 {algorithm} 校验值与文件不符",
                                                {{"name", inNote(line.name)}, {"algorithm", named(*kind)}})});
            contradicted->line = line.name;
        }
    });
    return contradicted;
}

// No line names the file: it matches only a line with its very digest.
// Every line is tried with the algorithm it most likely is before any with the others
// of its length, as the reads make them: the line found is the same whether the
// others were made or not.
KnownValueCheck checkUnnamedList(const PastedValue& pasted, DigestKind selected, Selection how,
                                 const FileDigests& list, const std::string& fileName) {
    for (const bool likeliest : {true, false})
        for (const ChecksumLine& line : pasted.lines) {
            const auto candidates = candidatesOf(line, selected, how);
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                const auto& [kind, note] = candidates[i];
                const std::string digest = textOf(list, kind);
                if ((i == 0) == likeliest && !digest.empty() && lowered(line.digest) == lowered(digest)) {
                    KnownValueCheck check = decided(
                        Verdict::Match, Finding::Same, kind,
                        joined({Phrase::row("说明：没有一行写的是 {file}，相符的一行写的是 {name}",
                                            {{"file", inNote(fileName)}, {"name", inNote(line.name)}})},
                               note));
                    check.line = line.name;
                    return check;
                }
            }
        }
    return decided(Verdict::Mismatch, Finding::NoLineNamesFile, std::nullopt,
                   {Phrase::row("说明：粘贴的内容中没有一行写的是 {file}", {{"file", inNote(fileName)}})});
}

// The text as it always was compared, blanks around it and ASCII case aside.
bool matchesAsTyped(const FileDigests& list, DigestKind selected, const std::string& text) {
    if (inWindow(selected)) {
        const FileDigests six(list.begin(),
                             list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), kDigestCount)));
        // An empty file's CRC-32 is 00000000, as lists write it, and the empty text as ever.
        return checkKnownValue(six, static_cast<int>(indexOf(selected)), text) == Verdict::Match;
    }
    const std::string digest = textOf(list, selected);
    return !digest.empty() && lowered(digest) == normalisedKnownValue(text);
}

// What the second read adds to the first.
DigestPlan finished(DigestPlan reads) {
    for (const Algorithm& a : kAlgorithms)
        if (reads.first.has(a.kind))
            reads.second = reads.second.without(a.kind);
    return reads;
}

// Each kind to the first read, or to the second when `later`.
void plan(DigestPlan& reads, DigestKind kind, bool later) {
    if (later)
        reads.second = reads.second.with(kind);
    else
        reads.first = reads.first.with(kind);
}

} // namespace

DigestPlan digestPlanFor(const PastedValue& pasted, DigestKind selected, const std::string& fileName,
                         Selection how) {
    DigestPlan reads{{selected}, {}};
    if (!pasted.onlyChecksumLines || refusedSignature(pasted))
        return finished(reads);
    // The line naming the file, or every line of a list that names it nowhere: what it
    // is tried with first, then what a mismatch adds.
    const ChecksumLine* spoken = lineFor(pasted, selected, fileName);
    for (const ChecksumLine& line : pasted.lines)
        if (!spoken || &line == spoken) {
            const auto candidates = candidatesOf(line, selected, how);
            for (std::size_t i = 0; i < candidates.size(); ++i)
                plan(reads, candidates[i].first, i > 0);
        }
    // The other lines naming the file: each read in its usual algorithm first, so that
    // a match stands on all of them; in the others of its length after a mismatch.
    if (spoken)
        forEachNamesake(pasted, *spoken, [&](const ChecksumLine& line) {
            // Of a length with no usual algorithm (16 digits), every one at once.
            const bool usual = algorithmOfLine(line, selected).has_value();
            const std::vector<DigestKind> kinds = kindsOfLine(line, selected);
            for (std::size_t i = 0; i < kinds.size(); ++i)
                plan(reads, kinds[i], usual && i > 0);
        });
    return finished(reads);
}

namespace {

// The checksum lines of `text` into `pasted`.
void readLines(PastedValue& pasted, std::string_view text) {
    pasted.onlyChecksumLines = true;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (isCommentOrBlank(line))
            continue;
        if (auto parsed = parsePastedLine(line))
            pasted.lines.push_back(std::move(*parsed));
        else
            pasted.onlyChecksumLines = false;
    }
    // A bare digest stands alone: among other lines it is no line of a list.
    if (pasted.lines.size() > 1)
        for (const ChecksumLine& line : pasted.lines)
            if (line.form == ChecksumLine::Form::Bare)
                pasted.onlyChecksumLines = false;
}

// The clearsigned block of a pasted text: from the first line that opens one to the
// footer of its signature, each line without the blanks a copy leaves at its end
// (its signature does not cover them). Nothing when no line opens a block.
std::optional<PastedSignature> signedBlockIn(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view rest = text, line; takeLine(rest, line);)
        lines.push_back(trimmedEnd(line));
    const auto opens = [](std::string_view line) { return opensClearsignedBlock(line); };
    const auto header = std::find_if(lines.begin(), lines.end(), opens);
    if (header == lines.end())
        return std::nullopt;
    PastedSignature signature;
    signature.severalBlocks = std::count_if(lines.begin(), lines.end(), opens) > 1;
    auto footer = std::find_if(header, lines.end(), closesSignatureBlock);
    const auto past = footer == lines.end() ? footer : footer + 1;
    for (auto line = header; line != past; ++line)
        signature.block.append(*line).append("\n");
    const auto written = [](std::string_view line) { return !line.empty(); };
    signature.textAround =
        std::any_of(lines.begin(), header, written) || std::any_of(past, lines.end(), written);
    return signature;
}

// Why the lines of a signed paste cannot be believed, as the note says it; nothing
// when they can (its signature good, or by a key the keyring lacks or that expired).
std::optional<Note> signatureRefusal(const PastedSignature& signature) {
    if (signature.severalBlocks)
        return Note{Phrase::row("说明：粘贴的内容中有不止一个签名块，不予校验")};
    if (!signature.checked)
        return Note{Phrase::row("说明：粘贴的签名内容还没有核对签名")};
    if (signature.checked->form == ListSignature::Form::Malformed)
        return Note{Phrase::row("说明：粘贴的签名块不完整或格式不对，不予校验")};
    if (signature.checked->fails() || signature.checked->signatures.empty())
        return Note{*signature.checked};
    return std::nullopt;
}

// Who signed the paste, and whether anything around its block was left unread.
Note signatureNote(const PastedSignature& signature) {
    Note note{*signature.checked};
    if (signature.textAround)
        note.emplace_back(Phrase::row("签名块之外粘贴的内容没有读"));
    return note;
}

} // namespace

PastedValue readPastedValue(const std::string& text) {
    PastedValue pasted;
    // A byte-order mark some editors copy with the text is no part of the value.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    pasted.text = text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
    pasted.signature = signedBlockIn(pasted.text);
    // Of a block not yet checked, its lines as they look: only for the drop-down.
    readLines(pasted, pasted.signature ? splitClearsigned(pasted.signature->block).signedText : pasted.text);
    return pasted;
}

void checkPastedSignature(PastedValue& pasted, const std::string& gnupgHome) {
    if (!pasted.signature || pasted.signature->severalBlocks || pasted.signature->checked)
        return;
    // "-": a text of no file, beside which no detached signature is looked for.
    const SignedList checked = checkListSignature("-", pasted.signature->block, {}, {}, gnupgHome);
    PastedSignature signature = *pasted.signature;
    signature.checked = checked.signature;
    pasted = PastedValue();
    if (checked.text && !signatureRefusal(signature)) {
        pasted.text = *checked.text;
        readLines(pasted, pasted.text);
    }
    pasted.signature = std::move(signature);
}

std::optional<DigestKind> suggestedAlgorithm(const PastedValue& pasted, DigestKind selected,
                                             const std::string& fileName) {
    if (!pasted.onlyChecksumLines || pasted.lines.empty())
        return std::nullopt;
    if (const ChecksumLine* line = lineFor(pasted, selected, fileName))
        return algorithmOfLine(*line, selected);
    // A list that does not name the file: only when all its lines agree.
    std::optional<DigestKind> common = algorithmOfLine(pasted.lines.front(), selected);
    for (const ChecksumLine& line : pasted.lines)
        if (algorithmOfLine(line, selected) != common)
            return std::nullopt;
    return common;
}

namespace {

// The check of the pasted lines (of a signed paste, those its signature covers).
KnownValueCheck checkLines(const FileDigests& list, DigestKind selected, const PastedValue& pasted,
                           const std::string& fileName, Selection how) {
    if (matchesAsTyped(list, selected, pasted.text))
        return decided(Verdict::Match, Finding::Same, selected);
    if (!pasted.onlyChecksumLines || pasted.lines.empty()) {
        const std::string value = normalisedKnownValue(pasted.text);
        if (!value.empty() && isHex(value))
            return compareDigest(value, textOf(list, selected), selected);
        return decided(Verdict::Mismatch, Finding::NotADigest, std::nullopt);
    }
    const ChecksumLine* line = lineFor(pasted, selected, fileName);
    if (!line)
        return checkUnnamedList(pasted, selected, how, list, fileName);
    KnownValueCheck check = checkDigestOfLine(*line, selected, how, list);
    if (check.verdict == Verdict::Match)
        if (auto contradicted = contradictingLine(pasted, *line, selected, list))
            return *contradicted;
    // A single line is decided by its digest: a renamed download still matches.
    if (pasted.lines.size() == 1 && !line->name.empty() && !namesFile(*line, fileName)) {
        check.note = joined({Phrase::row("说明：这一行写的文件名是 {name}，不是 {file}",
                                         {{"name", inNote(line->name)}, {"file", inNote(fileName)}})},
                            check.note);
        check.line = line->name;
    }
    return check;
}

} // namespace

KnownValueCheck checkPastedValue(const FileDigests& list, DigestKind selected, const PastedValue& pasted,
                                 const std::string& fileName, Selection how) {
    if (list.empty() || list.size() > kAlgorithmCount)
        return decided(Verdict::NeedFiles, Finding::NoDigests, std::nullopt);
    if (!pasted.signature)
        return checkLines(list, selected, pasted, fileName, how);
    if (std::optional<Note> refused = signatureRefusal(*pasted.signature))
        return decided(Verdict::Mismatch, Finding::SignatureRefused, std::nullopt, std::move(*refused));
    KnownValueCheck check = checkLines(list, selected, pasted, fileName, how);
    check.note = joined(signatureNote(*pasted.signature), check.note);
    return check;
}

std::optional<std::vector<NotePart>> refusedSignature(const PastedValue& pasted) {
    return pasted.signature ? signatureRefusal(*pasted.signature) : std::nullopt;
}

void noteFurtherRead(KnownValueCheck& check, DigestSet made) {
    // The algorithms' names one after another, the catalog's separator between them.
    std::optional<Phrase> names;
    for (const Algorithm& a : kAlgorithms)
        if (made.has(a.kind))
            names = names
                        ? Phrase::row("{algorithms}{separator}{algorithm}", {{"algorithms", *names},
                                                                             {"separator", Phrase::row("、")},
                                                                             {"algorithm", named(a.kind)}})
                        : named(a.kind);
    if (names)
        check.note = joined(
            {Phrase::row("说明：又读了一遍文件，算出 {algorithms}", {{"algorithms", *names}})}, check.note);
}

std::vector<Phrase> notePhrases(const std::vector<NotePart>& note) {
    std::vector<Phrase> phrases;
    for (const NotePart& part : note) {
        if (const Phrase* row = std::get_if<Phrase>(&part)) {
            phrases.push_back(*row);
            continue;
        }
        for (Phrase& line : signatureLines(std::get<ListSignature>(part), SignatureVoice::Window))
            phrases.push_back(std::move(line));
    }
    return phrases;
}

} // namespace jiaoyan
