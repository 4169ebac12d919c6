/*
 * Looks up translated texts in GNU .mo catalogs compiled into the program, by binary search over a
 * catalog's sorted source table. A Catalog only holds a view of the compiled bytes, and a buffer
 * too short, without the magic word or with tables past its end keeps no data. The static text()
 * chooses the language once and builds the current catalog on its first call; load() just makes
 * that call early. fill() puts field values into `{name}` places, and translated() joins the
 * lookup and the fill.
 */
#include "Catalog.h"

#include "CompiledCatalogs.h"
#include "MessageLanguage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace jiaoyan {

namespace {

// word() reads in native byte order, so a catalog written in the other order fails this
// comparison.
constexpr std::uint32_t kMagic = 0x950412de;

} // namespace

Catalog::Catalog(std::string_view compiled) : m_data(compiled) {
    // The 28-byte header holds the row count at offset 8 and the source and text table offsets at
    // 12 and 16.
    if (m_data.size() < 28 || word(0) != kMagic) {
        m_data = {};
        return;
    }
    m_count = word(8);
    m_sources = word(12);
    m_texts = word(16);
    // Summed in 64 bits so a huge count cannot wrap; for example, 3 rows with tables at 28 and 52
    // need 52 + 24 = 76 bytes.
    const std::uint64_t tableEnd = std::max<std::uint64_t>(m_sources, m_texts) + std::uint64_t{m_count} * 8;
    if (tableEnd > m_data.size())
        *this = Catalog({});
}

std::uint32_t Catalog::word(std::size_t offset) const {
    std::uint32_t value = 0;
    // memcpy because an offset read from the file need not be aligned.
    std::memcpy(&value, m_data.data() + offset, sizeof value);
    return value;
}

std::string_view Catalog::entry(std::uint32_t table, std::uint32_t index) const {
    const std::uint32_t length = word(table + std::size_t{index} * 8);
    const std::uint32_t offset = word(table + std::size_t{index} * 8 + 4);
    // Each row is a length, then an offset; the strict test also keeps the byte after the text
    // inside the buffer.
    if (std::uint64_t{offset} + length >= m_data.size())
        return {};
    return m_data.substr(offset, length);
}

// msgfmt writes the rows sorted by their source's bytes.
const char* Catalog::find(std::string_view source) const {
    std::uint32_t low = 0, high = m_count;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const std::string_view at = entry(m_sources, middle);
        if (at == source)
            return entry(m_texts, middle).data();
        if (at < source)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

std::vector<std::string> Catalog::languages() {
    std::vector<std::string> names;
    for (const texts::BuiltCatalog& built : texts::kBuilt)
        names.emplace_back(built.name);
    return names;
}

Catalog Catalog::named(const std::string& name) {
    for (const texts::BuiltCatalog& built : texts::kBuilt)
        if (name == built.name)
            return Catalog(built.data);
    return Catalog({});
}

const std::string& Catalog::language() {
    static const std::string chosen = MessageLanguage::choose(languages());
    return chosen;
}

void Catalog::load() { text(""); }

const char* Catalog::text(const char* source) {
    static const Catalog current = named(language());
    if (!*source)
        return source; // the empty source names a catalog's header, not a text
    const char* found = current.find(source);
    // An empty or missing translation falls back to the source text.
    return found && *found ? found : source;
}

// For example, "{list}: not signed" with list=a.txt gives "a.txt: not signed"; an unknown `{x}` or
// an unclosed `{` is copied unchanged.
std::string fill(std::string_view text, const Fields& fields) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto field =
            std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
        out.append(field != fields.end() ? field->second : std::string(text.substr(open, close - open + 1)));
        at = close + 1;
    }
    return out;
}

std::string translated(const char* source, const Fields& fields) { return fill(Catalog::text(source), fields); }

} // namespace jiaoyan
