#pragma once
#include "Blake2b.h"
#include "Bytes.h"
#include "Crc32.h"
#include "FileDigests.h"
#include "ScopedHash.h"
#include "ScopedProvider.h"
#include "XxHash.h"

#include <optional>

namespace jiaoyan {

// One running digest of a kind, made as its row in the algorithm table says.
class DigestAccumulator {
public:
    // `blake2bBytes`: the length of a BLAKE2b digest, as b2sum -l gives it.
    explicit DigestAccumulator(DigestKind kind, std::size_t blake2bBytes = Blake2b::kLongestBytes);
    DigestKind kind() const { return m_kind; }
    void add(ByteView data);
    // The digest text; empty when a provider step failed.
    std::string text() const;

private:
    DigestKind m_kind;
    std::optional<crypto::ScopedProvider> m_provider;
    std::optional<crypto::ScopedHash> m_hash;
    Crc32 m_crc;
    std::optional<XxHash> m_xxHash;
    std::optional<Blake2b> m_blake2b;
    bool m_failed = false;
};

} // namespace jiaoyan
