#pragma once
#include "DigestSlot.h"
#include "PageContext.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace jiaoyan::ui {

// The known-value page: a dropped file's report replaces the box's text and its
// digests are kept; verify compares the chosen digest with the value typed in.
class KnownValuePage {
public:
    KnownValuePage(PageContext& context, DigestList& check) : m_context(context), m_check(check) {}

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
    // The further digests of the file, in one read on a task's thread; the outcome
    // is there once the task has finished.
    std::pair<std::shared_ptr<DigestTask>, std::shared_ptr<DigestOutcome>> furtherDigestsTask(DigestSet further) const;

    PageContext& m_context;
    DigestSlot m_check;
};

} // namespace jiaoyan::ui
