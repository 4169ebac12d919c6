// The only file that includes the crypto libraries: OpenSSL EVP for MD5, SHA-1,
// SHA-256, SHA-512, BLAKE2b-512, SHA3-256, SHA3-512 and SM3, Nettle for MD2 (Debian's OpenSSL is built without it).
#include "CryptoProvider.h"

#include <nettle/md2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace jiaoyan::crypto {
namespace {

// Switches that tests flip. Each starts true, and each is atomic because hashing threads read them
// while a test sets them.
struct Availability {
    std::atomic<bool> rsaFull{true};
    std::atomic<bool> rsaAes{true};
    std::atomic<bool> verifyContext{true};
    // One slot for each algorithm, indexed by algorithmIndex.
    std::array<std::atomic<bool>, 9> algorithms{true, true, true, true, true, true, true, true, true};
};
Availability& availability() {
    static Availability a;
    return a;
}

// Maps each supported algorithm to 0..8, which indexes both the availability slots and the fetched
// digests. -1 means unsupported.
int algorithmIndex(std::uint32_t algorithm) {
    switch (algorithm) {
    case CALG_MD2: return 0;
    case CALG_MD5: return 1;
    case CALG_SHA1: return 2;
    case CALG_SHA_256: return 3;
    case CALG_SHA_512: return 4;
    case CALG_BLAKE2B_512: return 5;
    case CALG_SHA3_256: return 6;
    case CALG_SHA3_512: return 7;
    case CALG_SM3: return 8;
    default: return -1;
    }
}

// Indexes 3 and up (SHA-256 onward) belong to the RSA-and-AES provider. MD2, MD5 and SHA-1 belong
// to the full RSA provider.
std::uint32_t providerTypeOf(std::uint32_t algorithm) {
    return algorithmIndex(algorithm) >= 3 ? PROV_RSA_AES : PROV_RSA_FULL;
}

const EVP_MD* evpDigest(std::uint32_t algorithm) {
    // Fetched once: an implicit fetch on every init would cost more than hashing 4 KiB.
    static const std::array<EVP_MD*, 9> digests{
        nullptr, EVP_MD_fetch(nullptr, "MD5", nullptr), EVP_MD_fetch(nullptr, "SHA1", nullptr),
        EVP_MD_fetch(nullptr, "SHA256", nullptr), EVP_MD_fetch(nullptr, "SHA512", nullptr),
        EVP_MD_fetch(nullptr, "BLAKE2B-512", nullptr), EVP_MD_fetch(nullptr, "SHA3-256", nullptr),
        EVP_MD_fetch(nullptr, "SHA3-512", nullptr), EVP_MD_fetch(nullptr, "SM3", nullptr)};
    // Index 0 is MD2, which Nettle makes, so it has no EVP digest. A fetch that failed leaves a
    // null that createHash rejects.
    int index = algorithmIndex(algorithm);
    return index > 0 ? digests[static_cast<std::size_t>(index)] : nullptr;
}

struct Provider {
    std::uint32_t type;
};

// Providers hold nothing but their type: a handle points at one of these.
Provider rsaFullProvider{PROV_RSA_FULL};
Provider rsaAesProvider{PROV_RSA_AES};

// One hash behind a handle. It holds either an EVP context or an MD2 state, depending on the
// algorithm, plus the value once it is finished.
struct Hash {
    std::uint32_t algorithm = 0;
    EVP_MD_CTX* evp = nullptr;
    md2_ctx md2{};
    bool finished = false;
    // 64 bytes holds the longest digest here: SHA-512, BLAKE2b-512 and SHA3-512.
    std::array<std::uint8_t, 64> value{};
    std::uint32_t valueSize = 0;

    ~Hash() { EVP_MD_CTX_free(evp); }

    // The digest's length, known without finishing, so that a size query leaves the hash open.
    std::uint32_t size() const {
        return algorithm == CALG_MD2 ? MD2_DIGEST_SIZE
                                     : static_cast<std::uint32_t>(EVP_MD_get_size(evpDigest(algorithm)));
    }

    // Finishes only once and keeps the value. Later reads return the same bytes, and hashData
    // refuses further data.
    bool finish() {
        if (finished)
            return true;
        if (algorithm == CALG_MD2) {
            md2_digest(&md2, MD2_DIGEST_SIZE, value.data());
            valueSize = MD2_DIGEST_SIZE;
        } else {
            unsigned int n = 0;
            if (EVP_DigestFinal_ex(evp, value.data(), &n) != 1)
                return false;
            valueSize = n;
        }
        finished = true;
        return true;
    }
};

Hash* hashOf(HashHandle handle) { return reinterpret_cast<Hash*>(handle); }

// Destroyed hashes keep their digest context for the next hash made on the same
// thread: a small hash then costs no more than calling the library directly.
class HashCache {
public:
    // Hashes are handed back to the cache of whichever thread destroys them. Any still held are
    // deleted when that thread ends.
    ~HashCache() {
        for (Hash* h : m_free)
            delete h;
    }
    Hash* take() {
        // An empty cache makes a fresh hash. A failed allocation gives null, and createHash
        // reports it as false.
        if (m_free.empty())
            return new (std::nothrow) Hash;
        Hash* h = m_free.back();
        m_free.pop_back();
        return h;
    }
    void give(Hash* h) {
        // At most kKept hashes are kept per thread. Any more are deleted at once.
        if (m_free.size() >= kKept) {
            delete h;
            return;
        }
        // Clears the finished value and resets the EVP context, so that reuse starts clean while
        // keeping the context. The MD2 state is reset by md2_init in createHash.
        h->finished = false;
        h->valueSize = 0;
        if (h->evp)
            EVP_MD_CTX_reset(h->evp);
        m_free.push_back(h);
    }

private:
    static constexpr std::size_t kKept = 8;
    std::vector<Hash*> m_free;
};

HashCache& hashCache() {
    static thread_local HashCache cache;
    return cache;
}

} // namespace

