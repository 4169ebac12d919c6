#pragma once
// One line of a checksum list, in the forms people publish: coreutils text and
// binary lines ("HASH  name", "HASH *name", a leading backslash for escaped names),
// BSD-style tagged lines ("SHA256 (name) = HASH") and SFV lines ("name CRC32").
#include "Algorithms.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jiaoyan {

struct ChecksumLine {
    enum class Form { Bare, Coreutils, Tagged, Sfv };
    Form form = Form::Bare;
    std::optional<DigestKind> algorithm; // named by a tag or by SFV; else to be found from the length
    std::string digest;                  // as written (hex, either case)
    std::string name;                    // unescaped; empty for a bare digest
    bool binary = false;                 // "*name"
};

// The line without its line break, or nothing when it is not a checksum line.
// A bare digest is only taken when `bareAllowed`. SFV only when `sfvAllowed`.
std::optional<ChecksumLine> parseChecksumLine(std::string_view line, bool bareAllowed, bool sfvAllowed);

// A line of pasted text, read more widely than a list's: a bare digest, the forms
// above but SFV with untagged digests of every length of the algorithm table, one
// blank or a tab between digest and name as sha256sum -c takes them, and OpenSSL's
// "TAG(name)= HASH" as `openssl dgst` writes it. Blanks at its end are a paste's,
// not a name's.
std::optional<ChecksumLine> parsePastedLine(std::string_view line);

// Comment ("#", and ";" for SFV) and blank lines.
bool isCommentOrBlank(std::string_view line);

// Whether a line that reads as no checksum line still looks like one for the file
// named `name` (its last path part): a digest of an algorithm not made here, a tag
// not read here, a byte-order mark before it. "HEX  name", "HEX *dir/name",
// "TAG (name) = HEX": a run of 32 hexadecimal digits at least (the shortest digest
// that proves anything), the name last or in parentheses.
bool looksLikeALineFor(std::string_view line, std::string_view name);

// Whether a name a list writes is `name` with carriage returns or blanks after it, and
// not `name` itself: a line the publisher's signature may not cover as it stands (a
// text-mode signature leaves the returns out), so it never hands the decision to
// another entry of the same last part.
bool disguisesName(std::string_view written, std::string_view name);
// `name` itself, or disguised as above: a line that speaks of the file either way.
bool namesOrDisguises(std::string_view written, std::string_view name);

// A digest text as lists write it: a read file's empty CRC-32 text is "00000000".
std::string listDigest(DigestKind kind, const std::string& text);

// Hex digits only, of any length.
bool isHex(std::string_view text);

// Which characters of a name are written as backslash escapes.
enum class NameEscapes {
    LineBreaks, // "\n" and "\r", as coreutils writes a name in a list
    Controls,   // every control character (C0, DEL, C1) and the Unicode line and paragraph
                // separators: what a reader sees, since any of them could start a line
    ControlsAndFormats, // and every Unicode format character (bidirectional marks and
                        // overrides, zero-width marks): text a stranger wrote, such as a user ID
};

// A name as coreutils writes it in a list: with "\\", "\n" or "\r" in it the line
// starts with a backslash and those are escaped. With `which` Controls, every
// control character is escaped ("\t", "\001", "\177", "\u2028"); with
// ControlsAndFormats every format character too ("\u202E", "\U000E0041"). Backslashes are
// doubled only in a name that needs escapes; any other name is returned unchanged.
std::string escapedName(std::string_view name, bool& escaped, NameEscapes which = NameEscapes::LineBreaks);

// The well-formed UTF-8 character at `text[i]` in `point`, and its length; 0 when there is none.
std::size_t utf8CharacterAt(std::string_view text, std::size_t i, char32_t& point);

// The name of a line that starts with a backslash, with its escapes of a backslash,
// a line feed and a carriage return undone; nothing for any other escape.
std::optional<std::string> unescapedName(std::string_view name);

} // namespace jiaoyan
