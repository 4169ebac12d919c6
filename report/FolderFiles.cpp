/*
 * Walks a folder tree and collects the paths of its regular files, sorted by byte order. A link is
 * kept only when it resolves to a regular file inside the folder's canonical path.
 */
#include "FolderFiles.h"

#include <algorithm>
#include <filesystem>

namespace jiaoyan {

namespace fs = std::filesystem;

std::vector<std::string> regularFilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root, ec))
        return files;
    // The trailing slash keeps a sibling such as /data2 from passing as inside /data; the root
    // already ends in one.
    const std::string inside = root.string() == "/" ? "/" : root.string() + "/";
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // An iteration error stops the walk, and the files found so far are still returned, sorted.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code e;
        if (entry.is_symlink(e)) {
            const fs::path target = fs::canonical(entry.path(), e);
            if (!e && fs::is_regular_file(target, e) && target.string().rfind(inside, 0) == 0)
                files.push_back(entry.path().string());
        } else if (entry.is_regular_file(e)) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace jiaoyan
