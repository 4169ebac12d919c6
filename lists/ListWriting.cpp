#include "ListWriting.h"

namespace jiaoyan {

std::string listLine(DigestKind kind, const std::string& digest, const std::string& name, ListStyle style) {
    bool escaped = false;
    const std::string written = escapedName(name, escaped);
    const std::string prefix = escaped ? "\\" : "";
    switch (style) {
    case ListStyle::Tagged: return prefix + algorithmOf(kind).name + " (" + written + ") = " + digest + "\n";
    case ListStyle::Sfv: return name + " " + digest + "\n";
    case ListStyle::Coreutils: break;
    }
    return prefix + digest + "  " + written + "\n";
}

} // namespace jiaoyan
