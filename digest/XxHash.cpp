/*
 * Wraps xxHash's streaming states. The constructor makes and resets the single state its kind
 * needs, add feeds data into it, and text reads the digest and converts it to canonical hex. Any
 * failure during construction drops the whole state, after which add does nothing and text returns
 * empty. Callers therefore find out about a failure only through the empty text.
 */
#include "XxHash.h"

#include "Hex.h"

#include <xxhash.h>
// XXH3's updates through the library's entry points that pick AVX-512, AVX2 or SSE2
// on the running processor; the plain ones use what the library was built for.
#include <xxh_x86dispatch.h>

#include <new>

namespace jiaoyan {

// Only one pointer is set for a kind: xxh64 for XXH64, xxh3 for XXH3 and XXH128. The other stays
// null.
struct XxHash::State {
    XXH64_state_t* xxh64 = nullptr;
    XXH3_state_t* xxh3 = nullptr;
    ~State() {
        XXH64_freeState(xxh64);
        XXH3_freeState(xxh3);
    }
};

// XXH64 is reset with seed 0. XXH3 and XXH128 share the XXH3 state type, reset for 64 or for 128
// bits.
XxHash::XxHash(DigestKind kind) : m_kind(kind), m_state(new (std::nothrow) State) {
    if (!m_state)
        return;
    bool ready = false;
    if (kind == DigestKind::Xxh64) {
        m_state->xxh64 = XXH64_createState();
        ready = m_state->xxh64 && XXH64_reset(m_state->xxh64, 0) == XXH_OK;
    } else {
        m_state->xxh3 = XXH3_createState();
        ready = m_state->xxh3 && (kind == DigestKind::Xxh3 ? XXH3_64bits_reset(m_state->xxh3)
                                                           : XXH3_128bits_reset(m_state->xxh3)) == XXH_OK;
    }
    if (!ready)
        m_state.reset();
}

XxHash::~XxHash() = default;

void XxHash::add(ByteView data) {
    if (!m_state || data.empty())
        return;
    // The update must match the reset chosen in the constructor, because the 64-bit and 128-bit
    // XXH3 resets share one state type.
    if (m_kind == DigestKind::Xxh64)
        XXH64_update(m_state->xxh64, data.data(), data.size());
    else if (m_kind == DigestKind::Xxh3)
        XXH3_64bits_update(m_state->xxh3, data.data(), data.size());
    else
        XXH3_128bits_update(m_state->xxh3, data.data(), data.size());
}

std::string XxHash::text() const {
    if (!m_state)
        return {};
    // Canonical forms are big-endian, so the text reads as xxhsum prints it: 16 bytes give 32
    // digits for XXH128, and 8 bytes give 16 digits otherwise.
    if (m_kind == DigestKind::Xxh128) {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state->xxh3));
        return bytesToHex({canonical.digest, sizeof canonical.digest});
    }
    XXH64_canonical_t canonical;
    XXH64_canonicalFromHash(&canonical, m_kind == DigestKind::Xxh64 ? XXH64_digest(m_state->xxh64)
                                                                    : XXH3_64bits_digest(m_state->xxh3));
    return bytesToHex({canonical.digest, sizeof canonical.digest});
}

} // namespace jiaoyan
