#pragma once
#include "PageContext.h"

#include <string>
#include <vector>

namespace jiaoyan::ui {

// The single-file page: the reports of the dropped files, or of the files under a
// dropped folder, replace the result box's text. It keeps no digests.
class SingleFilePage {
public:
    explicit SingleFilePage(PageContext& context) : m_context(context) {}

    void show(std::vector<std::string> paths);
    // A click on the outer tabs empties the box.
    void clearOnOuterTabClick();

private:
    Handler reports(std::vector<std::string> paths);

    PageContext& m_context;
};

} // namespace jiaoyan::ui
