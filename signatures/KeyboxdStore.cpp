#include "KeyboxdStore.h"

#include <sqlite3.h>

#include <sys/stat.h>

namespace jiaoyan {
namespace {

constexpr int kOpenPgpKey = 1; // the store's type of an OpenPGP keyblock (2 is an X.509 certificate)

struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close(db); }
};

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

Phrase readKeyboxdKeys(const std::string& gnupgHome, std::string& keys) {
    const std::string path = gnupgHome + "/public-keys.d/pubring.db";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    Database d;
    Statement s;
    int rc = sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(d.db, 5000); // the daemon may be writing a key just then
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(d.db, "SELECT keyblob FROM pubkey WHERE type = ?1", -1, &s.stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(s.stmt, 1, kOpenPgpKey);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_ROW) {
            const void* blob = sqlite3_column_blob(s.stmt, 0);
            const int size = sqlite3_column_bytes(s.stmt, 0);
            if (blob && size > 0)
                keys.append(static_cast<const char*>(blob), static_cast<std::size_t>(size));
        }
    }
    if (rc == SQLITE_DONE)
        return {};
    // SQLite's own words, never translated, after the path.
    return Phrase::verbatim(path + ": " + (d.db ? sqlite3_errmsg(d.db) : sqlite3_errstr(rc)));
}

} // namespace jiaoyan
