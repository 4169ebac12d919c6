#pragma once
// Which catalog the texts come from, decided from the environment by gettext's rule
// and nothing else: no installed locale is needed, so a system with only C and
// C.UTF-8 still speaks the user's language.
#include <functional>
#include <string>
#include <vector>

namespace jiaoyan {

class MessageLanguage {
public:
    // Reads one environment variable; null when it is not set.
    using Environment = std::function<const char*(const char*)>;

    // The catalog to take from `available` (names such as "en" or "zh_CN"), or an
    // empty name for the source texts. LC_ALL, else LC_MESSAGES, else LANG gives the
    // locale; under C (C, C.UTF-8, POSIX, or none set) the source texts hold. Otherwise
    // LANGUAGE's entries come first, then the locale; the first with a catalog wins,
    // and English is taken when none has one.
    static std::string choose(const Environment& environment, const std::vector<std::string>& available);

    // The same from the process's own environment.
    static std::string choose(const std::vector<std::string>& available);

private:
    static bool isCLocale(const std::string& locale);
    static std::string catalogFor(const std::string& locale, const std::vector<std::string>& available);
};

} // namespace jiaoyan
