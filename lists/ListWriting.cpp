#include "ListWriting.h"

#include "FilePaths.h"
#include "ReportedFiles.h"
#include "SignatureNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace jiaoyan {

namespace fs = std::filesystem;

std::string listLine(DigestKind kind, const std::string& digest, const std::string& name, ListStyle style) {
    bool escaped = false;
    // xxhsum writes names as they are; one with a line break is escaped all the same,
    // or its list would not read back.
    const bool raw = algorithmOf(kind).tool == ListTool::Xxhsum && name.find_first_of("\r\n") == std::string::npos;
    const std::string written = raw ? name : escapedName(name, escaped);
    const std::string prefix = escaped ? "\\" : "";
    // BLAKE2b of another length than 512 bits is tagged with its length, as b2sum -l tags it.
    const std::string tag = kind == DigestKind::Blake2b && digest.size() != algorithmOf(kind).hexLength
                                ? "BLAKE2b-" + std::to_string(digest.size() * 4)
                                : algorithmOf(kind).name;
    switch (style) {
    case ListStyle::Tagged: return prefix + tag + " (" + written + ") = " + digest + "\n";
    case ListStyle::Sfv: return name + " " + digest + "\n";
    case ListStyle::Coreutils: break;
    }
    return prefix + digest + "  " + written + "\n";
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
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

namespace {

// Whether an absolute path is already in its lexically normal form: no "//", "." or
// ".." parts, no "/" at its end. Reported paths are, and take the quick way.
bool isNormalAbsolute(std::string_view path) {
    if (path.empty() || path.front() != '/')
        return false;
    if (path.size() == 1)
        return true;
    if (path.back() == '/')
        return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string normalAbsolute(std::string_view path) {
    if (isNormalAbsolute(path))
        return std::string(path);
    std::string normal = fs::absolute(fs::path(path)).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string_view folderPart(std::string_view normalPath) {
    const std::size_t slash = normalPath.rfind('/');
    return slash == 0 ? normalPath.substr(0, 1) : normalPath.substr(0, slash);
}

// A folder as it lies on disk, symbolic links followed; as it is when that fails.
fs::path physical(const fs::path& folder) {
    std::error_code failed;
    fs::path onDisk = fs::weakly_canonical(folder, failed);
    return failed || onDisk.empty() ? folder : onDisk;
}

// `normalFile` named from `normalFolder`, both normal and absolute.
std::string relativeName(const std::string& normalFile, const std::string& normalFolder) {
    if (normalFolder == "/")
        return normalFile.substr(1);
    if (normalFile.size() > normalFolder.size() &&
        normalFile.compare(0, normalFolder.size(), normalFolder) == 0 &&
        normalFile[normalFolder.size()] == '/')
        return normalFile.substr(normalFolder.size() + 1);
    const fs::path file(normalFile);
    fs::path relative = file.lexically_relative(normalFolder);
    // ".." from a folder reached through a symbolic link leads where the link points,
    // not back along the path: a name that climbs is made from the folders on disk.
    if (!relative.empty() && *relative.begin() == "..")
        relative = (physical(file.parent_path()) / file.filename()).lexically_relative(physical(normalFolder));
    return relative.empty() ? normalFile : relative.string();
}

} // namespace

std::string nameFromFolder(const std::string& path, const std::string& folder) {
    return relativeName(normalAbsolute(path), normalAbsolute(folder));
}

std::string commonFolderOf(const ReportedFiles& files) {
    std::string common;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string normal =
            isNormalAbsolute(files.path(i)) ? std::string() : normalAbsolute(files.path(i));
        const std::string_view folder = folderPart(normal.empty() ? files.path(i) : std::string_view(normal));
        if (i == 0) {
            common = folder;
            continue;
        }
        // Cut back to the last whole part both share.
        std::size_t same = 0;
        const std::size_t most = std::min(common.size(), folder.size());
        while (same < most && common[same] == folder[same])
            ++same;
        if (same == common.size() && (same == folder.size() || folder[same] == '/'))
            continue; // the folder lies within the common one
        const bool wholePart = same == folder.size() && common[same] == '/';
        const std::size_t slash = wholePart ? same : common.rfind('/', same);
        common = slash == 0 || slash == std::string::npos ? std::string("/") : common.substr(0, slash);
    }
    return common;
}

std::vector<std::string> staleSignatures(const std::string& listPath, bool signing) {
    std::vector<std::string> stale;
    for (const std::string& path : signatureNamesBeside(listPath))
        if (!signing || path != listPath + ".asc")
            stale.push_back(path);
    return stale;
}

namespace {

// The list being written and its signature files: reported with the rest of their
// folder, and no longer what they were once the list is saved. A file of a signature's
// name beside the list is one, whether there now or not.
class OwnFiles {
public:
    explicit OwnFiles(const std::string& listPath)
        : m_listName(fileNameOf(normalAbsolute(listPath))), m_folder(folderPart(normalAbsolute(listPath))) {
        std::vector<std::string> paths = signatureNamesBeside(listPath);
        paths.insert(paths.begin(), listPath);
        for (const std::string& p : paths) {
            const std::string normal = normalAbsolute(p);
            struct stat st {};
            const bool exists = ::stat(p.c_str(), &st) == 0;
            m_files.push_back({normal, fileNameOf(normal), exists, st.st_dev, st.st_ino});
        }
    }

    // `normal`: a reported path, normal and absolute.
    bool holds(const std::string& normal) const {
        const std::string_view name = std::string_view(normal).substr(normal.rfind('/') + 1);
        if (folderPart(normal) == m_folder && signedNameOf(name) == m_listName)
            return true;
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
    std::string m_listName;
    std::string m_folder;
    std::vector<File> m_files;
};

} // namespace

MadeList makeList(const ReportedFiles& files, const std::string& listPath, const ListFormat& format) {
    MadeList made;
    const OwnFiles own(listPath);
    const std::string folder(folderPart(normalAbsolute(listPath)));
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files.read(i)) {
            ++made.unread;
            continue;
        }
        const std::string path = normalAbsolute(files.path(i));
        if (own.holds(path)) {
            ++made.ownFiles;
            continue;
        }
        const std::string name = relativeName(path, folder);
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
