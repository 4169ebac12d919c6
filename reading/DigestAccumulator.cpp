/*
 * Wraps one running digest behind a single add and text pair. The constructor decides which engine
 * exists, and add and text check the engines in the same order: xxHash first, then the shorter
 * BLAKE2b, then CRC-32, then the provider hash.
 */
#include "DigestAccumulator.h"

#include "Hex.h"

namespace jiaoyan {
DigestAccumulator::DigestAccumulator(DigestKind kind, std::size_t blake2bBytes) : m_kind(kind) {
    const Algorithm& a = algorithmOf(kind);
    // Only a BLAKE2b shorter or longer than the longest length uses the own Blake2b class. The
    // longest length falls through to the table's row like any other kind.
    if (kind == DigestKind::Blake2b && blake2bBytes != Blake2b::kLongestBytes) {
        m_blake2b.emplace(blake2bBytes);
        return;
    }
    if (a.maker == DigestMaker::Crc32)
        return;
    if (a.maker == DigestMaker::XxHash) {
        m_xxHash.emplace(kind);
        return;
    }
    m_provider.emplace(a.providerType);
    m_hash.emplace(m_provider->handle(), a.providerAlgorithm);
    // A hash that could not be created marks the accumulator failed. After that, add skips it and
    // text returns empty.
    m_failed = !*m_hash;
}

void DigestAccumulator::add(ByteView data) {
    if (m_xxHash)
        m_xxHash->add(data);
    else if (m_blake2b)
        m_blake2b->add(data);
    else if (m_kind == DigestKind::Crc32)
        m_crc.add(data);
    else if (!m_failed)
        m_failed = !m_hash->add(data);
}

std::string DigestAccumulator::text() const {
    if (m_xxHash)
        return m_xxHash->text();
    if (m_blake2b)
        return m_blake2b->text();
    if (m_kind == DigestKind::Crc32)
        return m_crc.text();
    if (m_failed)
        return {};
    Bytes value = m_hash->value();
    return value.empty() ? std::string() : bytesToHex(value);
}

} // namespace jiaoyan
