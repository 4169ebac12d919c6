/*
 * Describes the window's controls as one fixed table. Each row gives a control's number, name,
 * kind, parent, tab page, geometry and text. Parents are named by the same name constants, so a
 * row finds its parent by name. kDropAreas ties each drop object to its frame and screen-reader
 * texts. kTabPages titles each tab control's pages by position.
 */
#pragma once
// The window's controls in the layout's own order: earlier rows lie on top of
// later ones with the same parent, and the keyboard ring runs in descending order.
// The first 26 are the tool's original window; the rows after them add the page
// that checks checksum lists.
#include <array>

namespace jiaoyan::ui {

// The kinds a row can be; a row's kind decides what it is built as.
enum class ControlKind {
    ResultBox,
    Button,
    InputBox,
    AlgorithmList,
    TransparentLabel,
    Frame,
    PictureBox,
    DropObject,
    TabControl
};

// number matches the row's position, from 1 to 32; left, top, width and height place the control
// within its parent.
struct ControlSpec {
    int number;
    const char* name;
    ControlKind kind;
    const char* parent; // nullptr: the window
    int page;           // page of a tab-control parent, from 1; 0 otherwise
    int left, top, width, height;
    const char* text;
};

// These names are used both as rows and as parent fields or keys in the tables below. A parent
// field must equal one of them exactly.
inline constexpr const char* kResultBox = "编辑框_返回结果";
inline constexpr const char* kCheckVerifyButton = "按钮_文件信息比对_校验";
inline constexpr const char* kCheckResetButton = "按钮_文件信息比对_重置";
inline constexpr const char* kKnownValueInput = "编辑框_文件信息比对_输入的信息";
inline constexpr const char* kAlgorithmList = "组合框_文件信息比对_已知的文件信息";
inline constexpr const char* kCheckFrame = "单个文件_文件信息比对_拖放对象";
inline constexpr const char* kCheckDrop = "拖放对象_文件信息比对_拖入文件";
inline constexpr const char* kCompareVerifyButton = "按钮_校验文件_拖入比对_校验";
inline constexpr const char* kCompareResetButton = "按钮_校验文_拖入校验_重置";
inline constexpr const char* kFile2Frame = "单个文件_文件比对_文件接收2";
inline constexpr const char* kFile2Drop = "拖放对象_文件比对_文件2";
inline constexpr const char* kFile1Frame = "单个文件_文件比对_文件接收1";
inline constexpr const char* kFile1Drop = "拖放对象_文件比对_文件1";
inline constexpr const char* kInnerTabs = "选择夹2";
inline constexpr const char* kSingleDrop = "拖放对象_单个文件";
inline constexpr const char* kSingleFrame = "单个文件_文件拖放接收";
inline constexpr const char* kOuterTabs = "选择夹1";
inline constexpr const char* kListFrame = "单个文件_校验清单_清单接收";
inline constexpr const char* kListDrop = "拖放对象_校验清单";
inline constexpr const char* kListVerifyButton = "按钮_校验清单_校验";
inline constexpr const char* kListResetButton = "按钮_校验清单_重置";

using K = ControlKind;
// The size 32 must equal the number of rows given. A parent's row can come after its children:
// kInnerTabs, at row 21, holds rows 2 to 20, and kOuterTabs comes at 26. Rows under kInnerTabs use
// pages 1 and 2, and rows under kOuterTabs use 1 to 3, matching kTabPages. Drop objects have zero
// geometry; they only bind to their frame.
inline constexpr std::array<ControlSpec, 32> kControls{{
    {1, kResultBox, K::ResultBox, nullptr, 0, 248, 24, 304, 243, ""},
    {2, kCheckVerifyButton, K::Button, kInnerTabs, 2, 9, 205, 80, 32, "校验"},
    {3, kCheckResetButton, K::Button, kInnerTabs, 2, 160, 205, 80, 32, "重置"},
    {4, kKnownValueInput, K::InputBox, kInnerTabs, 2, 8, 152, 216, 20, ""},
    {5, kAlgorithmList, K::AlgorithmList, kInnerTabs, 2, 128, 120, 100, 20, ""},
    {6, "透明标签5", K::TransparentLabel, kInnerTabs, 2, 8, 120, 152, 24, "输入文件已知的信息："},
    {7, kCheckFrame, K::Frame, kInnerTabs, 2, 8, 32, 232, 80, ""},
    {8, "透明标签3", K::TransparentLabel, kCheckFrame, 0, 72, 13, 112, 56, "拖入文件到此处"},
    {9, "图片框3", K::PictureBox, kCheckFrame, 0, 24, 19, 40, 40, ""},
    {10, kCheckDrop, K::DropObject, kCheckFrame, 0, 0, 0, 0, 0, ""},
    {11, kCompareVerifyButton, K::Button, kInnerTabs, 1, 9, 205, 80, 32, "校验"},
    {12, kCompareResetButton, K::Button, kInnerTabs, 1, 160, 205, 80, 32, "重置"},
    {13, kFile2Frame, K::Frame, kInnerTabs, 1, 8, 120, 232, 80, ""},
    {14, "透明标签2", K::TransparentLabel, kFile2Frame, 0, 72, 13, 104, 56, "拖入文件2到此处"},
    {15, "图片框2", K::PictureBox, kFile2Frame, 0, 24, 19, 40, 40, ""},
    {16, kFile2Drop, K::DropObject, kFile2Frame, 0, 0, 0, 0, 0, ""},
    {17, kFile1Frame, K::Frame, kInnerTabs, 1, 8, 32, 232, 80, ""},
    {18, "透明标签4", K::TransparentLabel, kFile1Frame, 0, 72, 13, 112, 56, "拖入文件1到此处"},
    {19, "图片框4", K::PictureBox, kFile1Frame, 0, 24, 19, 40, 40, ""},
    {20, kFile1Drop, K::DropObject, kFile1Frame, 0, 0, 0, 0, 0, ""},
    {21, kInnerTabs, K::TabControl, kOuterTabs, 2, 0, 24, 248, 240, ""},
    {22, "透明标签1", K::TransparentLabel, kSingleFrame, 0, 72, 80, 144, 56, "拖入文件此处到自动获取"},
    {23, "图片框1", K::PictureBox, kSingleFrame, 0, 24, 88, 40, 40, ""},
    {24, kSingleDrop, K::DropObject, kSingleFrame, 0, 0, 0, 0, 0, ""},
    {25, kSingleFrame, K::Frame, kOuterTabs, 1, 8, 32, 232, 216, ""},
    {26, kOuterTabs, K::TabControl, nullptr, 0, 0, 8, 248, 264, ""},
    {27, kListFrame, K::Frame, kOuterTabs, 3, 8, 32, 232, 192, ""},
    {28, "透明标签6", K::TransparentLabel, kListFrame, 0, 72, 68, 144, 56, "拖入校验清单到此处"},
    {29, "图片框5", K::PictureBox, kListFrame, 0, 24, 76, 40, 40, ""},
    {30, kListDrop, K::DropObject, kListFrame, 0, 0, 0, 0, 0, ""},
    {31, kListVerifyButton, K::Button, kOuterTabs, 3, 9, 229, 80, 32, "校验"},
    {32, kListResetButton, K::Button, kOuterTabs, 3, 160, 229, 80, 32, "重置"},
}};

// The four drop areas: the drop object, the frame it is bound to, and what a screen
// reader says of the frame.
struct DropArea {
    // Name of a DropObject row in kControls.
    const char* dropObject;
    // The Frame row that is that drop object's parent in kControls.
    const char* frame;
    // Short name the frame gets for screen readers.
    const char* accessibleName;
    // Longer text read after the name, telling how to give the area its files.
    const char* accessibleDescription;
};
// Holds five entries: the single-file, file 1, file 2, check and list areas.
inline constexpr std::array<DropArea, 5> kDropAreas{{
    {kSingleDrop, kSingleFrame, "取文件信息的文件拖放区",
     "拖入一个或多个文件，显示文件信息；双击此处或按 Ctrl+O 选择文件，按 Ctrl+V 粘贴复制的文件"},
    {kFile1Drop, kFile1Frame, "文件1拖放区",
     "拖入要对比的文件1；双击此处或按 Ctrl+O 选择文件，按 Ctrl+V 粘贴复制的文件"},
    {kFile2Drop, kFile2Frame, "文件2拖放区",
     "拖入要对比的文件2；双击此处或按 Ctrl+O 选择文件，按 Ctrl+V 粘贴复制的文件"},
    {kCheckDrop, kCheckFrame, "待校验文件拖放区",
     "拖入要与已知信息比对的文件；双击此处或按 Ctrl+O 选择文件，按 Ctrl+V 粘贴复制的文件"},
    {kListDrop, kListFrame, "校验清单拖放区",
     "拖入一个或多个校验清单（如 SHA256SUMS），校验其中列出的文件；双击此处或按 Ctrl+O 选择清单"},
}};

// Page titles by position: index 0 is page 1 in ControlSpec::page.
struct TabPages {
    const char* tabControl;
    std::array<const char*, 3> pages; // null: no such page
};
// The inner tabs have two pages, so their third title is null.
inline constexpr std::array<TabPages, 2> kTabPages{{
    {kOuterTabs, {"取文件信息", "校验文件", "校验清单"}},
    {kInnerTabs, {"拖入文件对比校验", "输入文件信息比对校验", nullptr}},
}};

} // namespace jiaoyan::ui
