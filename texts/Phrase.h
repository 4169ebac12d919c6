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

    // As under C.
    std::string plain() const;
    // In the user's language.
    std::string shown() const;
    bool empty() const { return m_source.empty(); }
    // The same row (or words) with the same fields.
    bool operator==(const Phrase&) const = default;

private:
    std::string said(bool translated) const;

    std::string m_source;
    bool m_row = false;
    std::vector<std::pair<std::string, Phrase>> m_fields;
};

} // namespace jiaoyan
