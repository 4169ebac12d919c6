#pragma once
// The rules of a clearsigned text (RFC 4880 section 7, the Cleartext Signature
// Framework), as a checksum list signed so is read: its header line, its armor headers,
// its dash-escaped signed lines, its signature block, and nothing else around them.
#include <string>
#include <string_view>

namespace jiaoyan {

// A line that makes a text signed-looking: without a detached signature and any such
// line, a list's text is unsigned and read as it is, never held for the check.
bool opensClearsignedBlock(std::string_view line);
// The line that ends a signature block: exactly its armor footer, a carriage return at most after it.
bool closesSignatureBlock(std::string_view line);

// What a line of a file says of the file, read from its start as gpg reads it: the first
// armor line decides whether it is a clearsigned text or a signature; a binary OpenPGP
// packet on the first line makes it a signature. Other lines say nothing.
enum class ArmorStart { None, ClearsignedText, Signature };
ArmorStart armorStartOf(std::string_view line, bool firstLine);

// How a list's text is signed, by its lines alone. A clearsigned list is exactly
// one block: blank lines at most around it, its header line exactly the header.
struct ClearsignedSplit {
    enum class Kind { NotClearsigned, WellFormed, Malformed };
    Kind kind = Kind::NotClearsigned;
    // Of a well-formed block: its signed lines, dash-escapes undone, each without
    // the blanks at its end (the signature does not cover them) and ended by "\n".
    std::string signedText;
};
ClearsignedSplit splitClearsigned(std::string_view text);

// A clearsigned text's lines without what their signature does not cover: the
// spaces, tabs and carriage returns at their ends. Every line ends in "\n".
std::string withoutUnsignedBlanks(std::string_view text);

} // namespace jiaoyan
