#include "ListWriting.h"

#include "FilePaths.h"
#include "ListNames.h"
#include "ListOwnFiles.h"
#include "ReportedFiles.h"
#include "SignatureNames.h"

#include <algorithm>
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

bool canName(ListStyle style, std::string_view name) {
    return style != ListStyle::Sfv || name.find_first_of("\r\n") == std::string_view::npos;
}

namespace {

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
    const WrittenListName written = writtenAs(fileName);
    if (written.sfv)
        return {.kind = DigestKind::Crc32, .style = ListStyle::Sfv, .refused = std::nullopt};
    return written.kind ? formatOf(*written.kind) : ListFormat{};
}

namespace {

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
        const std::string_view folder = folderOf(normal.empty() ? files.path(i) : std::string_view(normal));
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

MadeList makeList(const ReportedFiles& files, const std::string& listPath, const ListFormat& format) {
    MadeList made;
    const ListOwnFiles own(listPath);
    const std::string folder(folderOf(normalAbsolute(listPath)));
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
        if (!canName(format.style, name)) {
            ++made.unnamable;
            continue;
        }
        made.bytes += listLine(format.kind, files.digest(i, format.kind), name, format.style);
        ++made.written;
    }
    return made;
}

} // namespace jiaoyan
