#pragma once
// A file written under a temporary name in the folder of the name it is meant for,
// and renamed over that name only once it is whole: an interrupted save leaves the
// old file as it was, never half a new one. Removed unless put in place.
#include "Phrase.h"

#include <string>
#include <string_view>

namespace jiaoyan {

class PendingFile {
public:
    // A new, empty file beside `finalPath` (".NAME.XXXXXX"), or with `exactPath` that
    // very name, made only when nothing is there.
    explicit PendingFile(std::string finalPath, std::string exactPath = {});
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool created() const { return !m_path.empty(); }
    // Where it is written until it is put in place.
    const std::string& path() const { return m_path; }
    const std::string& finalPath() const { return m_finalPath; }
    // Writes all of `bytes`, then flushes them to the disk; mode 0666 less the umask.
    // False when it was not created or a write failed, error() saying why.
    bool write(std::string_view bytes);
    // Renames it over the final name. False when it was not created or the close or
    // the rename failed, error() saying why; the file goes with this object.
    bool putInPlace();
    // Why the last step failed (the file's name and the system's reason).
    const Phrase& error() const { return m_error; }

private:
    bool fail(const std::string& what, int error);

    std::string m_finalPath;
    std::string m_path;
    int m_fd = -1;
    bool m_placed = false;
    Phrase m_error;
};

} // namespace jiaoyan
