#include "ListWriting.h"

#include "ListSignature.h"
#include "ReportedFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace jiaoyan {

namespace fs = std::filesystem;

std::string listLine(DigestKind kind, const std::string& digest, const std::string& name, ListStyle style) {
    bool escaped = false;
    const std::string written = escapedName(name, escaped);
    const std::string prefix = escaped ? "\\" : "";
    switch (style) {
    case ListStyle::Tagged: return prefix + algorithmOf(kind).name + " (" + written + ") = " + digest + "\n";
    case ListStyle::Sfv: return name + " " + digest + "\n";
    case ListStyle::Coreutils: break;
    }
    return prefix + digest + "  " + written + "\n";
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool endsWithIgnoringCase(std::string_view name, std::string_view ending) {
    return name.size() > ending.size() && sameIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

ListFormat formatOf(DigestKind kind) {
    ListFormat format;
    if (ReportedFiles::keeps(kind))
        format.kind = kind;
    else
        format.refused = kind;
    return format;
}

} // namespace

ListFormat listFormatOfName(std::string_view fileName) {
    if (endsWithIgnoringCase(fileName, ".sfv"))
        return {DigestKind::Crc32, ListStyle::Sfv, std::nullopt};
    for (const Algorithm& a : kAlgorithms)
        if (endsWithIgnoringCase(fileName, std::string(".") + a.name))
            return formatOf(a.kind);
    // The table's own list names ("b2sums", ".xxh64"), endings before starts.
    if (const std::optional<DigestKind> kind = algorithmOfListName(fileName))
        return formatOf(*kind);
    const std::string_view stem = fileName.substr(0, fileName.find('.'));
    for (const Algorithm& a : kAlgorithms)
        if (sameIgnoringCase(stem, std::string(a.name) + "SUMS"))
            return formatOf(a.kind);
    return {};
}

std::string nameFromFolder(const std::string& path, const std::string& folder) {
    const fs::path from = fs::absolute(fs::path(folder)).lexically_normal();
    const fs::path file = fs::absolute(fs::path(path)).lexically_normal();
    const fs::path relative = file.lexically_relative(from);
    return relative.empty() ? file.string() : relative.string();
}

std::string commonFolderOf(const ReportedFiles& files) {
    std::string common;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string folder = fs::absolute(fs::path(files.path(i))).lexically_normal().parent_path().string();
        if (i == 0) {
            common = folder;
            continue;
        }
        // Cut back to the last whole part both share.
        std::size_t same = 0;
        while (same < common.size() && same < folder.size() && common[same] == folder[same])
            ++same;
        const bool wholePart = (same == common.size() || common[same] == '/') && (same == folder.size() || folder[same] == '/');
        if (!wholePart || same < common.size()) {
            const std::size_t slash = wholePart ? same : common.rfind('/', same);
            common = slash == 0 || slash == std::string::npos ? std::string("/") : common.substr(0, slash);
        }
    }
    return common;
}

std::vector<std::string> signaturePathsOf(const std::string& listPath) {
    std::vector<std::string> paths;
    for (std::string_view ending : kDetachedSignatureEndings)
        paths.push_back(listPath + std::string(ending));
    return paths;
}

std::vector<std::string> staleSignatures(const std::string& listPath, bool signing) {
    std::vector<std::string> stale;
    for (const std::string& path : signaturePathsOf(listPath)) {
        struct stat st {};
        const bool replaced = signing && path.size() > 4 && path.compare(path.size() - 4, 4, ".asc") == 0;
        if (!replaced && ::lstat(path.c_str(), &st) == 0)
            stale.push_back(path);
    }
    return stale;
}

namespace {

// The list being written and its signature files: reported with the rest of their
// folder, and no longer what they were once the list is saved.
class OwnFiles {
public:
    explicit OwnFiles(const std::string& listPath) {
        std::vector<std::string> paths = signaturePathsOf(listPath);
        paths.insert(paths.begin(), listPath);
        for (const std::string& p : paths) {
            const fs::path normal = fs::absolute(fs::path(p)).lexically_normal();
            struct stat st {};
            const bool exists = ::stat(p.c_str(), &st) == 0;
            m_files.push_back({normal.string(), normal.filename().string(), exists, st.st_dev, st.st_ino});
        }
    }

    bool holds(std::string_view path) const {
        const fs::path normal = fs::absolute(fs::path(path)).lexically_normal();
        const std::string name = normal.filename().string();
        for (const File& f : m_files) {
            if (normal == f.path)
                return true;
            // The same file reached by another path (a linked folder): only names alike are looked at.
            struct stat st {};
            if (f.exists && name == f.name && ::stat(normal.c_str(), &st) == 0 && st.st_dev == f.device &&
                st.st_ino == f.inode)
                return true;
        }
        return false;
    }

private:
    struct File {
        std::string path;
        std::string name;
        bool exists;
        dev_t device;
        ino_t inode;
    };
    std::vector<File> m_files;
};

} // namespace

MadeList makeList(const ReportedFiles& files, const std::string& listPath, const ListFormat& format) {
    MadeList made;
    const OwnFiles own(listPath);
    const std::string folder = fs::absolute(fs::path(listPath)).lexically_normal().parent_path().string();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files.read(i)) {
            ++made.unread;
            continue;
        }
        if (own.holds(files.path(i))) {
            ++made.ownFiles;
            continue;
        }
        const std::string name = nameFromFolder(std::string(files.path(i)), folder);
        if (format.style == ListStyle::Sfv && name.find_first_of("\r\n") != std::string::npos) {
            ++made.unnamable;
            continue;
        }
        made.bytes += listLine(format.kind, files.digest(i, format.kind), name, format.style);
        ++made.written;
    }
    return made;
}

} // namespace jiaoyan
