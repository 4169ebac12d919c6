#pragma once
#include "PageContext.h"

#include <string>
#include <vector>

namespace jiaoyan::ui {

// The single-file page: the reports of the dropped files, or of the files under a
// dropped folder, replace the result box's text. Beside them it keeps what a
// checksum list needs of each, so that the digests made can be saved as a list,
// and signed, without reading a file again.
class SingleFilePage {
public:
    explicit SingleFilePage(PageContext& context) : m_context(context) {}

    void show(std::vector<std::string> paths);
    // A click on the outer tabs empties the box.
    void clearOnOuterTabClick();
    // Saves the reports the box shows as a checksum list, named in a save dialog;
    // with `sign`, signed with the user's OpenPGP key as well.
    void saveList(bool sign);

private:
    Handler reports(std::vector<std::string> paths);
    Handler savedList(bool sign);

    PageContext& m_context;
};

} // namespace jiaoyan::ui
