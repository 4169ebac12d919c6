#pragma once
#include "Phrase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jiaoyan {

// Every regular file under a folder, in name order (byte order of the paths),
// listed once; each is opened later beneath the folder's own descriptor without
// following any link (FileSource's folder constructor), so a link put in place
// after the listing is left out like one that was there before. Links are not
// followed out of the folder: a link to a file inside it counts (it is opened
// where it pointed when listed), a link to anything outside it, or to a folder,
// does not. The walk goes on past whatever it cannot read and keeps a line for each.
class FolderFiles {
public:
    struct File {
        std::string path;    // as shown: the folder's path and the names below it
        std::string beneath; // where it is opened, relative to the folder
        std::int64_t size = 0;
    };
    struct Gap {
        std::string path;
        Phrase reason;
        bool folder = true; // else an entry whose kind could not even be found
    };

    explicit FolderFiles(const std::string& folder);
    ~FolderFiles();
    FolderFiles(const FolderFiles&) = delete;
    FolderFiles& operator=(const FolderFiles&) = delete;

    // False when `folder` is no folder that could be opened.
    bool isFolder() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    const std::vector<File>& files() const { return m_files; }
    // The folders and entries that could not be read, in the order met.
    const std::vector<Gap>& unreadable() const { return m_unreadable; }

private:
    // Lists one folder beneath the walked one; its subfolders join `pending`.
    void list(const std::string& relative, std::vector<std::string>& pending);
    void take(int dirFd, const std::string& relative, const std::string& name, std::vector<std::string>& pending);

    int m_fd = -1;
    std::string m_prefix;    // the folder as given, ending in "/"
    std::string m_canonical; // the folder with its links resolved, ending in "/"
    std::vector<File> m_files;
    std::vector<Gap> m_unreadable;
};

} // namespace jiaoyan
