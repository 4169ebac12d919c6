#pragma once
#include "Algorithms.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jiaoyan {

// The digests of one file: six texts in the order MD2, MD5, SHA1, SHA256, SHA512, CRC32.
using FileDigests = std::vector<std::string>;


// Which digests a job computes: one bit a kind.
class DigestSet {
public:
    constexpr DigestSet() = default;
    constexpr DigestSet(std::initializer_list<DigestKind> kinds) {
        for (DigestKind k : kinds)
            m_bits |= bit(k);
    }
    // The window's six: MD2, MD5, SHA1, SHA256, SHA512, CRC32.
    static constexpr DigestSet windowSix() { return DigestSet(0x3F); }
    // The five a report shows.
    static constexpr DigestSet report() { return DigestSet(0x3E); }

    constexpr bool has(DigestKind k) const { return m_bits & bit(k); }
    constexpr bool empty() const { return m_bits == 0; }
    constexpr DigestSet without(DigestKind k) const { return DigestSet(m_bits & ~bit(k)); }
    constexpr DigestSet with(DigestKind k) const { return DigestSet(m_bits | bit(k)); }
    constexpr DigestSet with(DigestSet other) const { return DigestSet(m_bits | other.m_bits); }
    // Those beyond the window's six.
    constexpr DigestSet beyondWindow() const { return DigestSet(m_bits & ~windowSix().m_bits); }
    constexpr bool operator==(const DigestSet&) const = default;

private:
    constexpr explicit DigestSet(std::uint16_t bits) : m_bits(bits) {}
    static constexpr std::uint16_t bit(DigestKind k) { return std::uint16_t(1u << static_cast<unsigned>(k)); }
    std::uint16_t m_bits = 0;
    static_assert(kAlgorithmCount <= 16);
};

} // namespace jiaoyan
