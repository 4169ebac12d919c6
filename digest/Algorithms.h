#pragma once
// Every digest the tool makes, one row each: its names, tags, length, maker and
// the tool that writes its lines. Everything else (reports, the engine's work split,
// pasted values, checksum lists, the command line) reads these facts from here; what
// a list's file name says of its algorithm is lists/ListNames.h's.
#include "CryptoProvider.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jiaoyan {

// The first six in the order of a digest list: MD2, MD5, SHA1, SHA256, SHA512, CRC32.
// Those six are the window's (its drop-down, reports and digest lists); the rest are
// read and written in checksum lists and checked against known values.
enum class DigestKind : std::uint8_t { Md2, Md5, Sha1, Sha256, Sha512, Crc32, Blake2b, Sha3_256, Sha3_512, Sm3, Xxh64, Xxh3, Xxh128 };
inline constexpr std::size_t kDigestCount = 6;
inline constexpr std::size_t kAlgorithmCount = 13;

// What makes a digest: the provider layer, the tool's own CRC-32, or the xxHash library.
enum class DigestMaker : std::uint8_t { Provider, Crc32, XxHash };

// How the tool that lists a digest writes its lines and answers a check of them.
enum class ListTool : std::uint8_t {
    Coreutils, // sha256sum, b2sum: "HASH  name", "TAG (name) = HASH"
    Xxhsum,    // xxhsum: the same lines; a check says its counts without "WARNING: "
};

struct Algorithm {
    DigestKind kind;
    const char* name;                       // as the drop-down and the command line write it, and its lines' tag
    std::array<const char*, 2> otherNames;  // further spellings people write (BSD tags, "SHA-256", openssl dgst's
                                            // "SHA2-256"); may be null
    const char* otherTag;                   // a further tag its tools write and read in lists; may be null
    std::size_t hexLength;                  // digits of its text
    DigestMaker maker;
    std::uint32_t providerType;             // of DigestMaker::Provider
    std::uint32_t providerAlgorithm;
    double cost;                            // relative time a byte, measured here (MD2's chain is serial)
    bool alwaysTagged;                      // its untagged lines would read as another's of its length
    bool triedByLength;                     // a bare value of its length is tried with it as well (SM3 for 64 digits)
    ListTool tool;
};

inline constexpr std::array<Algorithm, kAlgorithmCount> kAlgorithms{{
    {DigestKind::Md2, "MD2", {nullptr, nullptr}, nullptr, 32, DigestMaker::Provider, crypto::PROV_RSA_FULL,
     crypto::CALG_MD2, 90.0, true, false, ListTool::Coreutils},
    {DigestKind::Md5, "MD5", {nullptr, nullptr}, nullptr, 32, DigestMaker::Provider, crypto::PROV_RSA_FULL,
     crypto::CALG_MD5, 1.32, false, false, ListTool::Coreutils},
    {DigestKind::Sha1, "SHA1", {"SHA-1", nullptr}, nullptr, 40, DigestMaker::Provider, crypto::PROV_RSA_FULL,
     crypto::CALG_SHA1, 0.53, false, false, ListTool::Coreutils},
    {DigestKind::Sha256, "SHA256", {"SHA-256", "SHA2-256"}, nullptr, 64, DigestMaker::Provider, crypto::PROV_RSA_AES,
     crypto::CALG_SHA_256, 0.56, false, false, ListTool::Coreutils},
    {DigestKind::Sha512, "SHA512", {"SHA-512", "SHA2-512"}, nullptr, 128, DigestMaker::Provider, crypto::PROV_RSA_AES,
     crypto::CALG_SHA_512, 0.97, false, false, ListTool::Coreutils},
    {DigestKind::Crc32, "CRC32", {"CRC-32", nullptr}, nullptr, 8, DigestMaker::Crc32, 0, 0, 0.05, false, false,
     ListTool::Coreutils},
    {DigestKind::Blake2b, "BLAKE2b", {"BLAKE2b-512", "BLAKE2"}, "BLAKE2b-512", 128, DigestMaker::Provider,
     crypto::PROV_RSA_AES, crypto::CALG_BLAKE2B_512, 0.75, false, true, ListTool::Coreutils},
    {DigestKind::Sha3_256, "SHA3-256", {"SHA3_256", nullptr}, nullptr, 64, DigestMaker::Provider,
     crypto::PROV_RSA_AES, crypto::CALG_SHA3_256, 1.2, false, true, ListTool::Coreutils},
    {DigestKind::Sha3_512, "SHA3-512", {"SHA3_512", nullptr}, nullptr, 128, DigestMaker::Provider,
     crypto::PROV_RSA_AES, crypto::CALG_SHA3_512, 2.2, false, false, ListTool::Coreutils},
    {DigestKind::Sm3, "SM3", {nullptr, nullptr}, nullptr, 64, DigestMaker::Provider, crypto::PROV_RSA_AES,
     crypto::CALG_SM3, 2.0, false, true, ListTool::Coreutils},
    {DigestKind::Xxh64, "XXH64", {nullptr, nullptr}, nullptr, 16, DigestMaker::XxHash, 0, 0, 0.06, false, false,
     ListTool::Xxhsum},
    {DigestKind::Xxh3, "XXH3", {"XXH3_64", "XXH3-64"}, nullptr, 16, DigestMaker::XxHash, 0, 0, 0.04, true, false,
     ListTool::Xxhsum},
    {DigestKind::Xxh128, "XXH128", {"XXH3_128", "XXH3-128"}, nullptr, 32, DigestMaker::XxHash, 0, 0, 0.04, false, false,
     ListTool::Xxhsum},
}};

constexpr const Algorithm& algorithmOf(DigestKind kind) { return kAlgorithms[static_cast<std::size_t>(kind)]; }
constexpr std::size_t indexOf(DigestKind kind) { return static_cast<std::size_t>(kind); }

// Whether `digits` hex digits are a length `kind`'s tool writes its digest in: its own,
// or of BLAKE2b any whole number of bytes up to 64 (b2sum -l 8 to -l 512), each length
// a digest of its own, never a cut of another.
constexpr bool isDigestLength(DigestKind kind, std::size_t digits) {
    return kind == DigestKind::Blake2b
               ? digits >= 2 && digits <= algorithmOf(kind).hexLength && digits % 2 == 0
               : digits == algorithmOf(kind).hexLength;
}

// The kind a name stands for, in any of its spellings and any ASCII case.
std::optional<DigestKind> algorithmNamed(std::string_view name);

constexpr bool inWindow(DigestKind kind) { return indexOf(kind) < kDigestCount; }

// The one kind of the window's six whose text has `digits` hex digits. 32 digits are
// MD5 unless `preferMd2`, since MD2 and MD5 share that length.
std::optional<DigestKind> algorithmOfLength(std::size_t digits, bool preferMd2 = false);

// The first kind of the whole table whose text has `digits` hex digits; with `tool`,
// the first of those its tool lists.
std::optional<DigestKind> firstOfLength(std::size_t digits, std::optional<ListTool> tool = std::nullopt);

} // namespace jiaoyan
