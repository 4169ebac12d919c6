#pragma once
// The xxHash family (XXH64, XXH3 64-bit, XXH128), fed in pieces; its text is the
// canonical big-endian value in lower-case hex, as xxhsum writes it.
#include "Algorithms.h"
#include "Bytes.h"

#include <memory>

namespace jiaoyan {

class XxHash {
public:
    explicit XxHash(DigestKind kind); // one of DigestMaker::XxHash's kinds
    ~XxHash();
    XxHash(const XxHash&) = delete;
    XxHash& operator=(const XxHash&) = delete;

    void add(ByteView data);
    // Empty when the state could not be made.
    std::string text() const;

private:
    struct State;
    DigestKind m_kind;
    std::unique_ptr<State> m_state;
};

} // namespace jiaoyan
