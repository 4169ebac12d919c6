/*
 * Chooses the GnuPG home: a non-empty `given`, else a non-empty GNUPGHOME, else HOME with
 * "/.gnupg" appended.
 */
#include "GnupgHome.h"

#include <cstdlib>

namespace jiaoyan {

std::string userGnupgHome(const std::string& given) {
    if (!given.empty())
        return given;
    if (const char* env = std::getenv("GNUPGHOME"); env && *env)
        return env;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.gnupg";
}

} // namespace jiaoyan
