#pragma once
#include "DigestSlot.h"
#include "PageContext.h"

#include <string>
#include <vector>

namespace jiaoyan::ui {

// The two-file comparison page: each drop appends its file's report to the box and
// keeps its digests; verify compares the two files' digests.
class ComparisonPage {
public:
    ComparisonPage(PageContext& context, FileDigests& file1, FileDigests& file2)
        : m_context(context), m_file1(file1), m_file2(file2) {}

    // Two files dropped together on either area are file 1 and file 2, in order.
    void takeFile1(std::vector<std::string> paths);
    void takeFile2(std::vector<std::string> paths);
    void verify();
    void reset();

    bool holdsFile1() const { return !m_file1.list().empty(); }
    DigestSlot& file1() { return m_file1; }
    DigestSlot& file2() { return m_file2; }
    void cancelBackground();

private:
    Handler file(DigestSlot& slot, std::vector<std::string> paths, const char* heading);
    Handler comparison();

    PageContext& m_context;
    DigestSlot m_file1;
    DigestSlot m_file2;
};

} // namespace jiaoyan::ui
