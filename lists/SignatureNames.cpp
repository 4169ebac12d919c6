/*
 * Maps signature file names to the names they sign and finds a list's signature files in its
 * folder. endingOf picks the longest table ending a name has, ignoring case, and signedNameOf cuts
 * it off. signatureNamesBeside keeps each folder entry that signedNameOf maps back to the list's
 * exact name. The results are sorted by the ending's place in kSignatureEndings, then by name.
 */
#include "SignatureNames.h"

#include "FilePaths.h"
#include "Hex.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace jiaoyan {
namespace {

// The ending a name has, the longest of the table's; none when nothing is left before it.
std::string_view endingOf(std::string_view name) {
    std::string_view found;
    // Only the lowered copy is compared. The view returned points into the table, not into this
    // temporary.
    const std::string lower = asciiLower(std::string(name));
    for (std::string_view ending : kSignatureEndings)
        if (lower.size() > ending.size() && lower.ends_with(ending) && ending.size() > found.size())
            found = ending;
    return found;
}

std::size_t rankOf(std::string_view ending) {
    return static_cast<std::size_t>(std::find(kSignatureEndings.begin(), kSignatureEndings.end(), ending) -
                                    kSignatureEndings.begin());
}

} // namespace

std::string signedNameOf(std::string_view name) {
    const std::string_view ending = endingOf(name);
    // The cut uses the ending's length, so the name keeps its own case: "App.ISO.SIG" gives
    // "App.ISO".
    return ending.empty() ? std::string() : std::string(name.substr(0, name.size() - ending.size()));
}

std::string signedPathOf(const std::string& path) {
    const std::string name = fileNameOf(path);
    const std::string signedName = signedNameOf(name);
    // The folder part is kept: "dir/a.asc" gives "dir/a".
    return signedName.empty() ? std::string() : path.substr(0, path.size() - name.size()) + signedName;
}

std::vector<std::string> signatureNamesBeside(const std::string& listPath) {
    const std::string name = fileNameOf(listPath);
    if (listPath == "-" || name.empty())
        return {};
    // The prefix keeps its trailing slash, so prefix + entry is a path. It is empty for a bare
    // name, and the folder "." is read instead.
    const std::string prefix = listPath.substr(0, listPath.size() - name.size());
    std::vector<std::pair<std::size_t, std::string>> found; // the ending's rank, the name
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(prefix.empty() ? "." : prefix.c_str()), ::closedir);
    if (dir) {
        while (const dirent* e = ::readdir(dir.get())) {
            const std::string_view entry = e->d_name;
            // Only the ending's case may differ: for a list "a", "a.SIG" matches but "A.sig" does
            // not.
            if (signedNameOf(entry) == name)
                found.emplace_back(rankOf(endingOf(entry)), entry);
        }
    } else {
        // A folder that can be searched but not read: only the names tried can be found.
        for (std::string_view ending : kSignatureEndings) {
            // Only the table's lower-case spellings are tried here. lstat still finds a dangling
            // link or a non-regular entry.
            struct stat st {};
            const std::string candidate = name + std::string(ending);
            if (::lstat((prefix + candidate).c_str(), &st) == 0)
                found.emplace_back(rankOf(ending), candidate);
        }
    }
    // Pairs sort by ending rank first, then by name.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (const auto& [rank, entry] : found)
        paths.push_back(prefix + entry);
    return paths;
}

} // namespace jiaoyan
