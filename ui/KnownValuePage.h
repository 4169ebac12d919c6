#pragma once
#include "DigestSlot.h"
#include "KnownValueRun.h"
#include "PageContext.h"

#include <memory>
#include <string>
#include <vector>

namespace jiaoyan::ui {

// The known-value page: a dropped file's report replaces the box's text and its
// digests are kept; verify compares the chosen digest with the value typed in.
class KnownValuePage {
public:
    KnownValuePage(PageContext& context, FileDigests& check) : m_context(context), m_check(check) {}

    void take(std::vector<std::string> paths);
    void verify();
    void reset();
    // The value's text changed: the algorithm may follow it.
    void followValue();

    DigestSlot& slot() { return m_check; }

private:
    Handler file(std::vector<std::string> paths);
    Handler knownValue();
    std::string fileName() const;
    // The check of the dropped file on a task's thread: the digests beyond the six it
    // calls for read from the file, the verdict and its note; none when a read was cancelled.
    std::shared_ptr<Task<std::optional<KnownValueCheck>>> checkTask(KnownValueQuestion question) const;

    PageContext& m_context;
    DigestSlot m_check;
};

} // namespace jiaoyan::ui
