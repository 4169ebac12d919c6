#pragma once
// BLAKE2b of any length from 1 to 64 bytes, as b2sum -l makes it (BLAKE2b-256 is its
// own digest, not a cut of BLAKE2b-512), fed in pieces; its text is lower-case hex.
#include "Bytes.h"

#include <cstddef>
#include <memory>
#include <string>

namespace jiaoyan {

class Blake2b {
public:
    static constexpr std::size_t kLongestBytes = 64;
    explicit Blake2b(std::size_t bytes);
    ~Blake2b();
    Blake2b(const Blake2b&) = delete;
    Blake2b& operator=(const Blake2b&) = delete;

    void add(ByteView data);
    // Empty when the state could not be made.
    std::string text() const;

private:
    struct State;
    std::size_t m_bytes;
    std::unique_ptr<State> m_state;
};

} // namespace jiaoyan
