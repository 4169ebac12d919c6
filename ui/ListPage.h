#pragma once
#include "PageContext.h"

#include <string>
#include <vector>

namespace jiaoyan::ui {

// The checksum-list page: every file each dropped list names, checked under one
// progress window; a line for each, then the counts, then the verdict.
class ListPage {
public:
    explicit ListPage(PageContext& context) : m_context(context) {}

    void take(std::vector<std::string> paths);
    void verify();
    void reset();

private:
    Handler check(std::vector<std::string> lists);

    PageContext& m_context;
    std::vector<std::string> m_lists; // the checksum lists last dropped
};

} // namespace jiaoyan::ui
