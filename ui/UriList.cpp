/*
 * Turns dropped or pasted data into local file paths. Each file URL must use the file scheme, name
 * this machine as its host and percent-decode without a NUL byte, and one failing line refuses the
 * whole list. pastedPaths takes the first format it finds in kPastedFormats order and hands any
 * URL text to localPathsFromUriList. droppedText joins the paths back into one text for display.
 */
#include "UriList.h"

#include "AsciiText.h"
#include "Hex.h"

#include <unistd.h>

namespace jiaoyan::ui {
namespace {

// A decoded NUL byte cannot be part of a file path, so such a URL yields nothing.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out = percentUnescaped(text);
    if (out.find('\0') != std::string::npos)
        return std::nullopt;
    return out;
}

bool isThisHost(std::string_view host) {
    if (host.empty() || host == "localhost")
        return true;
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 && host == name;
}

bool startsWithFileScheme(std::string_view uri) {
    static constexpr std::string_view scheme = "file://";
    return uri.size() >= scheme.size() && sameIgnoringCase(uri.substr(0, scheme.size()), scheme);
}

std::optional<std::string> localPathOf(std::string_view uri) {
    if (!startsWithFileScheme(uri))
        return std::nullopt;
    std::string_view rest = uri.substr(7);
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !isThisHost(rest.substr(0, slash)))
        return std::nullopt;
    return percentDecoded(rest.substr(slash));
}

} // namespace

std::optional<std::vector<std::string>> localPathsFromUriList(std::string_view uriList) {
    std::vector<std::string> paths;
    std::string_view line;
    // A CR is trimmed so that CRLF lists work. Blank lines and lines starting with # are skipped.
    while (takeLine(uriList, line)) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::optional<std::string> path = localPathOf(line);
        if (!path)
            return std::nullopt;
        paths.push_back(std::move(*path));
    }
    // A list with only comments or blank lines gives nothing, not an empty vector.
    if (paths.empty())
        return std::nullopt;
    return paths;
}

std::optional<std::vector<std::string>>
pastedPaths(const std::vector<std::pair<std::string, std::string>>& formats) {
    auto find = [&](std::string_view name) -> const std::string* {
        for (const auto& [format, bytes] : formats)
            if (format == name)
                return &bytes;
        return nullptr;
    };
    if (const std::string* list = find(kPastedFormats[0]))
        return localPathsFromUriList(*list);
    // GNOME, MATE and their kin: "copy" or "cut", then one file URL a line.
    for (std::string_view name : {kPastedFormats[1], kPastedFormats[2]}) {
        if (const std::string* copied = find(name)) {
            std::string_view rest(*copied);
            // The first line holds "copy" or "cut" and is dropped; the URLs follow it.
            const std::size_t firstLine = rest.find('\n');
            if (firstLine == std::string_view::npos)
                return std::nullopt;
            return localPathsFromUriList(rest.substr(firstLine + 1));
        }
    }
    const std::string* text = find(kPastedFormats[3]);
    if (!text)
        return std::nullopt;
    if (startsWithFileScheme(*text))
        return localPathsFromUriList(*text);
    std::string_view path(*text);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.remove_suffix(1);
    // One absolute path of something that is there; any other text is no file.
    if (path.empty() || path.front() != '/' || path.find_first_of(std::string_view("\0\n\r", 3)) != std::string_view::npos ||
        ::access(std::string(path).c_str(), F_OK) != 0)
        return std::nullopt;
    return std::vector<std::string>{std::string(path)};
}

std::string droppedText(const std::vector<std::string>& paths) {
    // One path is shown bare. {"/a", "/b"} gives "/a\r\n/b\r\n".
    if (paths.size() == 1)
        return paths.front();
    std::string text;
    for (const std::string& p : paths)
        text += p + "\r\n";
    return text;
}

} // namespace jiaoyan::ui
