/*
 * Picks a catalog name from environment variables alone, in gettext's order. The locale comes from
 * LC_ALL, LC_MESSAGES or LANG, and LANGUAGE's colon-separated entries are tried ahead of it. Each
 * candidate is cut down to territory and language and matched against the available names. A C
 * locale met anywhere in that walk ends it with the source texts.
 */
#include "MessageLanguage.h"

#include <algorithm>
#include <cstdlib>

namespace jiaoyan {

namespace {

const char* kEnglish = "en";

// Takes the first named variable that is set and non-empty, so an empty LC_ALL falls through to
// LC_MESSAGES; gives an empty string when none is set.
std::string firstSet(const MessageLanguage::Environment& environment,
                     std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = environment(name);
        if (value && *value)
            return value;
    }
    return {};
}

// Empty pieces are dropped: "de::fr:" gives de and fr. The loop runs while start reaches the size,
// so a last piece without a separator is still kept. An empty text gives no pieces.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool has(const std::vector<std::string>& available, const std::string& name) {
    return std::find(available.begin(), available.end(), name) != available.end();
}

} // namespace

bool MessageLanguage::isCLocale(const std::string& locale) {
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// "de_AT.UTF-8@euro" tries de_AT, then de, then any de_XX, as a reader of one
// variety of a language reads another better than a foreign one.
std::string MessageLanguage::catalogFor(const std::string& locale,
                                        const std::vector<std::string>& available) {
    const std::string territory = locale.substr(0, locale.find_first_of(".@"));
    const std::string language = territory.substr(0, territory.find('_'));
    // A locale that begins with '_', '.' or '@' has no language and matches no catalog.
    if (language.empty())
        return {};
    if (has(available, territory))
        return territory;
    if (has(available, language))
        return language;
    // The first match in `available`'s own order wins, so that order decides between de_CH and
    // de_DE.
    for (const std::string& name : available)
        if (name.starts_with(language + "_"))
            return name;
    return {};
}

std::string MessageLanguage::choose(const Environment& environment,
                                    const std::vector<std::string>& available) {
    const std::string locale = firstSet(environment, {"LC_ALL", "LC_MESSAGES", "LANG"});
    if (isCLocale(locale))
        return {};
    std::vector<std::string> wanted = split(firstSet(environment, {"LANGUAGE"}), ':');
    // The locale is tried after every LANGUAGE entry. A C entry inside LANGUAGE stops the search
    // at that point with the source texts.
    wanted.push_back(locale);
    for (const std::string& entry : wanted) {
        if (isCLocale(entry))
            return {};
        std::string name = catalogFor(entry, available);
        if (!name.empty())
            return name;
    }
    // Reached when no candidate matched; "en" is returned whether or not `available` holds it.
    return kEnglish;
}

std::string MessageLanguage::choose(const std::vector<std::string>& available) {
    return choose([](const char* name) { return std::getenv(name); }, available);
}

} // namespace jiaoyan
