#include "ListWriting.h"

namespace jiaoyan {

std::string listLine(DigestKind kind, const std::string& digest, const std::string& name, ListStyle style) {
    bool escaped = false;
    // xxhsum writes names as they are; one with a line break is escaped all the same,
    // or its list would not read back.
    const bool raw = algorithmOf(kind).tool == ListTool::Xxhsum && name.find_first_of("\r\n") == std::string::npos;
    const std::string written = raw ? name : escapedName(name, escaped);
    const std::string prefix = escaped ? "\\" : "";
    // BLAKE2b of another length than 512 bits is tagged with its length, as b2sum -l tags it.
    const std::string tag = kind == DigestKind::Blake2b && digest.size() != algorithmOf(kind).hexLength
                                ? "BLAKE2b-" + std::to_string(digest.size() * 4)
                                : algorithmOf(kind).name;
    switch (style) {
    case ListStyle::Tagged: return prefix + tag + " (" + written + ") = " + digest + "\n";
    case ListStyle::Sfv: return name + " " + digest + "\n";
    case ListStyle::Coreutils: break;
    }
    return prefix + digest + "  " + written + "\n";
}

} // namespace jiaoyan
