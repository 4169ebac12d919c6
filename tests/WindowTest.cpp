/*
 * Drives a real MainWindow through Qt's test tools and compares it with the control table
 * kControls: each row's kind, name, geometry, parent, page and text, the stacking of sibling rows,
 * and the window's size, flags and icon. Keyboard tests press keys on focused widgets to check
 * that Enter clicks no button, Escape closes, the result box rejects edits but copies, the
 * algorithm list cannot be typed into and Tab cycles within each page. ResultBox tests shrink the
 * slice size so long texts are filled slice by slice through the event loop, and check that later
 * set or append calls keep their order. The drop-area picture is decoded and sampled pixel by
 * pixel.
 */
#include "AlgorithmList.h"
#include "ControlLayout.h"
#include "DropFrame.h"
#include "DropObject.h"
#include "MainWindow.h"
#include "PictureBox.h"
#include "PngImage.h"
#include "Resources.h"
#include "ResultBox.h"
#include "TabControl.h"
#include "TransparentLabel.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace jiaoyan::ui;

namespace {

// Maps a table kind to the widget class that must back it; DropObject rows are checked through
// dropObject instead and never reach here, so that kind gives false.
bool isKind(QWidget* w, ControlKind kind) {
    switch (kind) {
    case ControlKind::ResultBox: return qobject_cast<ResultBox*>(w);
    case ControlKind::Button: return qobject_cast<QPushButton*>(w);
    case ControlKind::InputBox: return qobject_cast<QLineEdit*>(w);
    case ControlKind::AlgorithmList: return qobject_cast<AlgorithmList*>(w);
    case ControlKind::TransparentLabel: return qobject_cast<TransparentLabel*>(w);
    case ControlKind::Frame: return qobject_cast<DropFrame*>(w);
    case ControlKind::PictureBox: return qobject_cast<PictureBox*>(w);
    case ControlKind::TabControl: return qobject_cast<TabControl*>(w);
    case ControlKind::DropObject: return false;
    }
    return false;
}

// Any other kind of widget gives an empty string.
QString textOf(QWidget* w) {
    if (auto* b = qobject_cast<QPushButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<TransparentLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* r = qobject_cast<ResultBox*>(w))
        return r->toPlainText();
    return {};
}

TEST(MainWindow, EveryControlAsTheTableSays) {
    MainWindow window;
    for (const ControlSpec& row : kControls) {
        SCOPED_TRACE(row.number);
        // Drop objects are looked up apart from the widgets and must have no window and not accept
        // files.
        if (row.kind == ControlKind::DropObject) {
            ASSERT_NE(window.dropObject(row.name), nullptr);
            EXPECT_EQ(window.dropObject(row.name)->objectName(), QString::fromUtf8(row.name));
            EXPECT_EQ(window.dropObject(row.name)->window(), nullptr);
            EXPECT_FALSE(window.dropObject(row.name)->acceptFiles);
            continue;
        }
        QWidget* w = window.control(row.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::fromUtf8(row.name));
        EXPECT_TRUE(isKind(w, row.kind));
        EXPECT_EQ(w->geometry(), QRect(row.left, row.top, row.width, row.height));
        QWidget* parent = &window;
        if (row.parent) {
            // A row's parent is named in the table; for a tab control the widget really sits on a
            // page, numbered from 1 in the table, so page 1 is page(0).
            parent = window.control(row.parent);
            if (auto* tabs = qobject_cast<TabControl*>(parent))
                parent = tabs->page(row.page - 1);
        }
        EXPECT_EQ(w->parentWidget(), parent);
        // A page widget covers its tab control, so places on it are relative to the tab control's corner.
        if (row.page) {
            EXPECT_EQ(parent->geometry(), QRect(QPoint(0, 0), parent->parentWidget()->size()));
        }
        EXPECT_EQ(textOf(w), QString::fromUtf8(row.text));
    }
    // The tab titles, and both tab controls opening on their first page.
    EXPECT_EQ(window.outerTabs()->tabBar()->tabText(0), "取文件信息");
    EXPECT_EQ(window.outerTabs()->tabBar()->tabText(1), "校验文件");
    EXPECT_EQ(window.innerTabs()->tabBar()->tabText(0), "拖入文件对比校验");
    EXPECT_EQ(window.innerTabs()->tabBar()->tabText(1), "输入文件信息比对校验");
    EXPECT_EQ(window.outerTabs()->currentIndex(), 0);
    EXPECT_EQ(window.innerTabs()->currentIndex(), 0);
}

// For each pair of siblings, the lower-numbered row must come later in its parent's children list,
// the order in which Qt paints siblings, later ones on top.
TEST(MainWindow, EarlierRowsLieOnTopOfLaterSiblings) {
    MainWindow window;
    for (const ControlSpec& upper : kControls)
        for (const ControlSpec& lower : kControls) {
            QWidget* a = window.control(upper.name);
            QWidget* b = window.control(lower.name);
            // Each pair is taken once, by number; drop-object rows, missing widgets and widgets
            // under different parents are skipped.
            if (upper.number >= lower.number || !a || !b || a->parentWidget() != b->parentWidget())
                continue;
            const QObjectList& siblings = a->parentWidget()->children();
            EXPECT_GT(siblings.indexOf(a), siblings.indexOf(b)) << upper.number << " over " << lower.number;
        }
}

TEST(MainWindow, WindowSettings) {
    MainWindow window;
    // The first nine characters: the six-character name and three spaces.
    EXPECT_EQ(window.windowTitle().left(9), "文件校验工具   ");
    EXPECT_TRUE(window.windowTitle().endsWith("   By: Vek"));
    // Equal minimum and maximum sizes fix the window at 564 by 276.
    EXPECT_EQ(window.minimumSize(), QSize(564, 276));
    EXPECT_EQ(window.maximumSize(), QSize(564, 276));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    // None of the four buttons may be a default button, or Enter in the window would press it.
    for (const char* name :
         {kCheckVerifyButton, kCheckResetButton, kCompareVerifyButton, kCompareResetButton}) {
        auto* b = static_cast<QPushButton*>(window.control(name));
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
}

// Enter presses no button, also the focused one; Space clicks it.
TEST(MainWindow, EnterPressesNoButton) {
    MainWindow window;
    window.show();
    // Showing the second outer page makes the compare page's verify button visible, so it can take
    // focus.
    window.outerTabs()->setCurrentIndex(1);
    auto* verify = static_cast<QPushButton*>(window.control(kCompareVerifyButton));
    QSignalSpy clicks(verify, &QPushButton::clicked);
    verify->setFocus();
    QTest::keyClick(verify, Qt::Key_Return);
    // Both the main Return key and the keypad's Enter are tried.
    QTest::keyClick(verify, Qt::Key_Enter);
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyClick(verify, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(MainWindow, ResultBoxIsReadOnlyButCopies) {
    MainWindow window;
    window.show();
    ResultBox* box = window.resultBox();
    // CRLFs are shown as single line feeds.
    window.setResultText("文件名：a\r\n第二行\r\n");
    EXPECT_EQ(box->toPlainText(), "文件名：a\n第二行\n");
    box->setFocus();
    QTest::keyClicks(box, "typed");
    // Something to paste, so a paste that went through would show in the text.
    QGuiApplication::clipboard()->setText("pasted");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->toPlainText(), "文件名：a\n第二行\n");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "文件名：a\n第二行\n");

    window.appendResultText("more");
    EXPECT_EQ(box->toPlainText(), "文件名：a\n第二行\nmore");
    // The cursor ends after the appended text: a document's character count includes one final
    // paragraph separator, hence the minus one.
    EXPECT_EQ(box->textCursor().position(), box->document()->characterCount() - 1);
    // Filling the box leaves nothing to undo.
    EXPECT_FALSE(box->document()->isUndoAvailable());
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    window.setResultText({});
    EXPECT_EQ(box->toPlainText(), "");
}

// A text much longer than a slice: report-like lines, Chinese and a line longer than
// a slice, so that a slice cut anywhere but after a CRLF would split a character or a
// line break.
QByteArray longText(int lines) {
    // Each entry is a name line, an MD5 line of 32 letters cycling from a to f (entry 7 gives 32
    // b's) and an empty line: three CRLFs per entry. The 3000-byte line outruns a 1024-byte slice,
    // and the last line has no CRLF.
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "文件名：第" + QByteArray::number(i) + "个\r\n32位MD5：" + QByteArray(32, 'a' + i % 6) + "\r\n\r\n";
    text += QByteArray(3000, 'x') + "\r\n末行";
    return text;
}

// Copies the whole box as a user does (Ctrl+A, Ctrl+C) and returns the clipboard's text.
QString copiedWhole(ResultBox* box) {
    // Set first, so a copy that failed leaves this text rather than an earlier test's clipboard.
    QGuiApplication::clipboard()->setText("placeholder");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

// Sets the static slice size for one test and sets 256 KiB back on leaving scope, even when a
// fatal assertion returns early.
class SliceSize {
public:
    explicit SliceSize(qsizetype bytes) { ResultBox::setSliceBytes(bytes); }
    ~SliceSize() { ResultBox::setSliceBytes(256 * 1024); }
};

// A long text goes in a slice at a time: the call returns with its beginning shown and
// the event loop fills in the rest. The box holds far fewer blocks than lines, and
// gives out (plain text, copy) exactly one line feed per line all the same.
TEST(ResultBox, LongTextGoesInSliceBySlice) {
    SliceSize slices(1024);
    struct Case {
        const char* what;
        QByteArray text;
        bool sliced;
    };
    const Case cases[] = {
        {"report-like lines", longText(400), true},
        {"a lone LF kept, no CRLF at the end", longText(100) + "a\nb\r\n\r\nd", true},
        {"shorter than a slice: at once", "文件名：a\r\n第二行\r\n", false},
        {"one line longer than a slice", QByteArray(5000, 'y') + "\r\n", false},
        {"empty", "", false},
    };
    MainWindow window;
    window.show();
    ResultBox* box = window.resultBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What the box must end up showing, as the box itself converts the text.
        const QString expected = ResultBox::forDisplay(QString::fromUtf8(c.text));
        // Made before the call, so a filled signal sent during it is counted.
        QSignalSpy filled(box, &ResultBox::filled);
        window.setResultText(c.text);
        // Right after the call: filling only when sliced, cursor at the start, scrolled to the
        // top.
        EXPECT_EQ(box->isFilling(), c.sliced);
        EXPECT_EQ(box->textCursor().position(), 0);
        EXPECT_EQ(box->verticalScrollBar()->value(), 0);
        if (c.sliced) {
            EXPECT_TRUE(filled.isEmpty());
            // Only a beginning of the text is in so far.
            EXPECT_LT(box->toPlainText().size(), expected.size());
            EXPECT_TRUE(expected.startsWith(box->toPlainText()));
            // Runs the event loop until filled arrives, for up to 60 s.
            EXPECT_TRUE(filled.wait(60000));
        }
        // Exactly one filled per text, sent at once when it was not sliced.
        EXPECT_EQ(filled.count(), 1);
        EXPECT_FALSE(box->isFilling());
        EXPECT_EQ(box->toPlainText(), expected);
        if (!expected.isEmpty()) { // copying nothing leaves the clipboard as it was
            EXPECT_EQ(copiedWhole(box), expected);
        }
        // Many lines share a block: longText(400) has 3 × 400 + 1 = 1201 CRLFs, allowing at most
        // 1201 / 64 + 4 = 22 blocks.
        EXPECT_LE(box->document()->blockCount(), c.text.count("\r\n") / 64 + 4) << "a block per line costs memory";
        // In the empty case nothing was selected, and position and characterCount - 1 are both 0.
        EXPECT_EQ(box->textCursor().position(), box->document()->characterCount() - 1) << "Ctrl+A took all";
    }
}

// What changes the box while a text still goes in keeps the order of the changes: an
// appended text comes after the whole of it, a new text replaces it and nothing of the
// old one comes later.
TEST(ResultBox, ChangesWhileFilling) {
    SliceSize slices(1024);
    MainWindow window;
    window.show();
    ResultBox* box = window.resultBox();
    const QByteArray first = longText(200), second = longText(300).replace("文件名", "第二个");

    QSignalSpy filled(box, &ResultBox::filled);
    window.setResultText(first);
    // Appending while the first text is still going in finishes it at once: the fill is over and
    // filled has fired before the call returns, with the appended text after the whole of the
    // first.
    window.appendResultText("more\r\n");
    EXPECT_FALSE(box->isFilling());
    EXPECT_EQ(filled.count(), 1);
    EXPECT_EQ(box->toPlainText(), ResultBox::forDisplay(QString::fromUtf8(first + "more\r\n")));

    // A sliced text, then an empty one, replacing a fill that has just begun.
    for (const QByteArray& next : {second, QByteArray()}) {
        window.setResultText(first);
        window.setResultText(next);
        if (box->isFilling()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !box->isFilling(); }, 60000));
        }
        // Lets any slice of the old text still queued run, so a leftover would show in the
        // comparison.
        QCoreApplication::processEvents();
        EXPECT_EQ(box->toPlainText(), ResultBox::forDisplay(QString::fromUtf8(next)));
    }
}

