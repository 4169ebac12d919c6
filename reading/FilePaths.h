#pragma once
// What a path names, as the reports and the lists need it: its last part, its size.
#include <cstdint>
#include <string>

namespace jiaoyan {

// The part after the last "/", or the whole text when there is none.
std::string fileNameOf(const std::string& path);

// Bytes as KB, rounded up.
std::int64_t kilobytes(std::int64_t bytes);

// Size in KB rounded up; -1 when nothing is found (or the path ends in "/"); 0 for a directory.
std::int64_t fileSizeKb(const std::string& path);

// The bytes of a regular file; 0 for anything else or nothing there.
std::uint64_t regularFileBytes(const std::string& path);

} // namespace jiaoyan
