/*
 * Drives the real main window through PageFixture, as a user would, to test each page end to end:
 * the single-file report page, the two-file comparison page, the known-value page, which clicks
 * clear the result box, pasted values, and the checksum-list page with and without GnuPG
 * signatures. Each test writes files into the fixture's temporary directory, drops their paths on
 * a frame or clicks a button, and lets settle wait until the handler queue is idle. It then
 * compares the result box, passed through ResultBox::forDisplay by shown, and the recorded message
 * boxes with expected texts. Table-driven tests loop over cases under SCOPED_TRACE, and the
 * list-page tables give each case a folder of its own so one case's files never sit beside
 * another's. Environment variables that the signature check reads, such as GNUPGHOME and TMPDIR,
 * are set around drops and put back afterwards.
 */
#include "PageFixture.h"
#include "Verdicts.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace jiaoyan;
using namespace jiaoyan::ui;

namespace {

// MD5 of the three bytes "abc", the content most tests write. The comparison test expects it at
// index 1 of a slot's digests, and the known-value tests type it as the value to check.
const std::string kAbcMd5 = "900150983cd24fb0d6963f7d28e17f72";

class SingleFilePage : public PageFixture {};

// Two drops in a row on the single-file page. The second report must replace the first, and clicks
// on the outer tab strip must empty the box.
TEST_F(SingleFilePage, DropReplacesTheReportAndTabClicksClear) {
    const std::string a = dir.write("a.txt", "abc"), b = dir.write("b.txt", "abd");
    drop(kSingleFrame, {a});
    EXPECT_EQ(resultText(), shown(reportOf(a)));
    drop(kSingleFrame, {b});
    EXPECT_EQ(resultText(), shown(reportOf(b)));
    // Counting the report's file-name label proves that exactly one report is left after two
    // drops, so the page never appends here.
    EXPECT_EQ(resultText().count("文件名："), 1) << "reports are never accumulated here";
    // Neither drop may raise a message box on this page; only the verify buttons of the other
    // pages do.
    EXPECT_TRUE(boxes.boxes.empty());

    // Any left click on the outer tab control clears the box, also on the tab shown.
    clickOuterTab(0);
    // The click went to tab 0, the tab already shown, and it still empties the box.
    EXPECT_EQ(resultText(), "");
    drop(kSingleFrame, {a});
    // The tab bar needs keyboard focus for the arrow key to reach it. The key then moves to tab 1
    // without any mouse click, so the text dropped just before must stay.
    window.outerTabs()->tabBar()->setFocus();
    QTest::keyClick(window.outerTabs()->tabBar(), Qt::Key_Right);
    EXPECT_EQ(window.outerTabs()->currentIndex(), 1);
    EXPECT_EQ(resultText(), shown(reportOf(a))) << "a keyboard page change clears nothing";
}

// Several files in one drop: their reports one after another, in the drop's
// order, separated as the comparison page separates its two; a folder: every
// regular file under it, in name order, no link followed out of it.
TEST_F(SingleFilePage, SeveralFilesAndFolders) {
    // One byte each. They are dropped as b, then a, so the expected text shows that the drop's
    // order sets the order of the reports, not the names.
    const std::string a = dir.write("a", "1"), b = dir.write("b", "2");
    // Thirty '=' signs and CRLF: the line the comparison page also puts between its two reports.
    const std::string separator = "==============================\r\n";
    drop(kSingleFrame, {b, a});
    EXPECT_EQ(resultText(), shown(reportOf(b) + separator + reportOf(a)));

    // A second temporary directory outside dir, so that links inside the dropped tree can point
    // out of it.
    TempDir outside;
    const std::string secret = outside.write("secret", "s");
    ::mkdir((dir / "tree").c_str(), 0755);
    ::mkdir((dir / "tree/sub").c_str(), 0755);
    // "A first" sorts ahead of "in-link", "sub" and "z" because an upper-case letter comes before
    // lower-case ones in byte order. The expected order is therefore A first, in-link, sub/inner,
    // z.
    const std::string z = dir.write("tree/z", "z"), inner = dir.write("tree/sub/inner", "i");
    const std::string first = dir.write("tree/A first", "A");
    ::symlink(secret.c_str(), (dir / "tree/out-link").c_str());
    ::symlink(outside.path().c_str(), (dir / "tree/out-dir").c_str());
    ::symlink(z.c_str(), (dir / "tree/in-link").c_str());
    ::mkfifo((dir / "tree/fifo").c_str(), 0600);
    // Only the folder is dropped. Every report below must come from walking it.
    drop(kSingleFrame, {dir / "tree"});
    // Four reports are expected. The FIFO is not a regular file. out-link and out-dir lead outside
    // the tree. in-link points at z inside it and gets a report under its own link name. sub is
    // entered, and its one file takes the place of "sub" in name order.
    EXPECT_EQ(resultText(), shown(reportOf(first) + separator + reportOf(dir / "tree/in-link") + separator +
                                  reportOf(inner) + separator + reportOf(z)));
    // Not even the secret file's name may appear, so no link out of the tree was followed, not
    // even to name it.
    EXPECT_FALSE(resultText().contains("secret"));
}

// The reports of a folder of many files go into the box a slice at a time; the
// handler ends once all of them are in, so what comes next finds the whole text.
TEST_F(SingleFilePage, ManyReportsAreWholeWhenTheHandlerEnds) {
    // A 1 KiB slice makes forty reports span many slices. The drop below then tests that the
    // handler reports idle only after the last slice is in.
    ResultBox::setSliceBytes(1024);
    ::mkdir((dir / "many").c_str(), 0755);
    std::string expected;
    // Names f100 to f139 all have the same number of digits, so name order equals numeric order
    // and matches the order of expected.
    for (int i = 0; i < 40; ++i) {
        const std::string f = dir.write("many/f" + std::to_string(100 + i), std::to_string(i));
        // Built as the page builds it: a separator goes only between reports, never before the
        // first.
        expected += (expected.empty() ? "" : "==============================\r\n") + reportOf(f);
    }
    drop(kSingleFrame, {dir / "many"});
    // Slices go back to 256 KiB once the drop has settled, so later tests get that size again.
    ResultBox::setSliceBytes(256 * 1024);
    // Checked right after drop returns, with no further waiting. A handler that ended before its
    // last slice would leave this text short.
    EXPECT_EQ(resultText(), shown(expected));
    // Clearing must also empty a box that was filled slice by slice.
    clickOuterTab(0);
    EXPECT_EQ(resultText(), "");
}

class ComparisonPage : public PageFixture {
protected:
    // Clicks the comparison page's verify button and, through click, waits until the handlers are
    // idle.
    void verify() { click(kCompareVerifyButton); }
};

// Each case fills both slots from a reset and expects one verdict text in an information box.
TEST_F(ComparisonPage, VerdictsOverRealFiles) {
    // 5000 bytes of 'q'. lastByte differs only in byte 5000, so a comparison of anything short of
    // the whole file would call the two the same.
    const std::string data(5000, 'q');
    const std::string same1 = dir.write("same1", data), same2 = dir.write("same2", data);
    const std::string lastByte = dir.write("last", data.substr(0, 4999) + "r");
    const std::string empty1 = dir.write("empty1", ""), empty2 = dir.write("empty2", "");
    // Never written, so a drop of it cannot be read. The test pairs it with the directory itself,
    // which also gives no digests.
    const std::string missing = dir / "missing";
    struct Case {
        const char* what;
        std::string one, two;
        const char* verdict;
    } cases[] = {
        {"the same contents twice", same1, same2, kFilesSame},
        {"the same file twice", same1, same1, kFilesSame},
        {"differing in the last byte", same1, lastByte, kFilesDiffer},
        {"two different empty files", empty1, empty2, kFilesSame},
        {"two unreadable drops", missing, dir.path(), kDropFirst},
        {"one unreadable drop", same1, missing, kDropFirst},
    };
    // Each case begins with a reset, so no slot keeps digests from the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(kCompareResetButton);
        drop(kFile1Frame, {c.one});
        drop(kFile2Frame, {c.two});
        verify();
        // A fatal assertion, so lastText is never read from an empty record.
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.verdict));
        // Every verdict, same, different or drop-first, uses the same caption and no icon.
        EXPECT_EQ(boxes.boxes.back().caption, "信息：");
        EXPECT_EQ(boxes.boxes.back().icon, QMessageBox::NoIcon);
    }
}