// The container and provider names are not used. The handle points at one of the two static
// providers.
bool acquireContext(ProviderHandle* provider, const char*, const char*, std::uint32_t providerType,
                    std::uint32_t flags) {
    if (!provider)
        return false;
    *provider = 0;
    Availability& a = availability();
    // Checks run in this order: verify-context flag, availability of the type, then whether the
    // type is known. Each failure leaves the handle at 0.
    if ((flags & CRYPT_VERIFYCONTEXT) && !a.verifyContext)
        return false;
    if ((providerType == PROV_RSA_FULL && !a.rsaFull) || (providerType == PROV_RSA_AES && !a.rsaAes))
        return false;
    if (providerType != PROV_RSA_FULL && providerType != PROV_RSA_AES)
        return false;
    *provider =
        reinterpret_cast<ProviderHandle>(providerType == PROV_RSA_FULL ? &rsaFullProvider : &rsaAesProvider);
    return true;
}

bool createHash(ProviderHandle provider, std::uint32_t algorithm, std::uintptr_t key, std::uint32_t flags,
                HashHandle* hash) {
    if (!hash)
        return false;
    *hash = 0;
    int index = algorithmIndex(algorithm);
    auto* p = reinterpret_cast<Provider*>(provider);
    // Keys and flags must be zero. The algorithm must be supported and marked available.
    if (!p || key != 0 || flags != 0 || index < 0 ||
        !availability().algorithms[static_cast<std::size_t>(index)])
        return false;
    // The handle must be of the algorithm's own provider type. For example, SHA-256 (index 3)
    // needs a PROV_RSA_AES handle.
    if (providerTypeOf(algorithm) != p->type)
        return false;
    Hash* h = hashCache().take();
    if (!h)
        return false;
    h->algorithm = algorithm;
    if (algorithm == CALG_MD2) {
        md2_init(&h->md2);
    } else {
        const EVP_MD* md = evpDigest(algorithm);
        // A context kept from an earlier hash is reused. A new one is made only when none is kept.
        if (!h->evp)
            h->evp = EVP_MD_CTX_new();
        if (!md || !h->evp || EVP_DigestInit_ex(h->evp, md, nullptr) != 1) {
            // A failed init goes back to the cache instead of being deleted, so a context just
            // made stays for the next hash.
            hashCache().give(h);
            return false;
        }
    }
    *hash = reinterpret_cast<HashHandle>(h);
    return true;
}

bool hashData(HashHandle hash, const std::uint8_t* data, std::size_t length, std::uint32_t flags) {
    Hash* h = hashOf(hash);
    // Null data is allowed only when the length is zero. A finished hash takes no more data.
    if (!h || h->finished || flags != 0 || (!data && length))
        return false;
    // Zero bytes succeed without touching the state.
    if (length == 0)
        return true;
    if (h->algorithm == CALG_MD2) {
        md2_update(&h->md2, length, data);
        return true;
    }
    return EVP_DigestUpdate(h->evp, data, length) == 1;
}

bool getHashParam(HashHandle hash, std::uint32_t param, std::uint8_t* buffer, std::uint32_t* length,
                  std::uint32_t flags) {
    Hash* h = hashOf(hash);
    if (!h || !length || param != HP_HASHVAL || flags != 0)
        return false;
    // A null buffer asks for the length and leaves the hash unfinished.
    if (!buffer) {
        *length = h->size();
        return true;
    }
    // The buffer must fit the whole digest before the hash is finished. After that, *length is set
    // to the bytes written.
    if (*length < h->size() || !h->finish())
        return false;
    std::memcpy(buffer, h->value.data(), h->valueSize);
    *length = h->valueSize;
    return true;
}

void destroyHash(HashHandle hash) {
    if (Hash* h = hashOf(hash))
        hashCache().give(h);
}

// The providers are static, so there is nothing to free.
void releaseContext(ProviderHandle, std::uint32_t) {}

void setProviderTypeAvailable(std::uint32_t providerType, bool available) {
    if (providerType == PROV_RSA_FULL)
        availability().rsaFull = available;
    else if (providerType == PROV_RSA_AES)
        availability().rsaAes = available;
}

// Algorithms that are not supported are ignored.
void setAlgorithmAvailable(std::uint32_t algorithm, bool available) {
    int index = algorithmIndex(algorithm);
    if (index >= 0)
        availability().algorithms[static_cast<std::size_t>(index)] = available;
}

void setVerifyContextAvailable(bool available) { availability().verifyContext = available; }

void resetAvailability() {
    Availability& a = availability();
    a.rsaFull = a.rsaAes = a.verifyContext = true;
    for (auto& alg : a.algorithms)
        alg = true;
}

// Frees OpenSSL's state for this thread only. The thread's hash cache is freed separately when the
// thread ends.
void releaseThreadState() { OPENSSL_thread_stop(); }

} // namespace jiaoyan::crypto
