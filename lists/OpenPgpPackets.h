#pragma once
// The OpenPGP packets of a signature, counted by their framing alone, before any of
// them is handed to GnuPG: a hostile file packed with thousands of copies of one
// signature is refused at once rather than verified copy by copy.
#include <cstddef>
#include <optional>
#include <string_view>

namespace jiaoyan {

// The signature packets in `bytes`: binary packets one after another, or ASCII-armored
// blocks (every "BEGIN PGP SIGNATURE" or "BEGIN PGP MESSAGE" block of a text, a
// clearsigned list's among them). Nothing when the bytes are no such packets (garbage,
// a broken frame, packets of another kind than signatures and markers).
std::optional<std::size_t> countSignaturePackets(std::string_view bytes);

} // namespace jiaoyan
