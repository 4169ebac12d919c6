#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jiaoyan::ui {

// The local paths of a text/uri-list, percent-decoded byte for byte (names that
// are not UTF-8 survive). Nothing when the list is empty or names anything but a
// file on this machine: a drop of remote or mixed links is refused whole.
std::optional<std::vector<std::string>> localPathsFromUriList(std::string_view uriList);

// The clipboard formats pastedPaths reads, in the order it prefers them. Only these
// are ever asked of the clipboard: each is a transfer from the program that owns it.
inline constexpr std::string_view kPastedFormats[] = {"text/uri-list", "x-special/gnome-copied-files",
                                                      "x-special/mate-copied-files", "text/plain"};

// The files a file manager put on the clipboard, from its formats (name, bytes):
// text/uri-list, the GNOME-style "copy\nfile:///..." lists, or plain text that is
// a list of file URLs or one absolute path. Nothing for any other text.
std::optional<std::vector<std::string>>
pastedPaths(const std::vector<std::pair<std::string, std::string>>& formats);

// The one text several paths make together: the path of one file, or every path
// followed by CRLF. Paths travel as a list; this text is only ever shown, never split.
std::string droppedText(const std::vector<std::string>& paths);

} // namespace jiaoyan::ui
