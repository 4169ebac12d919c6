#pragma once
// What a path names, as the reports and the lists need it: its last part, its size.
#include <cstdint>
#include <string>
#include <string_view>

namespace jiaoyan {

// The part after the last "/", or the whole text when there is none.
std::string fileNameOf(const std::string& path);

// The part before the last "/": "/" for a path right below the root, empty when the
// path has no "/". A view into `path`, as long-lived as it.
std::string_view folderOf(std::string_view path);

// Whether a path is absolute and already lexically normal: no "//", "." or ".." parts,
// no "/" at its end.
bool isNormalAbsolute(std::string_view path);

// The path made absolute from the current folder and lexically normal, without a "/"
// at its end; symbolic links are not followed.
std::string normalAbsolute(std::string_view path);

// Bytes as KB, rounded up.
std::int64_t kilobytes(std::int64_t bytes);

// Size in KB rounded up; -1 when nothing is found (or the path ends in "/"); 0 for a directory.
std::int64_t fileSizeKb(const std::string& path);

// The bytes of a regular file; 0 for anything else or nothing there.
std::uint64_t regularFileBytes(const std::string& path);

} // namespace jiaoyan