TEST(MainWindow, EscapeClosesFromAnyFocus) {
    for (const char* focus : {kKnownValueInput, kResultBox}) {
        MainWindow window;
        window.show();
        window.outerTabs()->setCurrentIndex(1);
        window.innerTabs()->setCurrentIndex(1);
        // Key events reach the focused widget only once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
        window.control(focus)->setFocus();
        QTest::keyClick(window.control(focus), Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(window.isVisible()) << "Shift+Esc is not Esc";
        QTest::keyClick(window.control(focus), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << focus;
    }
}

// A non-editable combo box of six items with MD5 at index 1 selected at start; deleting or typing
// changes neither items nor selection, while Down moves to SHA1.
TEST(MainWindow, AlgorithmListCannotBeClearedOrTypedInto) {
    MainWindow window;
    window.show();
    AlgorithmList* list = window.algorithmList();
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->lineEdit(), nullptr);
    ASSERT_EQ(list->count(), 6);
    const char* items[] = {"MD2", "MD5", "SHA1", "SHA256", "SHA512", "CRC32"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list->itemText(i), items[i]);
    EXPECT_EQ(window.selectedAlgorithm(), 1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Backspace);
    QTest::keyClicks(list, "xyz");
    EXPECT_EQ(list->count(), 6);
    EXPECT_EQ(window.selectedAlgorithm(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(window.selectedAlgorithm(), 2);
}

// Presses Tab with mods on whatever has focus and records each new focus's object name; window
// itself is not read.
QStringList tabRing(MainWindow& window, Qt::KeyboardModifiers mods, int steps) {
    QStringList seen;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);
        seen << QApplication::focusWidget()->objectName();
    }
    Q_UNUSED(window);
    return seen;
}

TEST(MainWindow, TabRingsOfTheThreePages) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    window.resultBox()->setFocus();
    // On the first outer page the result box is the only stop, so Tab stays on it.
    EXPECT_EQ(tabRing(window, Qt::NoModifier, 2), QStringList({kResultBox, kResultBox}));

    window.outerTabs()->setCurrentIndex(1);
    window.resultBox()->setFocus();
    EXPECT_EQ(tabRing(window, Qt::NoModifier, 4),
              QStringList({kCompareResetButton, kCompareVerifyButton, kResultBox, kCompareResetButton}));
    EXPECT_EQ(tabRing(window, Qt::ShiftModifier, 3),
              QStringList({kResultBox, kCompareVerifyButton, kCompareResetButton}));

    window.innerTabs()->setCurrentIndex(1);
    // Turning the inner page moves focus to that page's verify button.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), kCheckVerifyButton) << "page change focuses 校验";
    window.resultBox()->setFocus();
    EXPECT_EQ(tabRing(window, Qt::NoModifier, 6),
              QStringList({kAlgorithmList, kKnownValueInput, kCheckResetButton, kCheckVerifyButton,
                           kResultBox, kAlgorithmList}));
    EXPECT_EQ(tabRing(window, Qt::ShiftModifier, 2), QStringList({kResultBox, kCheckVerifyButton}));
    window.innerTabs()->setCurrentIndex(0);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), kCompareVerifyButton);
}