// Walks one session of the comparison page: verdicts with empty or filled slots, a file 1 replaced
// without reset, a tab click, an unreadable drop, and reset.
TEST_F(ComparisonPage, SlotsListsAndTheGrowingResultBox) {
    const std::string a = dir.write("a", "abc"), b = dir.write("b", "abc"), c = dir.write("c", "xyz");
    // No drop yet, so both slots are empty and the verdict asks for a drop.
    verify();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kDropFirst)) << "before any drop";
    drop(kFile1Frame, {a});
    verify();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kDropFirst)) << "one slot filled";
    // With both slots filled, the box holds file 1's report under its label, the separator, then
    // file 2's report under its label.
    drop(kFile2Frame, {b});
    EXPECT_EQ(resultText(), shown("文件1文件信息：\r\n" + reportOf(a) +
                                  "==============================\r\n文件2文件信息：\r\n" + reportOf(b)));
    verify();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kFilesSame));

    // A new file 1 without reset: appended, and compared with the current file 2.
    drop(kFile1Frame, {c});
    // The new file 1 is appended with its label after what was there, so the box now holds three
    // reports, which the next line counts.
    EXPECT_TRUE(resultText().endsWith(shown("文件1文件信息：\r\n" + reportOf(c))));
    EXPECT_EQ(resultText().count("文件名："), 3);
    verify();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kFilesDiffer));

    // A tab click clears the box but keeps the digests.
    clickOuterTab(1);
    // The tab click empties the box only. file2 still holds b's digests, which the next verdict
    // compares with.
    EXPECT_EQ(resultText(), "");
    drop(kFile1Frame, {a});
    verify();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kFilesSame));
    // Six digests per slot, with MD5 at index 1. This matches the known-value page, where index 1
    // of the algorithm list is MD5.
    EXPECT_EQ(file1.size(), 6u);
    EXPECT_EQ(file1[1], kAbcMd5);

    // An unreadable drop empties its slot rather than keeping the earlier file's digests.
    drop(kFile1Frame, {dir / "gone"});
    // The slot is emptied, not kept. Otherwise the next verify would compare a's old digests with
    // file 2.
    EXPECT_TRUE(file1.empty());
    verify();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kDropFirst));

    drop(kFile1Frame, {a});
    // Reset empties the box and both slots, so the next verify asks for a drop again.
    click(kCompareResetButton);
    EXPECT_EQ(resultText(), "");
    EXPECT_TRUE(file1.empty() && file2.empty());
    verify();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kDropFirst)) << "after reset";
}

class KnownValuePage : public PageFixture {};

// For each case: one drop, one typed value, one chosen algorithm, one verdict. Indices 0 to 5
// stand for MD2, MD5, SHA1, SHA256, SHA512 and CRC32, as the case names pair them.
TEST_F(KnownValuePage, VerdictTable) {
    const std::string abc = dir.write("abc", "abc"), empty = dir.write("empty", "");
    // Its CRC-32 begins with two zero digits, so the padded and unpadded cases test whether
    // leading zeros count.
    const std::string lowCrc = dir.write("lowcrc", "x31"); // CRC-32 001685F0
    const QString md5 = QString::fromStdString(kAbcMd5);
    struct Case {
        const char* what;
        std::string file; // empty: no drop before this verify
        int algorithm;
        QString input;
        const char* verdict;
    } cases[] = {
        {"MD2 right", abc, 0, "da853b0d3f88d99b30283a69e6ded6bb", kCheckPassed},
        {"MD2 wrong", abc, 0, "da853b0d3f88d99b30283a69e6ded6bc", kCheckFailed},
        {"MD5 right", abc, 1, md5, kCheckPassed},
        {"MD5 wrong", abc, 1, "900150983cd24fb0d6963f7d28e17f73", kCheckFailed},
        {"SHA1 right", abc, 2, "a9993e364706816aba3e25717850c26c9cd0d89d", kCheckPassed},
        {"SHA1 wrong", abc, 2, md5, kCheckFailed},
        {"SHA256 right", abc, 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         kCheckPassed},
        {"SHA256 wrong", abc, 3, "ba7816bf", kCheckFailed},
        {"SHA512 right", abc, 4,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454"
         "d4423643ce80"
         "e2a9ac94fa54ca49f",
         kCheckPassed},
        {"SHA512 wrong", abc, 4, "", kCheckFailed},
        {"CRC32 right", abc, 5, "352441C2", kCheckPassed},
        {"CRC32 wrong", abc, 5, "352441C3", kCheckFailed},
        {"upper case", abc, 1, md5.toUpper(), kCheckPassed},
        {"CRC32 in lower case", abc, 5, "352441c2", kCheckPassed},
        {"surrounding white space", abc, 1, " \t" + md5 + "\r\n", kCheckPassed},
        {"an inner blank", abc, 1, md5.left(16) + " " + md5.mid(16), kCheckFailed},
        {"empty input", abc, 1, "", kCheckFailed},
        {"CRC32 with its leading zeros", lowCrc, 5, "001685F0", kCheckPassed},
        {"CRC32 unpadded", lowCrc, 5, "1685F0", kCheckFailed},
        {"empty input against an empty file's CRC32", empty, 5, "", kCheckPassed},
        {"unreadable drop", dir / "missing", 1, md5, kDropFirst},
        {"a directory", dir.path(), 1, "d41d8cd98f00b204e9800998ecf8427e", kDropFirst},
    };
    // The table also pins edge rules: case is ignored and blanks around the value are trimmed, a
    // blank inside fails, and an empty input passes only against an empty file's CRC-32.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new drop each case replaces the report and the check slot, so no case leans on the one
        // before it.
        drop(kCheckFrame, {c.file});
        // For the missing file and the directory, the box must show the same text that
        // makeFileReport gives for that path.
        EXPECT_EQ(resultText(), shown(reportOf(c.file)));
        // The value first: the user's choice of algorithm comes last and holds.
        typeKnownValue(c.input);
        // Set after typing because typing can move the selection, as the pasted-value tests show.
        // Setting it last makes the table's algorithm the one checked.
        window.algorithmList()->setCurrentIndex(c.algorithm);
        click(kCheckVerifyButton);
        // Unreadable drops leave the check slot empty, so they get the drop-first verdict whatever
        // value was typed.
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.verdict));
    }
}

TEST_F(KnownValuePage, BeforeAnyDropAndAfterReset) {
    // The value is typed before any drop, so the first verify tests an empty check slot rather
    // than an empty input.
    typeKnownValue(QString::fromStdString(kAbcMd5));
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kDropFirst));
    drop(kCheckFrame, {dir.write("abc", "abc")});
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kCheckPassed));
    // SHA256 is chosen before reset to show that reset leaves the selection alone.
    window.algorithmList()->setCurrentIndex(3);
    click(kCheckResetButton);
    EXPECT_EQ(resultText(), "");
    // Reset empties the check slot, not only the box.
    EXPECT_TRUE(check.empty());
    EXPECT_EQ(static_cast<QLineEdit*>(window.control(kKnownValueInput))->text(),
              QString::fromStdString(kAbcMd5));
    EXPECT_EQ(window.selectedAlgorithm(), 3) << "reset keeps the input and the selection";
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kDropFirst));
    // Three boxes: drop-first, passed and drop-first again. The drop itself raised none.
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

// One test that the real box is what appears: caption, text, no icon, one OK.
TEST_F(KnownValuePage, RealMessageBox) {
    // The sink is replaced before the click, and the test reads the open box itself instead of the
    // recorder's list.
    MessageSink::install(nullptr);
    QString caption, text;
    // Each variable starts at a value the checks below reject. A check passes only if the timer
    // callback overwrote it.
    QMessageBox::Icon icon = QMessageBox::Critical;
    int buttons = 0;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = &window;
    // A zero-delay timer runs the next time the event loop turns. The test relies on that being
    // while the box's modal loop is running, so the callback can read the box and press OK.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A fatal assertion inside the lambda returns from the lambda only. The variables then
        // keep their start values and the later checks fail.
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        modality = box->windowModality();
        parent = box->parentWidget();
        // Pressing OK ends the box's modal loop, so the click below can return.
        box->button(QMessageBox::Ok)->click();
    });
    click(kCheckVerifyButton);
    EXPECT_EQ(caption, "信息：");
    EXPECT_EQ(text, QString::fromUtf8(kDropFirst));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    // The box is application-modal without being parented to the window.
    EXPECT_EQ(parent, nullptr);
}

} // namespace

