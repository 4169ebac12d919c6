#pragma once
// The public keys GnuPG's keybox daemon keeps in a home (public-keys.d/pubring.db,
// an SQLite database), read without the daemon and without writing anything.
#include <string>

namespace jiaoyan {

// Every OpenPGP keyblock of the store in `gnupgHome`, one after another, appended to
// `keys`. No store is no keys; false with `error` when the store cannot be read.
bool readKeyboxdKeys(const std::string& gnupgHome, std::string& keys, std::string& error);

} // namespace jiaoyan