// clicked fires for a left mouse click, even on the tab already shown, but not for the right
// button or a page change by keyboard.
TEST(MainWindow, OuterTabClickSignalsOnMouseOnly) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    TabControl* tabs = window.outerTabs();
    QSignalSpy clicks(tabs, &TabControl::clicked);
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(clicks.count(), 1) << "a click on the tab already shown";
    EXPECT_EQ(tabs->currentIndex(), 0);
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(clicks.count(), 1) << "right button";
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The second page shows the inner tabs and hides the single-file frame.
    EXPECT_TRUE(window.innerTabs()->isVisible());
    EXPECT_FALSE(window.control(kSingleFrame)->isVisible());

    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(window.control(kSingleFrame)->isVisible());
    EXPECT_EQ(clicks.count(), 2) << "a keyboard page change is no click";
}

TEST(MainWindow, DropAreaPictureDecodesThroughLibpng) {
    const std::string_view png = jiaoyan::resources::dropAreaPng;
    // The embedded bytes include an sRGB chunk.
    EXPECT_NE(png.find("sRGB"), std::string_view::npos);
    // Decoded to 200 by 200 ARGB32; sampled pixels on the square's edges, the arrow head and the
    // left edge are opaque grey 138, and the corners and one inner point are fully transparent.
    QImage picture = MainWindow::dropAreaPicture();
    ASSERT_EQ(picture.size(), QSize(200, 200));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
    const QRgb grey = qRgba(138, 138, 138, 255);
    EXPECT_EQ(picture.pixel(120, 182), grey) << "bottom edge of the square";
    EXPECT_EQ(picture.pixel(182, 120), grey) << "right edge of the square";
    EXPECT_EQ(picture.pixel(106, 118), grey) << "arrow head";
    EXPECT_EQ(picture.pixel(52, 150), grey) << "left edge";
    for (QPoint transparent :
         {QPoint(0, 0), QPoint(199, 0), QPoint(0, 199), QPoint(199, 199), QPoint(60, 62)})
        EXPECT_EQ(qAlpha(picture.pixel(transparent)), 0) << transparent.x() << "," << transparent.y();
    // Bytes that are not a PNG give a null image.
    EXPECT_TRUE(jiaoyan::ui::decodePng("not a png").isNull());
}

} // namespace
