#pragma once
// jiaoyan-cli verify and sum: checksum lists as coreutils' sha256sum and its kin
// check and write them.
#include <string>
#include <vector>

namespace jiaoyan::cli {

// `args`: options and lists, as given after "verify". Returns the exit status, or
// -1 for bad usage.
int verifyLists(const std::vector<std::string>& args);

// `check FILE`: the file against the checksum lists beside it that name it. Prints
// the known-value verdict, then on stderr each list used and its signature lines.
// Exit 0 intact, 1 otherwise, 2 when no list beside it names it.
int checkBeside(const std::string& path);

// `args`: ALGO, options and files, as given after "sum".
int writeList(const std::vector<std::string>& args);

} // namespace jiaoyan::cli
