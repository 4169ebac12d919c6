#include "SignatureFilesBeside.h"

#include "ClearsignedText.h"
#include "ListText.h"
#include "SignatureNames.h"

#include <sys/stat.h>

namespace jiaoyan {

bool holdsClearsignedText(const std::string& path) {
    Phrase error;
    std::optional<ListText> text = ListText::open(path, error);
    std::string line;
    for (bool first = true; text && text->next(line); first = false) {
        const ArmorStart start = armorStartOf(line, first);
        if (start != ArmorStart::None)
            return start == ArmorStart::ClearsignedText;
    }
    return false;
}

std::vector<std::string> detachedSignaturesOf(const std::string& listPath) {
    std::vector<std::string> found;
    for (const std::string& candidate : signatureNamesBeside(listPath)) {
        // Anything there but a folder is a signature to judge: one that cannot be read
        // as a file (a FIFO, a dangling link) fails its list rather than leave it unsigned.
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) != 0)
            continue; // gone since the folder was read
        const bool target = ::stat(candidate.c_str(), &st) == 0;
        if (target && (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && holdsClearsignedText(candidate))))
            continue;
        found.push_back(candidate);
    }
    return found;
}

} // namespace jiaoyan
