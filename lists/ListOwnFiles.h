#pragma once
// The files a checksum list being written cannot hold: the list itself and its
// signature files. Their digests now are not what they will be once it is saved.
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace jiaoyan {

class ListOwnFiles {
public:
    // The files of the list to be saved at `listPath`; none when it is empty.
    explicit ListOwnFiles(const std::string& listPath);

    // Whether `path` is the list or one of its signature files. A path there now is
    // one when it reaches the same file (by any name, through any linked folder); a
    // path no longer there (a report older than a save) when, made absolute and normal,
    // it is the list's path or a name beside the list that signs it (SignatureNames.h).
    // Never standard input ("-").
    bool holds(std::string_view path) const;

private:
    struct File {
        std::string path; // absolute and normal
        bool exists;
        dev_t device;
        ino_t inode;
    };
    std::string m_listName;
    std::string m_folder;
    std::vector<File> m_files;
};

} // namespace jiaoyan
