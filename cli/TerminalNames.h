#pragma once
// Names as coreutils writes them on a terminal.
#include <string>

namespace jiaoyan::cli {

// A name as coreutils quotes it in its messages (shell quoting, colons quoted too).
std::string quotedName(const std::string& name);

// As coreutils writes a checked name: raw, unless a line break forces escapes.
std::string checkedName(const std::string& name);

} // namespace jiaoyan::cli
