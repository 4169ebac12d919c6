#include "FolderFiles.h"

#include "FileSource.h"
#include "Phrase.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

namespace fs = std::filesystem;

// Why a folder or entry could not be read, in the tool's words where it has them.
Phrase reasonOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return Phrase::row("没有权限");
    case EMFILE:
    case ENFILE: return Phrase::row("同时打开的文件太多");
    case ENOMEM: return Phrase::row("内存不足");
    case EIO: return Phrase::row("读写错误");
    case ENAMETOOLONG: return Phrase::row("路径太长");
    default: return Phrase::systemError(error);
    }
}

std::string joined(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : relative + "/" + name;
}

} // namespace

FolderFiles::FolderFiles(const std::string& folder) : m_prefix(folder) {
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec || folder.empty())
        return;
    m_canonical = root.string() == "/" ? "/" : root.string() + "/";
    if (m_prefix.back() != '/')
        m_prefix += '/';
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // Folder by folder, never holding more than a few descriptors: a chain of
    // folders deeper than the open-files limit is walked to its end.
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        list(relative, pending);
    }
    std::sort(m_files.begin(), m_files.end(), [](const File& a, const File& b) { return a.path < b.path; });
}

FolderFiles::~FolderFiles() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderFiles::list(const std::string& relative, std::vector<std::string>& pending) {
    const std::string shown = relative.empty() ? m_prefix : m_prefix + relative;
    int fd = -1;
    if (relative.empty()) {
        fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        std::string leaf;
        const int parent = openParentBeneath(m_fd, relative, leaf);
        if (parent >= 0) {
            fd = ::openat(parent, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int error = errno;
            ::close(parent);
            errno = error;
        }
        if (fd < 0 && (errno == ELOOP || errno == ENOTDIR || errno == ENOENT))
            return; // replaced by a link, or gone, since it was listed: not part of the folder now
    }
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        m_unreadable.push_back({shown, reasonOf(errno)});
        if (fd >= 0)
            ::close(fd);
        return;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                m_unreadable.push_back({shown, reasonOf(errno)});
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            take(::dirfd(dir), joined(relative, name), name, pending);
    }
    ::closedir(dir);
}

void FolderFiles::take(int dirFd, const std::string& relative, const std::string& name,
                       std::vector<std::string>& pending) {
    const std::string path = m_prefix + relative;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) // one that is gone since the listing was never there
            m_unreadable.push_back({path, reasonOf(errno), false});
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        pending.push_back(relative);
    } else if (S_ISREG(st.st_mode)) {
        m_files.push_back({path, relative, static_cast<std::int64_t>(st.st_size)});
    } else if (S_ISLNK(st.st_mode)) {
        // A link to a file inside the folder counts; it is opened where it points now.
        std::error_code e;
        const fs::path target = fs::canonical(path, e);
        const std::string inside = target.string();
        if (!e && fs::is_regular_file(target, e) && inside.rfind(m_canonical, 0) == 0 && inside.size() > m_canonical.size())
            m_files.push_back({path, inside.substr(m_canonical.size()), static_cast<std::int64_t>(fs::file_size(target, e))});
    }
}

} // namespace jiaoyan
