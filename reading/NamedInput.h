#pragma once
// A file the user named on the command line, read as sha256sum reads it. Names
// found inside a downloaded list never come here: those stay regular files only.
#include "DigestEngine.h"

#include <string>

namespace jiaoyan {

// The digests of `path`: a regular file through the engine (its version kept, and
// `job.expected` holding), anything else that opens (a pipe, /dev/stdin, a device)
// and "-" (standard input) as a stream read to its end, as is a kernel's file whose
// bytes are not what its size says. Unreadable with failure Open and openError EISDIR
// for a folder, the open's errno (ENOENT for a missing file) when it does not open;
// failure Read with the read's errno in openError when a stream's read fails.
DigestOutcome digestNamedInput(const std::string& path, const DigestJob& job);

// Whether a second read of `path` reads the same bytes again: a regular file, not "-".
bool isRereadable(const std::string& path);

} // namespace jiaoyan
