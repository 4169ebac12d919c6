#pragma once
// One signature file of a list as it is judged: its bytes read, counted and taken apart
// into packets before any of them reach GnuPG, then its signatures.
#include "GnupgVerification.h"
#include "ListSignature.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace jiaoyan {

// A signature judged before GnuPG sees it, or one GnuPG could not judge.
Signature refusedSignature(Signature::Status status, const std::string& file, Phrase reason);

struct SignatureFile {
    // One signature of a detached signature file, and what its packet says of itself.
    struct Packet {
        std::string bytes;
        std::optional<int> type;
        bool expired = false; // its hashed expiry has passed
    };

    std::string path;
    bool clearsigned = false;      // the list itself
    std::vector<Packet> packets;   // of a detached signature file, each signature alone
    std::vector<Signature> judged; // refused before GnuPG, or what GnuPG found
    std::vector<Verified> verified;
    bool toVerify = false;
    std::size_t count = 0; // the signatures it holds

    // A detached signature file, read once, counted and taken apart. One that cannot be
    // read is one that cannot be checked, one that holds no signature or too many is a
    // bad one: either is judged so and not verified.
    static SignatureFile detached(const std::string& path);
    // The list itself, clearsigned with `count` signatures; too many are a bad one.
    static SignatureFile clearsignedList(const std::string& path, std::size_t count);

    bool holdsClass(int wanted) const;
    // Judged as a signature that cannot be checked, for `reason`, and not verified.
    void refuse(const Phrase& reason);
};

} // namespace jiaoyan
