#pragma once
// GPGME's handles, each released with the object that holds it.
#include <gpgme.h>

#include <utility>

namespace jiaoyan {

template <typename Handle, auto Release> class GpgmeHandle {
public:
    GpgmeHandle() = default;
    explicit GpgmeHandle(Handle handle) : m_handle(handle) {}
    ~GpgmeHandle() {
        if (m_handle)
            Release(m_handle);
    }
    GpgmeHandle(const GpgmeHandle&) = delete;
    GpgmeHandle& operator=(const GpgmeHandle&) = delete;

    Handle get() const { return m_handle; }
    // Where GPGME writes the handle it makes.
    Handle* out() { return &m_handle; }
    // The handle, no longer released here.
    Handle release() { return std::exchange(m_handle, nullptr); }

private:
    Handle m_handle = nullptr;
};

using GpgmeContext = GpgmeHandle<gpgme_ctx_t, gpgme_release>;
using GpgmeData = GpgmeHandle<gpgme_data_t, gpgme_data_release>;
using GpgmeKey = GpgmeHandle<gpgme_key_t, gpgme_key_unref>;

// Sets GPGME up once a run, before its first context is made.
void initialiseGpgme();

} // namespace jiaoyan
