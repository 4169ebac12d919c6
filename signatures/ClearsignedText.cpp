#include "ClearsignedText.h"

#include "AsciiText.h"
#include "OpenPgpPackets.h"

#include <optional>

namespace jiaoyan {
namespace {

constexpr std::string_view kClearsignedHeader = "-----BEGIN PGP SIGNED MESSAGE-----";
// Any line that begins so is meant as a clearsigned list: it is one, well formed, or refused.
constexpr std::string_view kClearsignedLead = "-----BEGIN PGP SIGNED MESSAGE";
constexpr std::string_view kSignatureHeader = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view kSignatureFooter = "-----END PGP SIGNATURE-----";

bool isBlankLine(std::string_view line) { return trimmed(line).empty(); }

// A line as an armor line must be: exactly `armor`, a carriage return at most after it.
bool isExactly(std::string_view line, std::string_view armor) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line == armor;
}

// A text's lines one at a time, each without its line feed.
class Lines {
public:
    explicit Lines(std::string_view text) : m_rest(text) {}
    std::optional<std::string_view> next() {
        if (m_rest.empty())
            return std::nullopt;
        const std::size_t end = m_rest.find('\n');
        const std::string_view line = m_rest.substr(0, end);
        m_rest = end == std::string_view::npos ? std::string_view() : m_rest.substr(end + 1);
        return line;
    }

private:
    std::string_view m_rest;
};

// RFC 4880 section 7: the cleartext header line opens the block, exactly as written;
// only blank lines may come before it.
bool readHeaderLine(Lines& lines) {
    std::optional<std::string_view> line = lines.next();
    while (line && isBlankLine(*line))
        line = lines.next();
    return line && isExactly(*line, kClearsignedHeader);
}

// RFC 4880 section 7: the armor headers ("Hash: SHA256"), then one empty line. GnuPG
// judges the headers; a line among them that begins with a dash is refused here.
bool readArmorHeaders(Lines& lines) {
    std::optional<std::string_view> line;
    for (line = lines.next(); line && !isBlankLine(*line); line = lines.next())
        if (line->starts_with("-"))
            return false;
    return line.has_value();
}

// RFC 4880 section 7.1: a signed line's trailing spaces, tabs and carriage return are
// not covered by its signature; the line is kept without them and ends in "\n".
void appendSignedPart(std::string& out, std::string_view line) {
    out.append(trimmedEnd(line)).append("\n");
}

// RFC 4880 section 7.1: every signed line that begins with a dash is dash-escaped
// ("- "), which is undone; an unescaped dash can only start the signature's armor
// header, and anything else refuses the block. False when that header never comes.
bool readSignedLines(Lines& lines, std::string& signedText) {
    std::optional<std::string_view> line;
    for (line = lines.next(); line && !isExactly(*line, kSignatureHeader); line = lines.next()) {
        if (line->starts_with("- "))
            line->remove_prefix(2);
        else if (line->starts_with("-"))
            return false;
        appendSignedPart(signedText, *line);
    }
    return line.has_value();
}

// RFC 4880 section 7: the signature follows as an armored block; up to its footer line
// none of its lines may begin with a dash.
bool readSignatureBlock(Lines& lines) {
    std::optional<std::string_view> line;
    for (line = lines.next(); line && !isExactly(*line, kSignatureFooter); line = lines.next())
        if (line->starts_with("-"))
            return false;
    return line.has_value();
}

// After the signature block, blank lines at most: a list is exactly one block.
bool onlyBlankLinesLeft(Lines& lines) {
    for (std::optional<std::string_view> line = lines.next(); line; line = lines.next())
        if (!isBlankLine(*line))
            return false;
    return true;
}

} // namespace

bool opensClearsignedBlock(std::string_view line) { return line.starts_with(kClearsignedLead); }

bool closesSignatureBlock(std::string_view line) { return isExactly(line, kSignatureFooter); }

ArmorStart armorStartOf(std::string_view line, bool firstLine) {
    if (firstLine && !line.empty() && (static_cast<unsigned char>(line.front()) & 0x80))
        return ArmorStart::Signature; // a binary OpenPGP packet
    // The first armor line gpg takes decides: the clearsigned header exactly, or the
    // start of a block of packets (a signature). gpg passes over any other line, one
    // that merely begins as the header does among them.
    if (trimmedEnd(line) == kClearsignedHeader)
        return ArmorStart::ClearsignedText;
    if (opensArmor(line))
        return ArmorStart::Signature;
    return ArmorStart::None;
}

std::string withoutUnsignedBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Lines lines(text);
    for (std::optional<std::string_view> line = lines.next(); line; line = lines.next())
        appendSignedPart(out, *line);
    return out;
}

ClearsignedSplit splitClearsigned(std::string_view text) {
    ClearsignedSplit split;
    if (!opensClearsignedBlock(text) &&
        text.find("\n" + std::string(kClearsignedLead)) == std::string_view::npos)
        return split;
    split.kind = ClearsignedSplit::Kind::Malformed;
    Lines lines(text);
    std::string signedText;
    if (!readHeaderLine(lines) || !readArmorHeaders(lines) || !readSignedLines(lines, signedText) ||
        !readSignatureBlock(lines) || !onlyBlankLinesLeft(lines))
        return split;
    split.kind = ClearsignedSplit::Kind::WellFormed;
    split.signedText = std::move(signedText);
    return split;
}

} // namespace jiaoyan
