#pragma once
// Every digest the tool makes, one row each: everything else (reports, the
// engine's work split, pasted values, checksum lists, the command line) reads
// its facts from here.
#include "CryptoProvider.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace jiaoyan {

// In the order of a digest list: MD2, MD5, SHA1, SHA256, SHA512, CRC32.
enum class DigestKind : std::uint8_t { Md2, Md5, Sha1, Sha256, Sha512, Crc32 };
inline constexpr std::size_t kDigestCount = 6;

struct Algorithm {
    DigestKind kind;
    const char* name;                       // as the drop-down and the command line write it
    std::array<const char*, 2> otherNames;  // further spellings people write (BSD tags, "SHA-256"); may be null
    std::size_t hexLength;                  // digits of its text
    std::uint32_t providerType;             // 0: made by the tool's own code (CRC-32)
    std::uint32_t providerAlgorithm;
    double cost;                            // relative time a byte, measured here (MD2's chain is serial)
};

inline constexpr std::array<Algorithm, kDigestCount> kAlgorithms{{
    {DigestKind::Md2, "MD2", {nullptr, nullptr}, 32, crypto::PROV_RSA_FULL, crypto::CALG_MD2, 90.0},
    {DigestKind::Md5, "MD5", {nullptr, nullptr}, 32, crypto::PROV_RSA_FULL, crypto::CALG_MD5, 1.32},
    {DigestKind::Sha1, "SHA1", {"SHA-1", nullptr}, 40, crypto::PROV_RSA_FULL, crypto::CALG_SHA1, 0.53},
    {DigestKind::Sha256, "SHA256", {"SHA-256", nullptr}, 64, crypto::PROV_RSA_AES, crypto::CALG_SHA_256, 0.56},
    {DigestKind::Sha512, "SHA512", {"SHA-512", nullptr}, 128, crypto::PROV_RSA_AES, crypto::CALG_SHA_512, 0.97},
    {DigestKind::Crc32, "CRC32", {"CRC-32", nullptr}, 8, 0, 0, 0.05},
}};

constexpr const Algorithm& algorithmOf(DigestKind kind) { return kAlgorithms[static_cast<std::size_t>(kind)]; }
constexpr std::size_t indexOf(DigestKind kind) { return static_cast<std::size_t>(kind); }

// The kind a name stands for, in any of its spellings and any ASCII case.
std::optional<DigestKind> algorithmNamed(std::string_view name);

// The one kind whose text has `digits` hex digits. 32 digits are MD5 unless
// `preferMd2`, since MD2 and MD5 share that length.
std::optional<DigestKind> algorithmOfLength(std::size_t digits, bool preferMd2 = false);

} // namespace jiaoyan
