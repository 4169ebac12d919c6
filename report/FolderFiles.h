#pragma once
#include <string>
#include <vector>

namespace jiaoyan {

// Every regular file under `folder`, in name order (byte order of the paths).
// Links are not followed out of the folder: a link to a file inside it counts,
// a link to anything outside it, or to a folder, does not.
std::vector<std::string> regularFilesUnder(const std::string& folder);

} // namespace jiaoyan
