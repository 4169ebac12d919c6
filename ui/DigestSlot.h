#pragma once
#include "FileDigests.h"
#include "DigestTask.h"

#include <memory>

namespace jiaoyan::ui {

// One page slot's digests: the list the verify button compares, and the MD2 that
// is still being made in the background for it.
class DigestSlot {
public:
    explicit DigestSlot(FileDigests& list) : m_list(list) {}
    ~DigestSlot() { cancelBackground(); }

    FileDigests& list() { return m_list; }
    const FileDigests& list() const { return m_list; }

    // Takes a new drop's digests (MD2 to follow from `path`), or empties the slot
    // when the drop could not be read.
    void take(const FileReport& report, const std::string& path);
    void clear();

    // The file the digests were made from, and its version then.
    const std::string& path() const { return m_path; }
    const FileIdentity& identity() const { return m_identity; }

    bool md2Pending() const { return m_md2 != nullptr; }
    std::shared_ptr<Task<FileReport>> md2Task() const { return m_md2; }
    // Puts the MD2 into the list once it has finished.
    void collectMd2();

    void cancelBackground();

private:
    FileDigests& m_list;
    std::shared_ptr<Task<FileReport>> m_md2;
    std::string m_path;
    FileIdentity m_identity;
};

} // namespace jiaoyan::ui