namespace {

class OuterTabClicks : public PageFixture {
protected:
    // A real left click at a point of the window: it goes to the widget under it.
    void clickAt(QWidget* control, QPoint local) {
        // The point is given in the control's own coordinates and mapped into the window's.
        const QPoint inWindow = control->mapTo(&window, local);
        // childAt returns the topmost widget at that point, which can be a label or picture over
        // the control. The click thus goes where a real one would.
        QWidget* target = window.childAt(inWindow);
        ASSERT_NE(target, nullptr);
        // QTest::mouseClick takes a point local to the widget it is given, so the window point is
        // mapped back into the target.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, inWindow));
        settle();
    }
    // The centre in the widget's own coordinates, used when a place gives no point.
    QPoint centreOf(QWidget* w) const { return w->rect().center(); }
};

// Only the outer tab control's own places clear the box: its strip and the bare
// part of its page. Nothing inside a page does, whatever was dropped there.
TEST_F(OuterTabClicks, OnlyTheStripAndBarePageClear) {
    // a and b differ, so the box holds two distinct reports that a stray clear would plainly lose.
    const std::string a = dir.write("a", "abc"), b = dir.write("b", "abd");
    drop(kFile1Frame, {a});
    drop(kFile2Frame, {b});
    // The full box text, put back before every place, so each click starts from a full box.
    const QString reports = resultText();
    TabControl* outer = window.outerTabs();
    TabControl* inner = window.innerTabs();
    struct Place {
        const char* what;
        int outerPage, innerPage;
        QWidget* control;
        QPoint at; // in `control`; null: its centre
        bool clears;
    } places[] = {
        {"the file-1 frame", 1, 0, window.control(kFile1Frame), {}, false},
        {"the file-1 frame's label", 1, 0, window.control("透明标签4"), {}, false},
        {"the file-1 frame's picture", 1, 0, window.control("图片框4"), {}, false},
        {"the file-2 frame", 1, 0, window.control(kFile2Frame), {}, false},
        {"the inner tab strip", 1, 0, inner->tabBar(), inner->tabBar()->tabRect(0).center(), false},
        {"a bare part of the inner page", 1, 0, inner->page(0), {3, 116}, false},
        {"the input box", 1, 1, window.control(kKnownValueInput), {}, false},
        {"the drop-down", 1, 1, window.control(kAlgorithmList), {}, false},
        {"the check frame", 1, 1, window.control(kCheckFrame), {}, false},
        {"the single-file frame", 0, 0, window.control(kSingleFrame), {}, false},
        {"the single-file label", 0, 0, window.control("透明标签1"), {}, false},
        {"the outer tab shown", 1, 0, outer->tabBar(), outer->tabBar()->tabRect(1).center(), true},
        {"a bare part of the outer page", 0, 0, outer->page(0), {3, 150}, true},
    };
    for (const Place& p : places) {
        // Both tab controls are turned to the place's pages first. The control must be shown for
        // childAt to find it.
        outer->setCurrentIndex(p.outerPage);
        inner->setCurrentIndex(p.innerPage);
        // Refills the box through the window. The places are independent, and the box's text says
        // nothing of earlier clicks.
        window.setResultText(reports.toUtf8());
        // A place with a null point is clicked at its centre. The fixed points on the two bare
        // pages are given explicitly.
        clickAt(p.control, p.at.isNull() ? centreOf(p.control) : p.at);
        // Only the outer tab strip and the bare outer page may empty the box.
        EXPECT_EQ(resultText().isEmpty(), p.clears) << p.what;
    }
    // None of these clicks may raise a message box.
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace

#include "PastedCases.h"
#include "SignedPastes.h"

namespace {

class PastedValues : public PageFixture {
protected:
    // QLineEdit::setText raises no textEdited signal, so whatever moves the selection in these
    // tests has to react to the changed text itself.
    void type(const std::string& text) {
        static_cast<QLineEdit*>(window.control(kKnownValueInput))->setText(QString::fromStdString(text));
    }
    // The drop-down's shown name, compared with names such as "SHA256" or "MD2".
    QString selected() const { return window.algorithmList()->currentText(); }
    void expectCases(const std::vector<PastedCase>& cases);
};

// What people paste, through the real page: the algorithm follows the value, the
// verdict is the page's own text, and a note under the report says what is worth saying.
void PastedValues::expectCases(const std::vector<PastedCase>& cases) {
    // One file of "abc", dropped once. Every case is checked against the same report.
    const std::string file = dir.write("abc.txt", "abc");
    drop(kCheckFrame, {file});
    // The report alone, taken before any note, so each note is whatever follows it.
    const QString report = resultText();
    for (const PastedCase& c : cases) {
        // MD5 is selected again before each paste, so a case's expected selection can only come
        // from its text.
        window.algorithmList()->setCurrentIndex(1);
        type(c.text);
        EXPECT_EQ(selected(), c.selected) << c.what;
        click(kCheckVerifyButton);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.passes ? kCheckPassed : kCheckFailed)) << c.what;
        // Whatever the check appended after the report. It is empty when no note was written.
        const QString note = resultText().mid(report.size());
        if (c.note.empty()) {
            // The box equals the bare report, so the previous case's note was removed, not left
            // behind.
            EXPECT_EQ(resultText(), report) << c.what << ": no note, and no earlier one left";
        } else {
            EXPECT_TRUE(resultText().startsWith(report)) << c.what;
            EXPECT_TRUE(note.startsWith(QString::fromUtf8("说明："))) << c.what;
            // One newline: a note is a single line.
            EXPECT_EQ(note.count('\n'), 1) << c.what << ": one note line";
            EXPECT_TRUE(note.contains(QString::fromStdString(c.note))) << c.what << ": " << note.toStdString();
        }
    }
}

// The cases and their expectations come from PastedCases.h.
TEST_F(PastedValues, TheAlgorithmFollowsTheValueAndTheNoteExplains) { expectCases(pasted::cases()); }

// MD2 is made beside the report and taken in only when the check needs it: a wrong
// MD2 line naming the file undoes a match on a fresh drop, MD2 never selected.
TEST_F(PastedValues, AWrongMd2LineCountsWithMd2NeverSelected) {
    // The SHA-256 line is right, but the MD2 line carries the MD5 value, which is wrong for MD2.
    // SHA256 is selected and the check still fails, with a note naming the MD2 line.
    expectCases({{"a right SHA-256 line, a wrong MD2 one",
                  "SHA256 (abc.txt) = " + pasted::sha256 + "\nMD2 (abc.txt) = " + pasted::md5, "SHA256", false,
                  "另一行写的 abc.txt 的 MD2 校验值与文件不符"}});
}

// An empty file's CRC-32 is 00000000: the page takes it, the empty text as ever, and
// any line that writes it; a wrong value gets a note that does not contradict itself.
TEST_F(PastedValues, AnEmptyFilesCrc32IsEightZeros) {
    // An empty file on the check slot. Its report is the part before any note.
    drop(kCheckFrame, {dir.write("empty", "")});
    const QString report = resultText();
    const struct {
        std::string text;
        bool passes;
    } cases[] = {{"00000000", true},        {"", true},           {"00000000  empty", true},
                 {"CRC32 (empty) = 00000000", true}, {"12345678", false}, {"0000000", false}};
    for (const auto& c : cases) {
        type(c.text);
        // CRC32 is chosen after typing, so each text is checked as CRC-32 whatever the text
        // selected.
        window.algorithmList()->setCurrentIndex(5);
        click(kCheckVerifyButton);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.passes ? kCheckPassed : kCheckFailed)) << c.text;
        const QString note = resultText().mid(report.size());
        // The note must never state the two lengths as eight and eight, even when the typed value
        // has a different length.
        EXPECT_FALSE(note.contains(QString::fromUtf8("8 位，而 CRC32 校验值是 8 位"))) << c.text;
        // A note is written exactly when the check fails, and no passing case gets one.
        EXPECT_EQ(note.isEmpty(), c.passes) << c.text << ": " << note.toStdString();
    }
}

// A clearsigned list pasted whole: checked by GnuPG when the check runs, and only
// what its signature covers is read.
TEST_F(PastedValues, AClearsignedListPastedWhole) {
    Gnupg keys;
    // Points GnuPG at the user's home of the test keys, so the signed pastes are checked against
    // that keyring.
    qputenv("GNUPGHOME", QByteArray::fromStdString(keys.user.path()));
    expectCases(signedPastes(keys, dir));
    // Unset again, so tests that follow run without this home.
    qunsetenv("GNUPGHOME");
}

TEST_F(PastedValues, TheUserChoosesLastAndMd2KeepsThirtyTwoDigits) {
    const std::string file = dir.write("abc.txt", "abc");
    drop(kCheckFrame, {file});
    // MD2 is chosen before typing, so the 32-digit value arrives while MD2 is selected.
    window.algorithmList()->setCurrentIndex(0);
    type(pasted::md2);
    // Thirty-two digits fit MD5 as well, but the current MD2 selection is kept.
    EXPECT_EQ(selected(), "MD2") << "32 digits stay MD2 when MD2 is selected";
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kCheckPassed));

    // A value typed, then another algorithm chosen: the check is of the chosen one.
    type(pasted::sha256);
    // Typing a 64-digit value selected SHA256 by itself. A fatal assertion, because the rest
    // builds on that selection.
    ASSERT_EQ(selected(), "SHA256");
    // Index 4 is SHA512, chosen after the value, so the SHA-256 value is checked as SHA-512 and
    // fails.
    window.algorithmList()->setCurrentIndex(3 + 1);
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kCheckFailed));
    // The note gives SHA-512's digit count, 128, to explain why a 64-digit value cannot match.
    EXPECT_TRUE(resultText().contains(QString::fromUtf8("SHA512 校验值是 128 位")));

    // A tagged line for another algorithm than the chosen one says so.
    type("SHA1 (abc.txt) = " + pasted::sha1);
    // Index 3 is SHA256, while the tagged line names SHA1.
    window.algorithmList()->setCurrentIndex(3);
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kCheckFailed));
    // The note says that the line is a SHA1 value, so the mismatch of algorithms is named.
    EXPECT_TRUE(resultText().contains(QString::fromUtf8("这一行是 SHA1 校验值")));
}

} // namespace

