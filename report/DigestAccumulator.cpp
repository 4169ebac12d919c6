/*
 * Accumulates one digest: CRC32 is computed locally, and any other kind through its provider's
 * hash object. Once a provider call fails, later data is ignored and text() gives an empty string.
 */
#include "DigestAccumulator.h"

#include "Hex.h"

namespace jiaoyan {
DigestAccumulator::DigestAccumulator(DigestKind kind) : m_kind(kind) {
    if (kind == DigestKind::Crc32)
        return;
    const Algorithm& a = algorithmOf(kind);
    m_provider.emplace(a.providerType);
    m_hash.emplace(m_provider->handle(), a.providerAlgorithm);
    m_failed = !*m_hash;
}

void DigestAccumulator::add(ByteView data) {
    if (m_kind == DigestKind::Crc32)
        m_crc.add(data);
    else if (!m_failed)
        m_failed = !m_hash->add(data);
}

std::string DigestAccumulator::text() const {
    if (m_kind == DigestKind::Crc32)
        return m_crc.text();
    if (m_failed)
        return {};
    // An empty value from the provider also yields "".
    Bytes value = m_hash->value();
    return value.empty() ? std::string() : bytesToHex(value);
}

} // namespace jiaoyan
