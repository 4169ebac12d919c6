/*
 * Tests the path from a Qt drag to the filesDropped signal. A DropObject is bound to one window
 * and accepts a drag only when acceptFiles is set, the data is a text/uri-list of local file URLs,
 * and the drop can be a copy; it then emits the paths as raw bytes. Simulated drags built with
 * dragOnto and dropTargetAt check which of the main window's frames receives a drop, page by page.
 * The uri-list parser and the joiner that turns paths back into text are also tested on their own.
 */
#include "Application.h"
#include "ControlLayout.h"
#include "MainWindow.h"
#include "TabControl.h"
#include "TempDir.h"
#include "UiHelpers.h"
#include "UriList.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace jiaoyan;
using namespace jiaoyan::ui;

namespace {

// Registration binds a DropObject to the first window it is given. A second window is refused and
// its acceptDrops stays off, so one object never serves two targets.
TEST(DropObject, RegistersOneWindowOnce) {
    QWidget frame, other;
    DropObject drop("d");
    EXPECT_TRUE(drop.registerDropTarget(&frame));
    EXPECT_TRUE(frame.acceptDrops());
    EXPECT_FALSE(drop.registerDropTarget(&other));
    EXPECT_EQ(drop.window(), &frame);
    EXPECT_FALSE(other.acceptDrops());

    // A failed registration still records the window: the next call is refused too.
    DropObject failed("f");
    EXPECT_FALSE(failed.registerDropTarget(nullptr));
    EXPECT_FALSE(failed.registerDropTarget(&other));
    EXPECT_FALSE(other.acceptDrops());
}

// One row of the drag table. It holds a label for SCOPED_TRACE and a factory, so each row builds
// its own QMimeData. It also holds the modifiers held and the actions the source offers, whether
// enter and drop should both be accepted, and the exact byte paths filesDropped must carry.
struct DragCase {
    const char* what;
    std::function<std::unique_ptr<QMimeData>()> data;
    Qt::KeyboardModifiers mods;
    Qt::DropActions offered;
    bool accepted;
    // Paths are bytes rather than QString, so a name that is not valid UTF-8 comes back unchanged.
    QByteArrayList paths;
};

TEST(DropObject, AcceptsLocalFileListsOnlyAndOnlyCopies) {
    TempDir dir;
    // The names cover a space and non-ASCII characters, and a literal percent sign that must not
    // be read as an escape. One name holds CR LF followed by what looks like a second path, and it
    // must still stay one name.
    const std::string a = dir.write("a.bin", "a"), b = dir.write("b 空格.bin", "b"),
                      c = dir.write("c%.bin", "c"), crlf = dir.write("e\r\n/etc/hostname\r\n", "e");
    auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
    const QByteArrayList three{bytes(a), bytes(b), bytes(c)};
    // Files with a text/plain part beside them: the file list is taken and the text is ignored.
    auto withText = [&] {
        auto d = fileUrls({a});
        d->setText("some text");
        return d;
    };
    // Builds a factory that sets text/uri-list bytes directly, for lists with remote schemes,
    // other hosts, comments or non-UTF-8 escapes.
    auto rawList = [](const char* list) {
        return [list] {
            auto d = std::make_unique<QMimeData>();
            d->setData("text/uri-list", list);
            return d;
        };
    };
    // With every action on offer, only the modifiers decide; the move-only row checks that no copy
    // is forced when the source forbids one.
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // Rejection is all or nothing: one remote URL among local ones refuses the whole drag. Shift
    // and Ctrl+Shift are refused outright rather than turned into a copy.
    const DragCase cases[] = {
        {"one file", [&] { return fileUrls({a}); }, Qt::NoModifier, all, true, {bytes(a)}},
        {"three files in order",
         [&] {
             return fileUrls({a, b, c});
         },
         Qt::NoModifier, all, true, three},
        {"files with text beside", withText, Qt::NoModifier, all, true, {bytes(a)}},
        {"Ctrl alone copies", [&] { return fileUrls({a}); }, Qt::ControlModifier, all, true, {bytes(a)}},
        {"Ctrl and Shift: no effect",
         [&] { return fileUrls({a}); },
         Qt::ControlModifier | Qt::ShiftModifier,
         all,
         false,
         {}},
        {"Shift alone: never move", [&] { return fileUrls({a}); }, Qt::ShiftModifier, all, false, {}},
        {"source offers move only", [&] { return fileUrls({a}); }, Qt::NoModifier, Qt::MoveAction, false, {}},
        {"plain text",
         [] {
             auto d = std::make_unique<QMimeData>();
             d->setText("/etc/hostname");
             return d;
         },
         Qt::NoModifier,
         all,
         false,
         {}},
        {"HTML",
         [] {
             auto d = std::make_unique<QMimeData>();
             d->setHtml("<a href='file:///etc/hostname'>x</a>");
             return d;
         },
         Qt::NoModifier,
         all,
         false,
         {}},
        {"remote URL", rawList("https://example.org/file.iso\r\n"), Qt::NoModifier, all, false, {}},
        {"file on another host",
         rawList("file://elsewhere.invalid/etc/hostname\r\n"),
         Qt::NoModifier,
         all,
         false,
         {}},
        {"mix of local and remote",
         rawList("file:///etc/hostname\r\nhttps://example.org/x\r\n"),
         Qt::NoModifier,
         all,
         false,
         {}},
        {"name that is not UTF-8", rawList("# comment\r\nfile:///tmp/caf%E9%FF.bin\r\n"), Qt::NoModifier, all,
         true, {QByteArray("/tmp/caf\xE9\xFF.bin")}},
        {"localhost form", rawList("file://localhost/tmp/x.bin\n"), Qt::NoModifier, all, true, {"/tmp/x.bin"}},
        {"a name with CR LF is one path", [&] { return fileUrls({crlf}); }, Qt::NoModifier, all, true,
         {bytes(crlf)}},
        {"a name with CR LF among others",
         [&] {
             // The CR LF inside a name must not end its entry: two files must come back as exactly
             // two paths, in order.
             return fileUrls({crlf, a});
         },
         Qt::NoModifier, all, true, QByteArrayList{bytes(crlf), bytes(a)}},
    };

    // The application's creation hook runs on the full window, so the single-file page's drop
    // object is wired up as in the program.
    MainWindow window;
    app::onMainWindowCreated(window);
    window.show();
    QWidget* frame = window.control(kSingleFrame);
    DropObject* drop = window.dropObject(kSingleDrop);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new spy for each row, so signals from earlier rows do not add to the count.
        QSignalSpy dropped(drop, &DropObject::filesDropped);
        auto data = c.data();
        DragAnswer answer = dragOnto(frame, data.get(), {100, 100}, c.mods, c.offered);
        // Enter and drop must agree: a drag shown as acceptable must not be refused on release,
        // and a refused one must not drop.
        EXPECT_EQ(answer.enterAccepted, c.accepted);
        EXPECT_EQ(answer.dropAccepted, c.accepted);
        // In every row the drop never settles on move or link, so the source is never invited to
        // remove or point at the original file.
        EXPECT_NE(answer.dropAction, Qt::MoveAction);
        EXPECT_NE(answer.dropAction, Qt::LinkAction);
        if (c.accepted) {
            EXPECT_EQ(answer.dropAction, Qt::CopyAction);
            ASSERT_EQ(dropped.count(), 1);
            // The first argument of the one emission is the path list, compared byte for byte and
            // in order.
            EXPECT_EQ(dropped.at(0).at(0).value<QByteArrayList>(), c.paths);
        } else {
            EXPECT_EQ(dropped.count(), 0);
        }
    }
    // The dropped files are only read: all three are still there.
    for (const std::string& p : {a, b, c})
        EXPECT_TRUE(std::filesystem::exists(p));
}

