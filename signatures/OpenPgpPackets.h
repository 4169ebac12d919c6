#pragma once
// The OpenPGP packets of a signature, counted by their framing alone, before any of
// them is handed to GnuPG: a hostile file packed with thousands of copies of one
// signature is refused at once rather than verified copy by copy.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jiaoyan {

// The signature packets in `bytes`: binary packets one after another, or ASCII-armored
// blocks (every "BEGIN PGP SIGNATURE" or "BEGIN PGP MESSAGE" block of a text, a
// clearsigned list's among them). Nothing when the bytes are no such packets (garbage,
// a broken frame, packets of another kind than signatures and markers).
std::optional<std::size_t> countSignaturePackets(std::string_view bytes);

// Whether `line` starts an armored block of packets as gpg takes one: "-----", a kind
// of block gpg decodes ("BEGIN PGP SIGNATURE", "BEGIN PGP ARMORED FILE" ...), anything,
// "-----", blanks after it. A clearsigned text's header does not: its text follows.
bool opensArmor(std::string_view line);

// The same signature packets, each on its own as a binary signature; nothing as above.
std::optional<std::vector<std::string>> signaturePackets(std::string_view bytes);

// The signature type of one binary signature packet as signaturePackets gives it: 0x00
// over a binary document, 0x01 over canonical text (RFC 4880 section 5.2.1). Nothing
// when the packet is too short to say.
std::optional<int> signatureClassOf(std::string_view packet);
// What a version 4 signature packet's hashed subpackets say of it (RFC 4880 section
// 5.2.3), before any check: when it expires (its creation time plus its expiration's
// seconds, since 1970; nothing when it never does or does not say) and the fingerprint
// of the key that made it (upper-case hex; empty when not given).
struct SignatureSays {
    std::optional<std::uint64_t> expiry;
    std::string issuer;
};
SignatureSays signatureSaysOf(std::string_view packet);
inline constexpr int kBinarySignature = 0x00;
inline constexpr int kTextSignature = 0x01;

} // namespace jiaoyan
