#include "Blake2b.h"

#include "Hex.h"

#include <blake2.h>

#include <new>

namespace jiaoyan {

struct Blake2b::State {
    blake2b_state state;
};

Blake2b::Blake2b(std::size_t bytes) : m_bytes(bytes), m_state(new (std::nothrow) State) {
    if (m_state && (bytes == 0 || bytes > kLongestBytes || blake2b_init(&m_state->state, bytes) != 0))
        m_state.reset();
}

Blake2b::~Blake2b() = default;

void Blake2b::add(ByteView data) {
    if (m_state && !data.empty())
        blake2b_update(&m_state->state, data.data(), data.size());
}

std::string Blake2b::text() const {
    if (!m_state)
        return {};
    // Finishing changes the state: a copy is finished, as text() may be asked again.
    State last = *m_state;
    std::uint8_t value[kLongestBytes];
    if (blake2b_final(&last.state, value, m_bytes) != 0)
        return {};
    return bytesToHex({value, m_bytes});
}

} // namespace jiaoyan