// Without onMainWindowCreated, the file-1 drop object starts with acceptFiles off. Registering
// alone accepts nothing, and setting the flag is enough for the same data to be taken.
TEST(DropObject, NothingIsAcceptedUntilFilesAreSwitchedOn) {
    MainWindow window;
    DropObject* drop = window.dropObject(kFile1Drop);
    drop->registerDropTarget(window.control(kFile1Frame));
    auto data = fileUrls({"/etc/hostname"});
    EXPECT_FALSE(dragOnto(window.control(kFile1Frame), data.get()).enterAccepted);
    drop->acceptFiles = true;
    EXPECT_TRUE(dragOnto(window.control(kFile1Frame), data.get()).enterAccepted);
}

// Where Qt hands a drag: the frame under the pointer, also over its label or
// picture; nothing outside the frames, nothing on a page not shown.
TEST(DropObject, EachFrameIsWholeTheDropAreaOfItsPageOnly) {
    MainWindow window;
    app::onMainWindowCreated(window);
    window.show();
    QWidget* single = window.control(kSingleFrame);
    // Maps a point given inside a named control into window coordinates, the form dropTargetAt
    // takes.
    auto at = [&](const char* name, QPoint inside = {5, 5}) {
        return window.control(name)->mapTo(&window, inside);
    };
    EXPECT_EQ(dropTargetAt(&window, at(kSingleFrame)), single);
    // Points over the frame's label and picture resolve to the frame itself, so these children
    // never take the drag from it.
    EXPECT_EQ(dropTargetAt(&window, at("透明标签1", {20, 28})), single);
    EXPECT_EQ(dropTargetAt(&window, at("图片框1", {20, 20})), single);
    // The result box and the tab bar's strip lie outside every frame and receive nothing.
    EXPECT_EQ(dropTargetAt(&window, at(kResultBox, {50, 50})), nullptr);
    EXPECT_EQ(dropTargetAt(&window, at(kOuterTabs, {3, 30})), nullptr);
    // The comparison frames lie on the hidden page: a drop there reaches the visible page.
    EXPECT_EQ(dropTargetAt(&window, at(kFile2Frame, {50, 50})), single);

    // With the second outer page shown, its comparison frames become live, and each picture
    // resolves to its own frame.
    window.outerTabs()->setCurrentIndex(1);
    EXPECT_EQ(dropTargetAt(&window, at(kFile1Frame, {50, 50})), window.control(kFile1Frame));
    EXPECT_EQ(dropTargetAt(&window, at("图片框2", {1, 1})), window.control(kFile2Frame));
    EXPECT_EQ(dropTargetAt(&window, at(kCompareVerifyButton, {5, 5})), nullptr);
    // The second inner tab shows the known-value page: its frame accepts, while the input box
    // beside it does not.
    window.innerTabs()->setCurrentIndex(1);
    EXPECT_EQ(dropTargetAt(&window, at(kCheckFrame, {200, 70})), window.control(kCheckFrame));
    EXPECT_EQ(dropTargetAt(&window, at(kKnownValueInput, {5, 5})), nullptr);
}

