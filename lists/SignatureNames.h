#pragma once
// The names of a checksum list's signature files, one table for everything that looks
// for them, leaves them out or tells them from lists: LIST.gpg, LIST.pgp, LIST.sig,
// LIST.sign, LIST.asc and LIST.sig.asc, their endings in any case (LIST.GPG, LIST.Sig),
// as mirrors spell them.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace jiaoyan {

// The endings, in the order a list's signature files are judged (by name within one
// ending). A name takes the longest ending it has: LIST.sig.asc signs LIST, not LIST.sig.
inline constexpr std::array<std::string_view, 6> kSignatureEndings{".gpg",  ".pgp", ".sig",
                                                                   ".sign", ".asc", ".sig.asc"};

// The name of the file that a signature file of this name signs (the name without its
// folder): the name without its signature's ending, compared in any case; empty when it
// has none, or nothing is left before it.
std::string signedNameOf(std::string_view name);

// The same for a path: the path of the file it signs, beside it; empty when none.
std::string signedPathOf(const std::string& path);

// Every file beside a list whose name is one of the list's signature files, whatever it
// is (a folder, a FIFO, a dangling link), as paths beside `listPath`, in the order they
// are judged. The folder is read once; when it cannot be read, the endings as the table
// writes them are tried instead. None for standard input ("-").
std::vector<std::string> signatureNamesBeside(const std::string& listPath);

} // namespace jiaoyan
