#pragma once
// Why a file cannot be read, as words of the catalog, said once for every layer.
#include "Phrase.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace jiaoyan {

// A reason that a file gives: "FILE: REASON".
Phrase aboutFile(const std::string& file, Phrase reason);

// Why a file that stat describes as `st` cannot be read as a regular file: "Is a
// directory" for a folder, "Not a regular file" for anything else that is not one
// (a FIFO, a device, a socket); nothing for a regular file.
std::optional<Phrase> whyNotRegular(const struct stat& st);
// The same for the file at `path`, and what stat says when there is nothing to look at.
std::optional<Phrase> whyNotRegular(const std::string& path);

// The words for a signature or a keyring that is anything but a regular file, a
// folder among them, said after the file's name.
Phrase noRegularFile();

} // namespace jiaoyan
