/*
 * Tells whether a path is a list about to be saved or one of its signature files. The constructor
 * records each such file's normal absolute path, device and inode; holds matches an existing path
 * by device and inode, and a missing one by path or by name beside the list.
 */
#include "ListOwnFiles.h"

#include "FilePaths.h"
#include "SignatureNames.h"

#include <sys/stat.h>

namespace jiaoyan {

ListOwnFiles::ListOwnFiles(const std::string& listPath) {
    if (listPath.empty())
        return;
    const std::string normalList = normalAbsolute(listPath);
    m_listName = fileNameOf(normalList);
    m_folder = folderOf(normalList);
    std::vector<std::string> paths = signatureNamesBeside(listPath);
    paths.insert(paths.begin(), listPath);
    for (const std::string& p : paths) {
        struct stat st {};
        const bool exists = ::stat(p.c_str(), &st) == 0;
        // A file missing now keeps exists false, so its zeroed device and inode never match
        // anything.
        m_files.push_back({normalAbsolute(p), exists, st.st_dev, st.st_ino});
    }
}

bool ListOwnFiles::holds(std::string_view path) const {
    if (m_files.empty() || path == "-")
        return false;
    // A path there now is the file it reaches: its words may go through a linked folder.
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) == 0) {
        for (const File& f : m_files)
            if (f.exists && st.st_dev == f.device && st.st_ino == f.inode)
                return true;
        return false;
    }
    std::string made;
    const std::string_view normal =
        isNormalAbsolute(path) ? path : std::string_view(made = normalAbsolute(path));
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string_view name = normal.substr(normal.rfind('/') + 1);
    if (folderOf(normal) == m_folder && (name == m_listName || signedNameOf(name) == m_listName))
        return true;
    for (const File& f : m_files)
        if (normal == f.path)
            return true;
    return false;
}

} // namespace jiaoyan