// Empty and comment-only lists give nullopt rather than an empty vector, and so do a %00 escape
// and a relative file URL. The scheme is matched regardless of case, and the incomplete escape %2
// is kept as literal text.
TEST(UriList, ParsesAndJoins) {
    EXPECT_EQ(localPathsFromUriList(""), std::nullopt);
    EXPECT_EQ(localPathsFromUriList("# only a comment\r\n"), std::nullopt);
    EXPECT_EQ(localPathsFromUriList("file:///a%00b"), std::nullopt) << "no NUL in a path";
    EXPECT_EQ(localPathsFromUriList("FILE:///a\nfile:///b%2"), (std::vector<std::string>{"/a", "/b%2"}));
    EXPECT_EQ(localPathsFromUriList("file:relative"), std::nullopt);
    // droppedText gives a single path as it is; with several paths, each is followed by CR LF.
    EXPECT_EQ(droppedText({"/a"}), "/a");
    EXPECT_EQ(droppedText({"/a", "/b"}), "/a\r\n/b\r\n");
}


// Asking the drag source for its data is a round trip each time: a drag that
// hovers is decided once, when it enters, however long it moves about.
TEST(DropObject, AHoveringDragIsDecidedOnce) {
    // Counts every retrieveData call, showing how often the drag source is asked for its data.
    struct CountingData : QMimeData {
        mutable int fetches = 0;
        QVariant retrieveData(const QString& format, QMetaType type) const override {
            ++fetches;
            return QMimeData::retrieveData(format, type);
        }
    };
    TempDir dir;
    QWidget frame;
    DropObject drop("d");
    drop.registerDropTarget(&frame);
    drop.acceptFiles = true;
    QSignalSpy dropped(&drop, &DropObject::filesDropped);
    CountingData data;
    data.setData("text/uri-list", QByteArray("file://") + QByteArray::fromStdString(dir.write("f", "x")) + "\r\n");
    QDragEnterEvent enter({5, 5}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Enter may fetch as often as it needs; from here on the count must stay the same.
    const int afterEnter = data.fetches;
    // Fifty moves across the frame, each accepted from the answer decided at enter.
    for (int i = 0; i < 50; ++i) {
        QDragMoveEvent move({5 + i, 5}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &move);
        EXPECT_TRUE(move.isAccepted());
    }
    QDropEvent dropEvent(QPointF(9, 9), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &dropEvent);
    EXPECT_TRUE(dropEvent.isAccepted());
    EXPECT_EQ(data.fetches, afterEnter) << "moves and the drop asked the source again";
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).value<QByteArrayList>(), QByteArrayList{QByteArray::fromStdString(dir / "f")});
}

} // namespace