namespace {

class ListPage : public PageFixture {
protected:
    // SHA-256 of "abc", the value the known-value table pairs with that content.
    const std::string abc256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // Sixty-four zeros: a well-formed SHA-256 value that matches no file written here.
    const std::string zeros = std::string(64, '0');
};

// Lists dropped on the page are checked at once, again on "校验"; a line an entry,
// the counts, and the verdict in the tool's words.
TEST_F(ListPage, DroppedListsAreCheckedEntryByEntry) {
    // a is written as "abc" and b as "abd". Only a's entries match.
    dir.write("a", "abc");
    dir.write("b", "abd");
    // The list holds a comment line, a CRLF-ended entry for a, a binary-mode entry for b with the
    // zero value, an entry for a file that does not exist, and one line of prose. Only the prose
    // line counts as skipped.
    const std::string sums = dir.write("SHA256SUMS", "# made by hand\n" + abc256 + "  a\r\n" + zeros + " *b\n" +
                                                          zeros + "  missing\nnot a checksum line\n");
    // A tagged MD5 line and an SFV-style CRC-32 line, both for a, so a is checked twice and
    // counted twice.
    const std::string good = dir.write("good.sfv", "MD5 (a) = 900150983cd24fb0d6963f7d28e17f72\na 352441C2\n");
    // missing is listed as not found and counted apart from the two files checked: one succeeded,
    // one failed, none unreadable.
    const QString expected = shown("清单没有签名：无法确认清单本身是否真实\r\n清单中有 1 行不是校验行，已略过\r\n成功  a\r\n失败  b\r\n未找到  missing\r\n"
                                   "共 2 个文件：成功 1 个，失败 1 个，无法读取 0 个\r\n另有 1 个文件不在清单所在的文件夹中，没有校验\r\n");
    // A drop checks the list at once, without a click.
    drop(kListFrame, {sums});
    EXPECT_EQ(resultText(), expected);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单中有文件校验失败或无法读取! 谨防假冒文件!"));
    // Verify rereads the lists that were dropped and gives the same text and another box.
    click(kListVerifyButton);
    EXPECT_EQ(resultText(), expected) << "校验 checks the same lists again";
    EXPECT_EQ(boxes.boxes.size(), 2u);

    drop(kListFrame, {good});
    // a appears twice, once for each of the list's two lines, so the total is 2.
    EXPECT_EQ(resultText(), shown("清单没有签名：无法确认清单本身是否真实\r\n成功  a\r\n成功  a\r\n共 2 个文件：成功 2 个，失败 0 个，无法读取 0 个\r\n"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单中的文件全部校验成功!"));

    // Two lists in one drop: each gets a header line with its path. The totals are summed, 2 + 2 =
    // 4 files, 2 + 1 = 3 succeeded, 1 failed.
    drop(kListFrame, {good, sums});
    EXPECT_TRUE(resultText().startsWith(shown("清单：" + good + "\r\n清单没有签名：无法确认清单本身是否真实\r\n成功  a\r\n成功  a\r\n清单：" + sums +
                                              "\r\n清单没有签名：无法确认清单本身是否真实\r\n")));
    EXPECT_TRUE(resultText().endsWith(shown("共 4 个文件：成功 3 个，失败 1 个，无法读取 0 个\r\n"
                                            "另有 1 个文件不在清单所在的文件夹中，没有校验\r\n")));

    // Reset forgets the dropped lists, so verify afterwards asks for a drop.
    click(kListResetButton);
    EXPECT_EQ(resultText(), "");
    click(kListVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kDropFirst));
}

// What is no list: never a hang, never a read of anything but regular files. A file
// that is no list, alone, is a download whose list is looked for beside it.
TEST_F(ListPage, WhatIsNoListIsSaid) {
    // Nine bytes, a NUL among them, with no checksum line. Dropped alone, the file is taken as a
    // download.
    const std::string binary = dir.write("image.iso", std::string("\x7f" "ELF\0\x01\xff\n\n", 9));
    drop(kListFrame, {binary});
    // No list sits beside it in dir, so nothing is checked and the file is named as having none
    // beside it.
    EXPECT_EQ(resultText(), shown("共 0 个文件：成功 0 个，失败 0 个，无法读取 0 个\r\n旁边没有找到校验清单  image.iso\r\n"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("文件旁边没有找到列出它的校验清单! 请把发布的校验值粘贴到“输入文件信息比对校验”页校验。"));

    const std::string fifo = dir / "fifo";
    ::mkfifo(fifo.c_str(), 0600);
    // Dropping a FIFO must not block on reading it. The page reports the list as unreadable,
    // followed by a reason.
    drop(kListFrame, {fifo});
    EXPECT_TRUE(resultText().startsWith(shown("无法读取清单  " + fifo + "："))) << resultText().toStdString();

    // Entries naming a FIFO, a device and the folder itself. None is a regular file, so each is
    // counted unreadable without being read.
    const std::string naming = dir.write("naming.sums", zeros + "  fifo\n" + zeros + "  /dev/zero\n" + zeros + "  .\n");
    drop(kListFrame, {naming});
    EXPECT_EQ(resultText(), shown("清单没有签名：无法确认清单本身是否真实\r\n无法读取  fifo\r\n无法读取  /dev/zero\r\n无法读取  .\r\n"
                                  "共 3 个文件：成功 0 个，失败 0 个，无法读取 3 个\r\n"));
}

// What arrives on the page is sorted into lists (by content, whatever the name),
// signatures and files to check; a file alone is checked against the lists beside
// it; a list alone counts apart the files that are not there.
TEST_F(ListPage, WhatArrivesIsSortedAndEachFileChecked) {
    const std::string md5 = "900150983cd24fb0d6963f7d28e17f72"; // of "abc"
    // Right for "abc" under ubuntu.iso, zero for other.iso. A check of ubuntu.iso succeeds and
    // other.iso is not there.
    const std::string listed = abc256 + "  ubuntu.iso\n" + zeros + "  other.iso\n";
    const std::string noSignature = "清单没有签名：无法确认清单本身是否真实";
    // The verdict for a file that matches, followed by the unsigned-list line.
    const std::string intact = "ubuntu.iso：与清单相符，文件完好。\n" + noSignature;
    const std::string forged = "ubuntu.iso：与清单不符! 谨防假冒文件!";
    const std::string noneBeside =
        "文件旁边没有找到列出它的校验清单! 请把发布的校验值粘贴到“输入文件信息比对校验”页校验。";
    using Files = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Files files; // a folder of its own for each case; "/" ends a folder's name
        std::vector<std::string> dropped;
        std::string verdict;
        std::string shows = {};    // a line the result box shows
        std::string omits = {};    // a text the result box must not show
    };
    const std::vector<Case> cases = {
        {"a list by its usual name", {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}}, {"ubuntu.iso", "SHA256SUMS"},
         intact, "成功  ubuntu.iso", "other.iso"},
        {"the order of the drop does not matter", {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}},
         {"SHA256SUMS", "ubuntu.iso"}, intact},
        {"a list under a file's name", {{"ubuntu.iso", "abc"}, {"download.txt", listed}},
         {"ubuntu.iso", "download.txt"}, intact, "清单：{}/download.txt"},
        {"a file under a list's name", {{"SHA256SUMS", "abc"}, {"list.txt", abc256 + "  SHA256SUMS\n"}},
         {"SHA256SUMS", "list.txt"}, "SHA256SUMS：与清单相符，文件完好。\n" + noSignature},
        {"text with one checksum line among others is a file",
         {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}, {"notes", abc256 + "  ubuntu.iso\nthen prose\n"}},
         {"ubuntu.iso", "notes", "SHA256SUMS"},
         intact + "\nnotes：没有一份清单列出这个文件，没有校验!", "没有清单列出  notes"},
        {"a signature named after a dropped file is neither list nor file",
         {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}, {"ubuntu.iso.asc", listed}},
         {"ubuntu.iso", "ubuntu.iso.asc", "SHA256SUMS"}, intact, {}, "ubuntu.iso.asc"},
        {"the signature of a list beside, dropped without its list",
         {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}, {"SHA256SUMS.sign", "not read"}},
         {"ubuntu.iso", "SHA256SUMS.sign"}, "清单的签名无效或签名密钥已吊销! 清单可能被篡改过!", {}, "没有清单列出"},
        {"a changed file", {{"ubuntu.iso", "abd"}, {"SHA256SUMS", listed}}, {"ubuntu.iso", "SHA256SUMS"}, forged,
         "失败  ubuntu.iso"},
        {"a b2sum list by its usual name", {{"ubuntu.iso", "abc"}, {"b2sums.txt", pasted::blake2b + "  ubuntu.iso\n"}},
         {"ubuntu.iso", "b2sums.txt"}, intact, "成功  ubuntu.iso"},
        {"a b2sum list of 32 bits finds damage only",
         {{"ubuntu.iso", "abc"}, {"b2sums.txt", "63906248  ubuntu.iso\n"}}, {"ubuntu.iso", "b2sums.txt"},
         intact + "\n只有 CRC-32、xxHash 或短校验值（不足 128 位）与文件相符：它们只能发现损坏，不能证明文件真实"},
        {"a b2sum list of 128 bits",
         {{"ubuntu.iso", "abc"}, {"b2sums.txt", "cf4ab791c62b8d2b2109c90275287816  ubuntu.iso\n"}},
         {"ubuntu.iso", "b2sums.txt"}, intact},
        {"an xxhsum list of 128 bits", {{"ubuntu.iso", "abc"}, {"iso.xxh128", pasted::xxh128 + "  ubuntu.iso\n"}},
         {"iso.xxh128", "ubuntu.iso"}, intact + "\n只有 CRC-32、xxHash 或短校验值（不足 128 位）与文件相符：它们只能发现损坏，不能证明文件真实"},
        {"tagged lines of SHA-3, SM3 and XXH3",
         {{"ubuntu.iso", "abc"},
          {"CHECKSUMS", "SHA3-256 (ubuntu.iso) = " + pasted::sha3_256 + "\nSM3 (ubuntu.iso) = " + pasted::sm3 +
                            "\nXXH3 (ubuntu.iso) = " + pasted::xxh3 + "\nSHA3-512 (ubuntu.iso) = " + pasted::sha3_512 +
                            "\n"}},
         {"ubuntu.iso", "CHECKSUMS"}, intact},
        {"a changed file in a b2sum list",
         {{"ubuntu.iso", "abd"}, {"b2sums.txt", pasted::blake2b + "  ubuntu.iso\n"}}, {"ubuntu.iso", "b2sums.txt"},
         forged, "失败  ubuntu.iso"},
        {"a file matching one list and not another",
         {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}, {"MD5SUMS", std::string(32, 'f') + "  ubuntu.iso\n"}},
         {"ubuntu.iso", "SHA256SUMS", "MD5SUMS"}, forged},

        {"alone: SHA256SUMS beside it", {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}}, {"ubuntu.iso"}, intact,
         "清单：{}/SHA256SUMS"},
        {"alone: its own list, in capitals", {{"ubuntu.iso", "abc"}, {"ubuntu.iso.SHA256", abc256 + " *ubuntu.iso\n"}},
         {"ubuntu.iso"}, intact},
        {"alone: two lists beside it, said once",
         {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}, {"MD5SUMS", md5 + "  ubuntu.iso\n"}}, {"ubuntu.iso"}, intact,
         "清单：{}/MD5SUMS"},
        {"alone: a changed file", {{"ubuntu.iso", "abd"}, {"SHA256SUMS", listed}}, {"ubuntu.iso"}, forged},
        {"alone: a list beside it naming other files",
         {{"ubuntu.iso", "abc"}, {"SHA256SUMS", zeros + "  other.iso\n"}}, {"ubuntu.iso"}, noneBeside},
        {"alone: a file named as a list that is none",
         {{"ubuntu.iso", "abc"}, {"SHA256SUMS", "abc ubuntu.iso\n"}}, {"ubuntu.iso"}, noneBeside},
        {"alone: lists of another folder are not looked at",
         {{"ubuntu.iso", "abc"}, {"sub/SHA256SUMS", listed}}, {"ubuntu.iso"}, noneBeside},

        {"alone: a forged download that is itself a checksum line is still the download",
         {{"ubuntu.iso", zeros + "  SHA256SUMS\n"}, {"SHA256SUMS", listed}}, {"ubuntu.iso"}, forged},
        {"a forged download that is a checksum line, dropped with its list",
         {{"ubuntu.iso", zeros + "  SHA256SUMS\n"}, {"SHA256SUMS", listed}}, {"ubuntu.iso", "SHA256SUMS"}, forged},
        {"a list that cannot be read, dropped with a file and a list it matches",
         {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}, {"SHA512SUMS/", ""}}, {"ubuntu.iso", "SHA256SUMS", "SHA512SUMS"},
         "有校验清单无法读取! 无法确认文件是否完好，谨防假冒文件!"},
        {"alone: a signed list beside it that is refused fails whatever another says",
         {{"ubuntu.iso", "abc"},
          {"SHA256SUMS", listed},
          {"SHA512SUMS", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\n" + std::string(128, '0') +
                             "  ubuntu.iso\n-----BEGIN PGP SIGNATURE-----\n\nAAAA\n-----END PGP SIGNATURE-----\nstray\n"}},
         {"ubuntu.iso"}, "清单不是格式完好的签名清单! 清单可能被篡改过!"},

        {"a list alone: files not downloaded are counted apart", {{"ubuntu.iso", "abc"}, {"SHA256SUMS", listed}},
         {"SHA256SUMS"}, "清单中找到的 1 个文件全部校验成功! 另有 1 个文件没有找到，没有校验。", "未找到  other.iso"},
        {"a list alone: none of its files there", {{"SHA256SUMS", listed}}, {"SHA256SUMS"},
         "清单中的文件一个也没找到!", "共 0 个文件：成功 0 个，失败 0 个，无法读取 0 个"},
        {"a list alone: a changed file fails whatever is missing", {{"ubuntu.iso", "abd"}, {"SHA256SUMS", listed}},
         {"SHA256SUMS"}, "清单中有文件校验失败或无法读取! 谨防假冒文件!"},
        {"a list alone: a file there that cannot be read fails", {{"ubuntu.iso/", ""}, {"SHA256SUMS", listed}},
         {"SHA256SUMS"}, "清单中有文件校验失败或无法读取! 谨防假冒文件!", "无法读取  ubuntu.iso"},
    };
    // Cases are numbered to give each its folder, case0, case1 and so on under dir.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string folder = dir / ("case" + std::to_string(i));
        std::filesystem::create_directory(folder);
        for (const auto& [name, contents] : c.files) {
            // A name ending in "/" becomes a folder. A list or file of that name then exists but
            // cannot be read as a regular file.
            if (name.back() == '/') {
                std::filesystem::create_directories(folder + "/" + name);
                continue;
            }
            // Makes the parents of names such as "sub/SHA256SUMS" first.
            std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
            // The temporary stream closes at the end of the statement, so the contents are on disk
            // before the drop.
            std::ofstream(folder + "/" + name, std::ios::binary) << contents;
        }
        std::vector<std::string> paths;
        for (const std::string& name : c.dropped)
            paths.push_back(folder + "/" + name);
        // Every drop on the list page must raise exactly one box.
        const std::size_t before = boxes.boxes.size();
        drop(kListFrame, paths);
        ASSERT_EQ(boxes.boxes.size(), before + 1);
        // A mismatch names the entries that disagree, a line each, after the verdict.
        const QString verdict = QString::fromUtf8(c.verdict.c_str());
        // Either the verdict alone, or the verdict followed by a newline and the lines naming the
        // entries that disagree.
        EXPECT_TRUE(boxes.lastText() == verdict || boxes.lastText().startsWith(verdict + QString::fromUtf8("\n不符：清单 ")))
            << boxes.lastText().toStdString();
        // Replaces the first "{}" with the case's folder and adds CRLF, so an expected line must
        // match a whole line of the box.
        auto inFolder = [&](std::string text) {
            if (const std::size_t at = text.find("{}"); at != std::string::npos)
                text.replace(at, 2, folder);
            return shown(text + "\r\n");
        };
        if (!c.shows.empty()) {
            EXPECT_TRUE(resultText().contains(inFolder(c.shows))) << resultText().toStdString();
        }
        if (!c.omits.empty()) {
            EXPECT_FALSE(resultText().contains(QString::fromUtf8(c.omits.c_str()))) << resultText().toStdString();
        }
    }
}

} // namespace

