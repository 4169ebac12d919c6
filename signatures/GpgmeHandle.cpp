#include "GpgmeHandle.h"

#include <clocale>
#include <mutex>

namespace jiaoyan {

void initialiseGpgme() {
    static std::once_flag once;
    std::call_once(once, [] {
        // GPGME would otherwise ask gpgconf for GnuPG's folders and tools and then gpgsm
        // and gpgconf for their versions: four processes a run for nothing a
        // verification uses. gpg is then found on the PATH.
        gpgme_set_global_flag("disable-gpgconf", "1");
        gpgme_check_version(nullptr);
        gpgme_set_locale(nullptr, LC_CTYPE, std::setlocale(LC_CTYPE, nullptr));
    });
}

} // namespace jiaoyan
