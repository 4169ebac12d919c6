#pragma once
// A message made of catalog rows and words from outside them (a path, GnuPG's words),
// kept as made, so that it can be said in the user's language or exactly as the C
// locale says it, for output that scripts read. A system error is a row of its own:
// strerror's words, in the C locale's English.
#include <string>
#include <utility>
#include <vector>

namespace jiaoyan {

class Phrase {
public:
    Phrase() = default;
    // Words never translated.
    static Phrase verbatim(std::string words);
    // The row of `source`, its "{name}" placeholders filled with `fields`.
    static Phrase row(std::string source, std::vector<std::pair<std::string, Phrase>> fields = {});
    // What strerror says of `code` under C.
    static Phrase systemError(int code);
    // `parts` said one after another.
    static Phrase joined(std::vector<Phrase> parts);
    // `inner` as said, then passed through `change`: a reason holding text from outside
    // (a path, GnuPG's words) made safe to show as a whole, whichever language says it.
    static Phrase changed(Phrase inner, std::string (*change)(const std::string&));

    // As under C.
    std::string plain() const;
    // In the user's language.
    std::string shown() const;
    bool empty() const;
    // The same row (or words) with the same fields.
    bool operator==(const Phrase&) const = default;

private:
    std::string said(bool translated) const;

    std::string m_source;
    bool m_row = false;
    std::vector<std::pair<std::string, Phrase>> m_fields;
    std::vector<Phrase> m_parts;                           // said after the source, in turn
    std::string (*m_change)(const std::string&) = nullptr; // applied to what the rest says
};

} // namespace jiaoyan