#include "Gnupg.h"

#include <functional>

namespace {

// The list page with the user's GnuPG home and a list beside its one file.
class SignedListPage : public ListPage {
protected:
    // The key home is set before each test body and the list is written beside its one file. A
    // check without any signature would succeed.
    SignedListPage() {
        qputenv("GNUPGHOME", QByteArray::fromStdString(keys.user.path()));
        dir.write("a", "abc");
        sums = dir.write("SHA256SUMS", abc256 + "  a\n");
    }
    // Unsets GNUPGHOME, including after tests that pointed it elsewhere.
    ~SignedListPage() override { qunsetenv("GNUPGHOME"); }

    // The whole file as bytes. A file that cannot be opened gives an empty string.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // The line the page writes for a good signature by keys.user, with the fingerprint that keys
    // reports for it.
    std::string goodByTester() {
        return "签名有效：由 Tester <tester@example.invalid>，密钥指纹 " + keys.fingerprintOf(keys.user) +
               " 签名（GnuPG 认定此密钥的有效性：绝对）";
    }

    Gnupg keys;
    std::string sums;
};

// The page says first whether each list is what its publisher signed; a bad
// signature fails the verdict even when every file matches.
TEST_F(SignedListPage, SignaturesSaidFirst) {
    // A detached signature beside the list under the .gpg name. Only the list is dropped, so the
    // page finds the signature by itself.
    keys.sign(keys.user, sums, "detach", sums + ".gpg");
    drop(kListFrame, {sums});
    EXPECT_EQ(resultText(), shown(goodByTester() + "\r\n成功  a\r\n"
                                  "共 1 个文件：成功 1 个，失败 0 个，无法读取 0 个\r\n"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单中的文件全部校验成功!"));

    { std::ofstream(sums, std::ios::app) << "# one more line\n"; }
    // The appended line changes the list after signing. Verify rereads both files, so the
    // signature no longer holds.
    click(kListVerifyButton);
    EXPECT_TRUE(resultText().startsWith(QString::fromUtf8("签名无效：清单可能被篡改过!\n成功  a\n")));
    // A bad signature fails the verdict even though a still matches.
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单的签名无效或签名密钥已吊销! 清单可能被篡改过!"));

    std::filesystem::remove(sums + ".gpg");
    // Signed by the stranger key, which the user's keyring does not hold, so the signature can be
    // neither confirmed nor refuted.
    keys.sign(keys.stranger, sums, "armor", sums + ".asc");
    click(kListVerifyButton);
    EXPECT_TRUE(resultText().startsWith(QString::fromUtf8("清单的签名密钥不在钥匙环中（")));
    // An unknown key is reported in the box's text but does not fail the verdict.
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单中的文件全部校验成功!")) << "unknown is said, not failed";

    // No GnuPG home: an empty keyring, the key one the user does not have.
    qputenv("GNUPGHOME", QByteArray::fromStdString(dir / "no-home"));
    std::filesystem::remove(sums + ".asc");
    // Signed by the user's key, but checked against the empty home, so the page names that key's
    // fingerprint as missing.
    keys.sign(keys.user, sums, "detach", sums + ".sig");
    click(kListVerifyButton);
    EXPECT_TRUE(resultText().startsWith(QString::fromUtf8("清单的签名密钥不在钥匙环中（" + keys.fingerprintOf(keys.user) + "）：")))
        << resultText().toStdString();
}

// Every signature of a list is said first, a line each; a bad one among good ones
// fails the list.
TEST_F(SignedListPage, EverySignatureSaidFirst) {
    // The expected text shows two signatures on the clearsigned copy: a good one by the user's key
    // and one by the stranger's, whose key is not in the keyring.
    keys.sign(keys.both, sums, "clear", sums + ".clear");
    drop(kListFrame, {sums + ".clear"});
    // Each signature gets its own line, in the order expected here, before the entries.
    EXPECT_EQ(resultText(), shown(goodByTester() + "\r\n清单的签名密钥不在钥匙环中（" +
                                  keys.fingerprintOf(keys.stranger) + "）：无法确认清单本身是否真实\r\n成功  a\r\n"
                                  "共 1 个文件：成功 1 个，失败 0 个，无法读取 0 个\r\n"))
        << resultText().toStdString();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单中的文件全部校验成功!"));

    // A text other than the list. A signature made over it is a bad signature of the list.
    const std::string other = dir.write("other", "another text\n");
    keys.sign(keys.user, sums, "armor", dir / "good.asc");
    keys.sign(keys.user, other, "armor", dir / "other.asc");
    // Two armored signatures joined into one .asc beside the list: one good, one over the other
    // text.
    dir.write("SHA256SUMS.asc", contents(dir / "good.asc") + contents(dir / "other.asc"));
    // Only the list is dropped. The joined .asc beside it is found, and the bad signature in it
    // fails the list.
    drop(kListFrame, {sums});
    EXPECT_TRUE(resultText().startsWith(shown(goodByTester() + "\r\n签名无效：清单可能被篡改过!\r\n成功  a\r\n")))
        << resultText().toStdString();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单的签名无效或签名密钥已吊销! 清单可能被篡改过!"));
}

// Of a clearsigned list only what the signature covers is read: the forger's
// lines around a genuine signed text refuse the list; blanks the signature does
// not cover are no part of a name.
TEST_F(SignedListPage, OnlyWhatTheSignatureCoversIsRead) {
    // evil.iso exists, so an entry naming it could be checked if it were read.
    dir.write("evil.iso", "evil");
    const std::string announcement = dir.write("announcement", "Release 1.0 is out.\n");
    keys.sign(keys.user, announcement, "clear", announcement + ".asc");
    // A header line with a trailing character and a checksum line are put before a genuine
    // clearsigned announcement. Both lie outside what the signature covers.
    const std::string forged =
        dir.write("FORGED", "-----BEGIN PGP SIGNED MESSAGE-----x\n\n"
                            "b5c1fb2efc6d6b4674c2fdcc48ce01b43a3b7c03763c0c3355de0099ee0f8c73  evil.iso\n" +
                                contents(announcement + ".asc"));
    // The extra text refuses the whole list: no entry is read, and the totals are zero.
    drop(kListFrame, {forged});
    EXPECT_EQ(resultText(), shown("清单不是格式完好的签名清单：签名之外另有内容，不予校验!\r\n"
                                  "共 0 个文件：成功 0 个，失败 0 个，无法读取 0 个\r\n"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单不是格式完好的签名清单! 清单可能被篡改过!"));

    dir.write("good.iso", "abc");
    // Both entries carry abc256. good.iso holds "abc" when the list is signed and is then
    // overwritten.
    const std::string swapped = dir.write("SUMS", abc256 + "  a\n" + abc256 + "  good.iso\n");
    keys.sign(keys.user, swapped, "clear", swapped + ".asc");
    dir.write("good.iso", "evil");
    std::string text = contents(swapped + ".asc");
    // A space and a tab go after "good.iso" in the signed text; 9 is the length of "good.iso\n".
    // Clearsigned text ignores trailing blanks, so the signature still holds and the name is read
    // without them.
    text.replace(text.find("good.iso\n"), 9, "good.iso \t\n");
    const std::string blanks = dir.write("SUMS.asc", text);
    drop(kListFrame, {blanks});
    // The signature is good, but good.iso now fails under its plain name, so the blanks did not
    // hide the entry.
    EXPECT_EQ(resultText(), shown(goodByTester() + "\r\n成功  a\r\n失败  good.iso\r\n"
                                  "共 2 个文件：成功 1 个，失败 1 个，无法读取 0 个\r\n"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单中有文件校验失败或无法读取! 谨防假冒文件!"));
}

// Every signature file of a list counts, dropped or beside it: one that cannot be
// checked at all fails with its reason, a bad one beside a good one fails and is named,
// a clearsigned copy is a list of its own, a dropped signature brings in its list, and
// a signature file packed with copies is refused in a line.
TEST_F(SignedListPage, EverySignatureFileCounts) {
    const std::string evil256 = "b5c1fb2efc6d6b4674c2fdcc48ce01b43a3b7c03763c0c3355de0099ee0f8c73";
    const std::string abc512 = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                               "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
    // An empty regular file, later given as GNUPGHOME, so the home cannot be used as a folder.
    const std::string homeFile = dir.write("home-is-a-file", "");
    const std::string forged = "a：与清单不符! 谨防假冒文件!";
    const std::string badVerdict = "清单的签名无效或签名密钥已吊销! 清单可能被篡改过!";
    const std::string uncheckable = "清单的签名无法检查! 无法确认清单是否真实，谨防假冒文件!";
    TempDir odd; // the home of a key with an odd user ID
    // Each case in a folder of its own holding "a" and its SHA256SUMS; `setUp` adds the rest.
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> setUp;
        std::vector<std::string> dropped;
        std::string verdict; // how the verdict starts
        std::string shows = {};
        std::vector<std::pair<const char*, std::string>> environment = {};
        int mostLines = 0;    // the result box holds no more lines than this
        std::string omits = {}; // a text the result box must not show
    };
    // Signs the file "other" rather than the list, so the signature it writes is a bad signature
    // of the list.
    const auto signOther = [&](const std::string& folder, const std::string& signature, const char* how) {
        keys.sign(keys.user, dir / "other", how, folder + "/" + signature);
    };
    // Written once, before any case's setUp signs it.
    dir.write("other", "other bytes\n");
    const std::vector<Case> cases = {
        {"a signature that cannot be checked: no folder for the check",
         [&](const std::string& f) { signOther(f, "SHA256SUMS.gpg", "detach"); }, {"a", "SHA256SUMS"}, uncheckable,
         "无法检查清单的签名：no folder for the check: " + (dir / "no-such-folder"), {{"TMPDIR", dir / "no-such-folder"}}},
        {"alone, a signature linked to a kernel file that never ends",
         [&](const std::string& f) {
             // A link to a proc file beside the list under a signature's name. The page must
             // refuse it rather than read it.
             std::filesystem::create_symlink("/proc/self/pagemap", f + "/SHA256SUMS.gpg");
         },
         {"a"}, uncheckable,
         "无法检查清单的签名：a file of a kernel filesystem (proc, sysfs and the like), never a checksum list "
         "or a signature"},
        {"alone, a signature that cannot be checked: a GnuPG home that cannot be read",
         [&](const std::string& f) { signOther(f, "SHA256SUMS.gpg", "detach"); }, {"a"}, uncheckable,
         "无法检查清单的签名：GnuPG home " + homeFile, {{"GNUPGHOME", homeFile}}},
        {"a bad .asc dropped beside a good .sig",
         [&](const std::string& f) {
             // A good detached signature, with a bad armored one beside it from signOther.
             keys.sign(keys.user, f + "/SHA256SUMS", "detach", f + "/SHA256SUMS.sig");
             signOther(f, "SHA256SUMS.asc", "armor");
         },
         {"a", "SHA256SUMS", "SHA256SUMS.asc"}, badVerdict, "签名文件 SHA256SUMS.asc：签名无效：清单可能被篡改过!"},
        {"a plain list beside its clearsigned copy",
         [&](const std::string& f) { keys.sign(keys.user, f + "/SHA256SUMS", "clear", f + "/SHA256SUMS.asc"); },
         {"a", "SHA256SUMS", "SHA256SUMS.asc"}, "a：与清单相符，文件完好。", goodByTester()},
        {"alone, a plain list beside its clearsigned copy",
         [&](const std::string& f) { keys.sign(keys.user, f + "/SHA256SUMS", "clear", f + "/SHA256SUMS.asc"); }, {"a"},
         "a：与清单相符，文件完好。", goodByTester()},
        {"alone, a forged file, the plain list changed to agree, its clearsigned copy genuine",
         [&](const std::string& f) {
             // Clearsigned while a and the list still agree. The lines below then change both, so
             // only the plain copy agrees with the forged file.
             keys.sign(keys.user, f + "/SHA256SUMS", "clear", f + "/SHA256SUMS.asc");
             std::ofstream(f + "/a") << "evil";
             std::ofstream(f + "/SHA256SUMS") << evil256 << "  a\n";
         },
         {"a"}, forged},
        {"a forged file with an unsigned list and the dropped signature of the signed list beside",
         [&](const std::string& f) {
             // An SHA-512 list of the genuine content, signed detached. Only its signature is
             // dropped, which brings the list in.
             std::ofstream(f + "/SHA512SUMS") << abc512 << "  a\n";
             keys.sign(keys.user, f + "/SHA512SUMS", "detach", f + "/SHA512SUMS.gpg");
             std::ofstream(f + "/a") << "evil";
             std::ofstream(f + "/SHA256SUMS") << evil256 << "  a\n";
         },
         {"a", "SHA256SUMS", "SHA512SUMS.gpg"}, forged, "清单：{}/SHA512SUMS"},
        {"a signature file packed with 2,000 copies of one signature",
         [&](const std::string& f) {
             // One valid detached signature, copied 2,000 times into the file the page reads. The
             // case expects a bad verdict and at most four lines in the box.
             keys.sign(keys.user, f + "/SHA256SUMS", "detach", f + "/one.sig");
             std::string packed;
             for (int i = 0; i < 2000; ++i)
                 packed += contents(f + "/one.sig");
             std::ofstream(f + "/SHA256SUMS.sig", std::ios::binary) << packed;
         },
         {"SHA256SUMS"}, badVerdict, "签名无效：清单可能被篡改过!", {}, 4},
        {"a key whose user ID turns an address around",
         [&](const std::string& f) {
             // Batch mode with an empty passphrase, so no prompt appears during the test.
             const std::string gpg = "gpg --homedir '" + odd.path() +
                                     "' --batch --pinentry-mode loopback --passphrase '' --quiet ";
             ::chmod(odd.path().c_str(), 0700);
             // The user ID contains U+202E. The case expects the box to show it escaped as text,
             // never as the raw character.
             std::system((gpg + "--quick-gen-key 'Odd <\u202Egro.elpmaxe@live>' ed25519 sign never 2>/dev/null").c_str());
             // The odd key is imported into the user's keyring, so its signature can be found
             // good.
             std::system((gpg + "--export | gpg --homedir '" + keys.user.path() + "' --batch --quiet --import").c_str());
             // The list is signed with the odd key only, as SHA256SUMS.sig beside it.
             std::system((gpg + "--detach-sign --output '" + f + "/SHA256SUMS.sig' '" + f + "/SHA256SUMS'").c_str());
         },
         {"SHA256SUMS"}, "清单中的文件全部校验成功!", "签名有效：由 Odd <\\u202Egro.elpmaxe@live>", {}, 0, "\u202E"},
    };
    // Cases share the fixture's keys and dir but each gets its own folder.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string folder = dir / ("case" + std::to_string(i));
        std::filesystem::create_directory(folder);
        // Every case starts from a holding "abc" and a correct list, and setUp changes or adds the
        // rest.
        std::ofstream(folder + "/a") << "abc";
        std::ofstream(folder + "/SHA256SUMS") << abc256 << "  a\n";
        c.setUp(folder);
        std::vector<std::string> paths;
        for (const std::string& name : c.dropped)
            paths.push_back(folder + "/" + name);
        std::vector<std::pair<const char*, QByteArray>> before;
        for (const auto& [name, value] : c.environment) {
            // qgetenv gives a null byte array for an unset variable. The restore loop uses that to
            // tell unset from empty.
            before.emplace_back(name, qgetenv(name));
            qputenv(name, QByteArray::fromStdString(value));
        }
        drop(kListFrame, paths);
        for (const auto& [name, value] : before) {
            // A variable that was unset before is unset again, so later cases start from the same
            // environment.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        // Only the start is compared, since a verdict can go on with lines naming entries.
        EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8(c.verdict.c_str()))) << boxes.lastText().toStdString();
        std::string shows = c.shows;
        // Only the first "{}" is replaced, which is enough for the texts used here.
        if (const std::size_t at = shows.find("{}"); at != std::string::npos)
            shows.replace(at, 2, folder);
        EXPECT_TRUE(resultText().contains(shown(shows))) << resultText().toStdString();
        // Zero means no limit. Only the packed signature case sets one.
        if (c.mostLines) {
            EXPECT_LE(resultText().count('\n'), c.mostLines) << resultText().toStdString();
        }
        if (!c.omits.empty()) {
            EXPECT_FALSE(resultText().contains(QString::fromUtf8(c.omits.c_str()))) << resultText().toStdString();
        }
    }
    // Stops the agent that the key generation started for the odd home, so it does not outlive the
    // test.
    std::system(("gpgconf --homedir '" + odd.path() + "' --kill all >/dev/null 2>&1").c_str());
}

// A download checked against every list that names it, dropped with it or beside it:
// one that disagrees fails it, named with its entry; an unsigned list never hides or
// outvotes a signed one; a signature earns nothing through CRC-32 alone.
TEST_F(SignedListPage, EveryListThatNamesADownloadDecidesTogether) {
    // The digest tool's output cut to its first field. The expected lists are thus computed at run
    // time, not written out.
    const auto digest = [](const char* tool, const std::string& text) {
        return commandOutput("printf %s '" + text + "' | " + tool + " | cut -d' ' -f1");
    };
    // Two contents, "genuine" and "changed". A file holding "changed" against a list of the
    // genuine value is a forgery.
    const std::string genuine = digest("sha256sum", "genuine"), changed = digest("sha256sum", "changed");
    const std::string genuine512 = digest("sha512sum", "genuine");
    // The mismatch line's start. The case adds the list's name relative to its folder and the
    // entry that disagrees.
    const std::string forged = "与清单不符! 谨防假冒文件!\n不符：清单 {}/";
    const std::string intact = "与清单相符，文件完好。\n";
    const std::string noSignature = "清单没有签名：无法确认清单本身是否真实";
    using Files = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Files files; // "->X": a link to X
        // signed by the user: LIST.gpg beside it; a list named LIST.asc clearsigned in its place
        std::vector<std::string> signedLists;
        std::vector<std::string> dropped;
        std::string verdict; // "{}": the case's folder; "{good}": the user's good signature
        Files tampered = {}; // written once the lists are signed
    };
    const std::vector<Case> cases = {
        {"a forged file dropped with a signed list of another name and its signature, a list beside naming that list",
         {{"app.iso", "changed"}, {"release.txt", genuine + "  app.iso\n"},
          {"CHECKSUM", changed + "  app.iso\n" + changed + "  release.txt\n"}},
         {"release.txt"}, {"app.iso", "release.txt", "release.txt.gpg"},
         "app.iso：" + forged + "release.txt 第 1 行的 app.iso\nrelease.txt：" + forged + "CHECKSUM 第 2 行的 release.txt"},
        {"a forged file dropped with the signature of a list of another name that a list beside names",
         {{"app.iso", "changed"}, {"release.txt", genuine + "  app.iso\n"},
          {"CHECKSUM", changed + "  app.iso\n" + changed + "  release.txt\n"}},
         {"release.txt"}, {"app.iso", "release.txt.gpg"}, "app.iso：" + forged + "release.txt 第 1 行的 app.iso"},
        {"a forged file dropped with a clearsigned list of another folder that a list there names",
         {{"app.iso", "changed"}, {"CHECKSUM", changed + "  app.iso\n"}, {"other/SHA256SUMS.asc", genuine + "  app.iso\n"},
          {"other/CHECKSUM", changed + "  SHA256SUMS.asc\n"}},
         {"other/SHA256SUMS.asc"}, {"app.iso", "other/SHA256SUMS.asc"},
         "app.iso：" + forged + "other/SHA256SUMS.asc 第 1 行的 app.iso"},
        {"alone: an unsigned one-blank list beside the signed list the file fails",
         {{"foo.iso", "changed"}, {"SHA256SUMS", genuine + "  foo.iso\n"}, {"CHECKSUM", changed + " foo.iso\n"}},
         {"SHA256SUMS"}, {"foo.iso"}, "foo.iso：" + forged + "SHA256SUMS 第 1 行的 foo.iso"},
        {"alone: a signed own list of a bare digest beside an unsigned list the forged file matches",
         {{"foo.iso", "changed"}, {"foo.iso.sha256", genuine + "\n"}, {"SHA256SUMS", changed + "  foo.iso\n"}},
         {"foo.iso.sha256"}, {"foo.iso"}, "foo.iso：" + forged + "foo.iso.sha256 第 1 行的 foo.iso"},
        {"a signed own list of a bare digest dropped with the file",
         {{"foo.iso", "genuine"}, {"foo.iso.sha256", genuine}}, {"foo.iso.sha256"}, {"foo.iso", "foo.iso.sha256"},
         "foo.iso：" + intact + "{good}"},
        {"a signed own list of a bare digest dropped alone: the file beside it",
         {{"foo.iso", "genuine"}, {"foo.iso.sha256", genuine}}, {"foo.iso.sha256"}, {"foo.iso.sha256"},
         "清单中的文件全部校验成功!"},
        {"alone: the netboot file of a release list, by its name",
         {{"initrd.gz", "genuine"},
          {"SHA256SUMS", changed + "  ./cdrom/initrd.gz\n" + genuine + "  ./netboot/initrd.gz\n"}},
         {}, {"initrd.gz"}, "initrd.gz：" + intact + "按文件名相符：清单 {}/SHA256SUMS 第 2 行的 ./netboot/initrd.gz\n" + noSignature},
        {"alone: lists beside it linked to kernel files, one whose read fails, one that never ends, are passed over",
         {{"foo.iso", "genuine"}, {"CHECKSUM", genuine + "  foo.iso\n"}, {"SHA256SUMS", "->/proc/self/mem"},
          {"SHA512SUMS", "->/proc/self/pagemap"}},
         {}, {"foo.iso"}, "foo.iso：" + intact + noSignature},
        {"alone: a signed SFV list and a file forged to keep its CRC-32",
         {{"foo.iso", "buckeroo"}, {"release.sfv", "foo.iso 4DDB0C25\n"}}, {"release.sfv"}, {"foo.iso"},
         "foo.iso：" + intact + "{good}\n只有 CRC-32、xxHash 或短校验值（不足 128 位）与文件相符：它们只能发现损坏，不能证明文件真实"},
        {"alone: a signed SFV list beside an unsigned SHA-256 list: the signature earns nothing",
         {{"foo.iso", "genuine"}, {"release.sfv", "foo.iso 7007892F\n"}, {"SHA256SUMS", genuine + "  foo.iso\n"}},
         {"release.sfv"}, {"foo.iso"},
         "foo.iso：" + intact + noSignature + "\n{good}\n签名有效的清单没有用密码学校验值列出这个文件：不能证明文件真实"},
        {"a forged file dropped with an unsigned list and the signature of the signed list beside it",
         {{"app.iso", "changed"}, {"SHA256SUMS", changed + "  app.iso\n"}, {"SHA512SUMS", genuine512 + "  app.iso\n"}},
         {"SHA512SUMS"}, {"app.iso", "SHA256SUMS", "SHA512SUMS.gpg"}, "app.iso：" + forged + "SHA512SUMS 第 1 行的 app.iso"},
        {"a forged file dropped with an unsigned list of another folder, the signed list beside it",
         {{"app.iso", "changed"}, {"other/SHA256SUMS", changed + "  app.iso\n"}, {"SHA256SUMS", genuine + "  app.iso\n"}},
         {"SHA256SUMS"}, {"app.iso", "other/SHA256SUMS"}, "app.iso：" + forged + "SHA256SUMS 第 1 行的 app.iso"},
        {"a forged file dropped with a link to the signed list beside it, whose older entry it matches by name",
         {{"app.iso", "changed"}, {"SHA256SUMS", genuine + "  app.iso\n" + changed + "  old/app.iso\n"},
          {"other/SHA256SUMS", "->../SHA256SUMS"}},
         {"SHA256SUMS"}, {"app.iso", "other/SHA256SUMS"}, "app.iso：" + forged + "SHA256SUMS 第 1 行的 app.iso"},
        // Taking the entry out is as good as deleting the list, which no check can see: the
        // list no longer speaks for the file, and the unsigned one decides, said unsigned.
        {"alone: a signed list the file's entry was taken out of, beside an unsigned list the forged file matches",
         {{"foo.iso", "changed"}, {"SHA256SUMS", genuine + "  foo.iso\n" + genuine512 + "  bar.iso\n"},
          {"CHECKSUM", changed + "  foo.iso\n"}},
         {"SHA256SUMS"}, {"foo.iso"}, "foo.iso：" + intact + noSignature,
         {{"SHA256SUMS", genuine512 + "  bar.iso\n"}}},
        {"a genuine file dropped with a list of another folder, the signed list beside it",
         {{"app.iso", "genuine"}, {"other/SHA256SUMS", genuine + "  app.iso\n"}, {"SHA256SUMS", genuine + "  app.iso\n"}},
         {"SHA256SUMS"}, {"app.iso", "other/SHA256SUMS"},
         "app.iso：" + intact + "按文件名相符：清单 {}/other/SHA256SUMS 第 1 行的 app.iso\n" + noSignature + "\n{good}"},
    };
    // Builds each case's files, signs the listed lists, applies the changes, drops and compares
    // the whole box text.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // The folder is not made here. Creating the parents of each file below makes it.
        const std::string folder = dir / ("case" + std::to_string(i));
        for (const auto& [name, contents] : c.files) {
            const std::string path = folder + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            // A value starting with "->" makes a symbolic link to the rest. Otherwise the value is
            // written as the file's contents.
            if (contents.rfind("->", 0) == 0)
                std::filesystem::create_symlink(contents.substr(2), path);
            else
                std::ofstream(path, std::ios::binary) << contents;
        }
        for (const std::string& list : c.signedLists) {
            const std::string path = folder + "/" + list;
            // Lists not ending in .asc get a detached .gpg beside them.
            if (!list.ends_with(".asc")) {
                keys.sign(keys.user, path, "detach", path + ".gpg");
                continue;
            }
            keys.sign(keys.user, path, "clear", path + ".clear");
            // The clearsigned copy replaces the list under its own name, so the list file itself
            // carries the signature.
            std::filesystem::rename(path + ".clear", path);
        }
        // Written after signing, so the signatures cover the earlier contents.
        for (const auto& [name, contents] : c.tampered)
            std::ofstream(folder + "/" + name, std::ios::binary) << contents;
        std::vector<std::string> paths;
        for (const std::string& name : c.dropped)
            paths.push_back(folder + "/" + name);
        drop(kListFrame, paths);
        std::string verdict = c.verdict;
        // Every "{}" is replaced, since some verdicts name the folder more than once.
        for (std::size_t at; (at = verdict.find("{}")) != std::string::npos;)
            verdict.replace(at, 2, folder);
        if (const std::size_t at = verdict.find("{good}"); at != std::string::npos)
            verdict.replace(at, 6, goodByTester());
        // The whole box text must match, not only its start.
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(verdict.c_str())) << resultText().toStdString();
    }
}

// A download, its list and the list's signature in one drop: the file is intact
// and the signer named, or the signature fails the file whatever its bytes say.
TEST_F(SignedListPage, ADownloadWithItsSignedList) {
    keys.sign(keys.user, sums, "detach", sums + ".gpg");
    const std::string image = dir / "a";
    // The download, its list and the list's signature in one drop.
    drop(kListFrame, {image, sums, sums + ".gpg"});
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(("a：与清单相符，文件完好。\n" + goodByTester()).c_str()));
    // The signature file never gets a list header of its own.
    EXPECT_FALSE(resultText().contains(QString::fromUtf8("SHA256SUMS.gpg"))) << "a signature is no list";

    // Dropped alone, the file finds the list and its signature beside it and gets the same
    // verdict.
    drop(kListFrame, {image});
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(("a：与清单相符，文件完好。\n" + goodByTester()).c_str()))
        << "alone, the signed list beside it";

    dir.write("a", "abd");
    // A changed file, with the drop's order changed too. The verdict names the list and its first
    // line.
    drop(kListFrame, {sums + ".gpg", image, sums});
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(("a：与清单不符! 谨防假冒文件!\n不符：清单 " + sums + " 第 1 行的 a").c_str()));

    dir.write("a", "abc");
    { std::ofstream(sums, std::ios::app) << zeros << "  b\n"; }
    // Appending an entry for b after signing breaks the signature. The list is refused even though
    // a matches.
    drop(kListFrame, {image, sums, sums + ".gpg"});
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("清单的签名无效或签名密钥已吊销! 清单可能被篡改过!"));
}

} // namespace
