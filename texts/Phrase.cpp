/*
 * Builds Phrase trees and renders them. said walks the tree, fills a node's placeholders from
 * fields rendered the same way, appends its parts in order, and applies the change last. Only row
 * nodes go through the catalog, and only when translation is asked for.
 */
#include "Phrase.h"

#include "Catalog.h"

#include <algorithm>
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
    // strerrordesc_np gives null for a code it does not know. The fallback text is still made a
    // row, so the catalog is asked for it too.
    return row(words ? words : "Unknown error " + std::to_string(code));
}

Phrase Phrase::joined(std::vector<Phrase> parts) {
    Phrase p;
    p.m_parts = std::move(parts);
    return p;
}

Phrase Phrase::changed(Phrase inner, std::string (*change)(const std::string&)) {
    Phrase p;
    p.m_parts.push_back(std::move(inner));
    p.m_change = change;
    return p;
}

bool Phrase::empty() const {
    return m_source.empty() &&
           std::all_of(m_parts.begin(), m_parts.end(), [](const Phrase& p) { return p.empty(); });
}

std::string Phrase::plain() const { return said(false); }

std::string Phrase::shown() const { return said(true); }

std::string Phrase::said(bool translated) const {
    Fields fields;
    for (const auto& [name, value] : m_fields)
        fields.emplace_back(name, value.said(translated));
    // Fields are rendered before the fill, and fill makes one pass, so a filled value is never
    // searched for placeholders. Verbatim nodes skip the catalog even when translating.
    std::string words =
        fill(translated && m_row ? Catalog::text(m_source.c_str()) : m_source.c_str(), fields);
    for (const Phrase& part : m_parts)
        words += part.said(translated);
    // The change sees the whole rendering, parts included, in the language chosen.
    return m_change ? m_change(words) : words;
}

} // namespace jiaoyan
