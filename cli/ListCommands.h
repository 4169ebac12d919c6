#pragma once
// jiaoyan-cli verify and sum: checksum lists as coreutils' sha256sum and its kin
// check and write them.
#include <string>
#include <vector>

namespace jiaoyan::cli {

// `args`: options and lists, as given after "verify". Returns the exit status, or
// -1 for bad usage.
int verifyLists(const std::vector<std::string>& args);

// `check [--signer FPR] FILE`: the file against every checksum list beside it that
// names it. Prints the known-value verdict, then on stderr each list used, its
// signature lines and what decided. Exit 0 intact; 1 a mismatch, a list or signature
// that failed, or no good signature by a pinned signer; 2 when no list beside it
// names it or FILE cannot be read; -1 for bad usage.
int checkBeside(const std::vector<std::string>& args);

// `args`: ALGO, options and files, as given after "sum". Returns the exit status: 0
// every file listed (and the list saved); 1 a file that could not be read or named;
// 2 the list not saved; -1 for bad usage.
int writeList(const std::vector<std::string>& args);

} // namespace jiaoyan::cli
