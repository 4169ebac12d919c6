#pragma once
// A GnuPG home of a check's own, removed with it. Its gpg.conf keeps GnuPG from
// starting its agent: verifying needs none, and a key file holding a secret key would
// otherwise start one that must be stopped again (five processes). The secret part of
// such a key is then not imported; its public key is.
#include "Phrase.h"

#include <string>

namespace jiaoyan {

class TemporaryGnupgHome {
public:
    TemporaryGnupgHome();
    ~TemporaryGnupgHome();
    TemporaryGnupgHome(const TemporaryGnupgHome&) = delete;
    TemporaryGnupgHome& operator=(const TemporaryGnupgHome&) = delete;

    const std::string& path() const { return m_path; }
    // Why there is none; empty when there is one.
    const Phrase& error() const { return m_error; }

private:
    void writeOptions();

    std::string m_path;
    Phrase m_error;
};

} // namespace jiaoyan
