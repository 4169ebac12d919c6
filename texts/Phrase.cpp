#include "Phrase.h"

#include "Catalog.h"

#include <cstring>
#include <string.h>

namespace jiaoyan {

Phrase Phrase::verbatim(std::string words) {
    Phrase p;
    p.m_source = std::move(words);
    return p;
}

Phrase Phrase::row(std::string source, std::vector<std::pair<std::string, Phrase>> fields) {
    Phrase p;
    p.m_source = std::move(source);
    p.m_row = true;
    p.m_fields = std::move(fields);
    return p;
}

Phrase Phrase::systemError(int code) {
    // The C library's own words in its own English, whatever locale is set: the
    // catalog decides how they are said.
    const char* words = ::strerrordesc_np(code);
    return row(words ? words : "Unknown error " + std::to_string(code));
}

std::string Phrase::plain() const {
    Fields fields;
    for (const auto& [name, value] : m_fields)
        fields.emplace_back(name, value.plain());
    return fill(m_source, fields);
}

std::string Phrase::shown() const {
    if (!m_row)
        return m_source;
    Fields fields;
    for (const auto& [name, value] : m_fields)
        fields.emplace_back(name, value.shown());
    return fill(Catalog::text(m_source.c_str()), fields);
}

} // namespace jiaoyan
