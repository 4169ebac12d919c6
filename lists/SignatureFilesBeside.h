#pragma once
// Which files beside a list are its detached signatures, and which files that a
// signature's name would call one are lists of their own.
#include <string>
#include <vector>

namespace jiaoyan {

// The detached signatures beside a list (its signature files, as SignatureNames.h
// names them), everything of those names but a folder: one that is no regular file
// (a FIFO, a dangling link) is there to fail its list. A file of those names whose
// text is a clearsigned one is a list of its own, never a signature of another.
std::vector<std::string> detachedSignaturesOf(const std::string& listPath);

// Whether the file's text has a clearsigned block's header line, as gpg takes it: it
// is a signed list (or one to refuse), whatever its name. A file that starts as a
// signature does (a binary packet, or an armored block before any clearsigned one) is
// a signature, whatever follows it. False as well when it cannot be read.
bool holdsClearsignedText(const std::string& path);

} // namespace jiaoyan
