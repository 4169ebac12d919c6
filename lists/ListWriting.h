#pragma once
// Checksum list lines written as coreutils and its kin write them.
#include "ChecksumLine.h"

#include <string>

namespace jiaoyan {

// A list line for a file, as sha256sum and its kin write it ("HASH  name"), or
// BSD-style with `tagged` ("SHA256 (name) = HASH"), or SFV ("name CRC32"). Names
// are escaped as coreutils escapes them; xxhsum's lines escape only a name with a
// line break.
enum class ListStyle { Coreutils, Tagged, Sfv };
std::string listLine(DigestKind kind, const std::string& digest, const std::string& name, ListStyle style);

} // namespace jiaoyan
