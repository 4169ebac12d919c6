#pragma once
// Every text a person reads, in their language. The rows live in po/*.po, one file a
// language, compiled by msgfmt and built into the program. A row's source text is the
// text the C locale shows: Chinese for the window's texts and the verdicts the command
// line shares with it, English for the command line's own.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jiaoyan {

class Catalog {
public:
    // A compiled catalog (a .mo file's bytes); anything else holds no rows.
    explicit Catalog(std::string_view compiled);

    // The row's text for `source`; null when the catalog has no such row.
    const char* find(std::string_view source) const;

    // `source` in the language the environment chose, or `source` itself under C or
    // when no row has it. What it returns lives as long as the program.
    static const char* text(const char* source);

    // Chooses the catalog now, so that no later text allocates to choose it.
    static void load();

    // The name of the catalog in use ("en", "zh_CN"); empty under C.
    static const std::string& language();
    // The catalogs built into the program, by name.
    static std::vector<std::string> languages();
    static Catalog named(const std::string& name);

private:
    std::string_view m_data;
    std::uint32_t m_count = 0;
    std::uint32_t m_sources = 0;
    std::uint32_t m_texts = 0;

    std::string_view entry(std::uint32_t table, std::uint32_t index) const;
    std::uint32_t word(std::size_t offset) const;
};

// Placeholders are "{name}": `text` with each of `fields` put in, in one pass, so what
// is put in is never read again. A placeholder without a field stays as it is.
using Fields = std::vector<std::pair<std::string, std::string>>;
std::string fill(std::string_view text, const Fields& fields);

// The row of `source` in the user's language, with `fields` put in.
std::string translated(const char* source, const Fields& fields = {});

} // namespace jiaoyan
