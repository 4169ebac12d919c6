#pragma once
// The public keys GnuPG's keybox daemon keeps in a home (public-keys.d/pubring.db,
// an SQLite database), read without the daemon and without writing anything.
#include "Phrase.h"

#include <string>

namespace jiaoyan {

// Every OpenPGP keyblock of the store in `gnupgHome`, one after another, appended to
// `keys`. No store is no keys. Empty when read, else why the store cannot be read.
Phrase readKeyboxdKeys(const std::string& gnupgHome, std::string& keys);

} // namespace jiaoyan
