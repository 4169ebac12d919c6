// The window under an English locale (the test's environment sets one, and no glibc
// locale of that name need be installed): the converted pages, reports, verdicts and
// messages speak English, with the report's line structure kept.
#include "Catalog.h"
#include "CommandLine.h"
#include "FatalError.h"
#include "PageFixture.h"
#include "ProgressWindow.h"
#include "TransparentLabel.h"

#include <QAction>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

using namespace jiaoyan::ui;

namespace {

// True if any character lies in U+3000 to U+9FFF (CJK punctuation, kana and ideographs) or in
// U+FF00 to U+FFEF (full-width forms); used to find text left untranslated.
bool holdsChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) ||
               (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
    });
}

// Only push buttons and transparent labels yield text; any other widget gives an empty string,
// which holdsChinese never flags.
QString textOf(QWidget* w) {
    if (auto* b = qobject_cast<QPushButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<TransparentLabel*>(w))
        return l->text();
    return {};
}

class English : public PageFixture {
protected:
    // Each English test first confirms the catalogue chose English, so a missing locale setting
    // fails here rather than as a string of mismatches.
    void SetUp() override {
        ASSERT_EQ(jiaoyan::Catalog::language(), "en") << "the test's environment sets LC_ALL";
    }
};

TEST_F(English, ControlsTabsAndTitle) {
    EXPECT_EQ(MainWindow::title(), "File Checker   https://jiaoyan.invalid/   By: Vek");
    // Pairs of control object name and expected English text, taken as given.
    const std::vector<std::pair<const char*, QString>> texts{
        {kCheckVerifyButton, "Check"},
        {kCheckResetButton, "Reset"},
        {kCompareVerifyButton, "Check"},
        {kCompareResetButton, "Reset"},
        {kListVerifyButton, "Check"},
        {kListResetButton, "Reset"},
        {"透明标签5", "Known value:"},
        {"透明标签3", "Drop a file here"},
        {"透明标签2", "Drop file 2 here"},
        {"透明标签4", "Drop file 1 here"},
        {"透明标签6", "Drop checksum lists here"},
        {"透明标签1", "Drop files here"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(textOf(window.control(name)), text) << name;
    // Every control in kControls that exists in the window is scanned, which catches text the
    // table above does not name.
    for (const ControlSpec& row : kControls) {
        if (QWidget* w = window.control(row.name)) {
            EXPECT_FALSE(holdsChinese(textOf(w))) << row.name;
        }
    }

    const auto captions = [](TabControl* tabs) {
        QStringList all;
        for (int i = 0; i < tabs->tabBar()->count(); ++i)
            all << tabs->tabBar()->tabText(i);
        return all;
    };
    EXPECT_EQ(captions(window.outerTabs()), QStringList({"File Info", "Check Files", "Checksum Lists"}));
    EXPECT_EQ(captions(window.innerTabs()), QStringList({"Compare Files", "Known Value"}));
}

TEST_F(English, ComparisonReportsAndVerdicts) {
    // a and b share their content and c differs, so the comparison verdict can be driven both
    // ways.
    const std::string a = dir.write("a", "abc"), b = dir.write("b", "abc"), c = dir.write("c", "xyz");
    // Before any drop, the check button only asks for files.
    click(kCompareVerifyButton);
    EXPECT_EQ(boxes.lastText(), "Please drop the files in first!");

    drop(kFile1Frame, {a});
    drop(kFile2Frame, {b});
    EXPECT_EQ(resultText(), shown("File 1:\r\n" + reportOf(a) +
                                  "==============================\r\nFile 2:\r\n" + reportOf(b)));
    // The report keeps its lines and CRLF breaks: the same blank lines as ever, English labels.
    const QStringList lines = QString::fromStdString(reportOf(a)).split("\r\n");
    // Each label begins its line with the value following it; a three-byte file is reported as 1
    // KB, and the MD5 is that of the bytes "abc".
    const QStringList labels{"Name: a",
                             "Path: " + QString::fromStdString(a),
                             "Size: 1 KB",
                             "MD5: 900150983cd24fb0d6963f7d28e17f72",
                             "",
                             "SHA1: ",
                             "",
                             "SHA256: ",
                             "",
                             "SHA512: ",
                             "",
                             "CRC32: ",
                             ""};
    // The counts are checked first so the loop below cannot index past either list.
    ASSERT_EQ(lines.size(), labels.size()) << reportOf(a);
    // An empty label requires an exactly empty line; other labels are matched as prefixes, since
    // the digest follows them.
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(labels[i].isEmpty() ? lines[i].isEmpty() : lines[i].startsWith(labels[i]))
            << lines[i].toStdString();
    // Index 7 is the SHA256 line, which must end with the SHA-256 of "abc".
    EXPECT_TRUE(lines[7].endsWith("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    click(kCompareVerifyButton);
    EXPECT_EQ(boxes.lastText(), "Files 1 and 2 have the same checksums!");
    drop(kFile2Frame, {c});
    click(kCompareVerifyButton);
    EXPECT_EQ(boxes.lastText(), "Files 1 and 2 have different checksums! Beware of counterfeit files!");
    EXPECT_FALSE(holdsChinese(resultText()));
}

TEST_F(English, ListPageReportAndVerdicts) {
    // abc256 is the SHA-256 of "abc"; the all-zero digest matches neither file.
    const std::string abc256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                      zeros(64, '0');
    dir.write("a", "abc");
    dir.write("b", "abd");
    // The list mixes CRLF and LF endings and a binary-mode asterisk, and names a file that does
    // not exist. It also holds one line that is not a checksum line, which the report counts as
    // skipped.
    const std::string sums = dir.write("SHA256SUMS", abc256 + "  a\r\n" + zeros + " *b\n" + zeros +
                                                         "  missing\nnot a checksum line\n");
    // Two formats in one list, both for file a: a tagged MD5 line and a name-then-CRC32 line.
    const std::string good =
        dir.write("good.sfv", "MD5 (a) = 900150983cd24fb0d6963f7d28e17f72\na 352441C2\n");
    drop(kListFrame, {sums});
    // Files counts only the two found; the missing name is reported separately, and one failure is
    // enough for the warning verdict.
    EXPECT_EQ(resultText(), shown("The list is not signed: the list itself cannot be confirmed genuine\r\n"
                                  "Lines in the list that are not checksum lines, skipped: 1\r\n"
                                  "OK  a\r\nFAILED  b\r\nNot found  missing\r\n"
                                  "Files: 2; OK: 1, failed: 1, unreadable: 0\r\n"
                                  "Files not in the list's folder, so not checked: 1\r\n"));
    EXPECT_EQ(boxes.lastText(),
              "Some files in the list failed the check or could not be read! Beware of counterfeit files!");
    drop(kListFrame, {good});
    EXPECT_EQ(boxes.lastText(), "Every file in the list passed the check!");
    // With two lists dropped, the report opens each section with the list's path.
    drop(kListFrame, {good, sums});
    EXPECT_TRUE(resultText().startsWith(shown("List: " + good + "\r\n"))) << resultText().toStdString();
    EXPECT_FALSE(holdsChinese(resultText()));
}

TEST_F(English, ADownloadDroppedWithItsList) {
    const std::string abc256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const std::string a = dir.write("a", "abc"), b = dir.write("b", "abd");
    const std::string sums = dir.write("SHA256SUMS", abc256 + "  a\n" + abc256 + "  b\n");
    drop(kListFrame, {a, sums});
    EXPECT_EQ(boxes.lastText(), "a: Matches the list: the file is intact.\n"
                                "The list is not signed: the list itself cannot be confirmed genuine");
    drop(kListFrame, {b, sums});
    EXPECT_EQ(boxes.lastText(), "b: Does not match the list! Beware of counterfeit files!\n"
                                "Mismatch: b on line 2 of the list " +
                                    QString::fromStdString(sums));
    EXPECT_FALSE(holdsChinese(resultText())) << resultText().toStdString();
}

TEST_F(English, KnownValueNotesCaptionAndSaveEntries) {
    drop(kCheckFrame, {dir.write("abc", "abc")});
    // The value differs from the file's MD5 only in its first character, which the note reports as
    // character 1.
    typeKnownValue("000150983cd24fb0d6963f7d28e17f72");
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), "Check failed! The file does not match the known value!");
    EXPECT_EQ(boxes.boxes.back().caption, "Information");
    EXPECT_TRUE(resultText().endsWith(shown("Note: the values differ from character 1 on\r\n")))
        << resultText().toStdString();
    // The right digest followed by another file name passes, with a note that the line names a
    // different file.
    typeKnownValue("900150983cd24fb0d6963f7d28e17f72  other.iso");
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), "Check passed! The file matches the known value!");
    EXPECT_TRUE(resultText().endsWith(shown("Note: this line names the file other.iso, not abc\r\n")))
        << resultText().toStdString();
    EXPECT_FALSE(holdsChinese(resultText())) << resultText().toStdString();

    // The save actions are looked up by object name among the handlers' children.
    ASSERT_NE(handlers.findChild<QAction*>("saveList"), nullptr);
    EXPECT_EQ(handlers.findChild<QAction*>("saveList")->text(), "Save as Checksum List…");
    EXPECT_EQ(handlers.findChild<QAction*>("saveSignedList")->text(), "Save and Sign…");
}

TEST(EnglishReport, TheUnreadableAndEscapedLines) {
    ASSERT_EQ(jiaoyan::Catalog::language(), "en");
    // A size of -1 with an empty DigestOutcome gives the unreadable report, and the newline in the
    // path is written as the escape \n in both name and path.
    const std::string report = jiaoyan::reportText("/tmp/a\nb", -1, jiaoyan::DigestOutcome{});
    EXPECT_EQ(report,
              "Name: a\\nb\r\nPath: /tmp/a\\nb\r\nSize: -1 KB\r\nMD5: \r\n\r\nSHA1: \r\n\r\nSHA256: \r\n\r\n"
              "SHA512: \r\n\r\nCRC32: \r\nCould not read the file's contents\r\n"
              "The name or path holds control characters, shown as escapes such as \\r, \\n and \\t; "
              "a backslash in it is shown as \\\\\r\n");
}

TEST_F(English, ProgressWindowFatalReportAndCommandLine) {
    ProgressWindow progress({});
    EXPECT_EQ(progress.windowTitle(), "Reading Files");
    ASSERT_NE(progress.findChild<QPushButton*>("cancel"), nullptr);
    EXPECT_EQ(progress.findChild<QPushButton*>("cancel")->text(), "Cancel");

    // The fatal text joins message, code and the last two numbers with blank lines, using CRLF
    // throughout.
    EXPECT_EQ(jiaoyan::app::fatalErrorText("out of luck", 5, 1, 2),
              "Runtime error!\r\n\r\nError code: 5\r\n\r\nError message: out of luck\r\n\r\n1, 2\r\n");
    EXPECT_EQ(jiaoyan::app::allocationFailureMessage(10), "Could not allocate 10 bytes of memory!");
    const char* argv[] = {"jiaoyan", "--bogus"};
    EXPECT_EQ(jiaoyan::app::parseCommandLine(2, argv, "/").problem, "unknown option --bogus");
}

} // namespace

namespace {

// Each text's room, against its width in the window's font (the program's 9 pt) at
// 96 dpi and at 144 dpi, where everything is drawn half as large again: a font's
// rounding and hinting differ between sizes, so both are measured. Labels are drawn
// on one line up to their frame's edge; buttons keep a margin each side; a tab bar
// neither elides nor scrolls, so its tabs together must fit it.
TEST(EnglishLayout, EveryTextFitsItsControlAt96And144Dpi) {
    ASSERT_EQ(jiaoyan::Catalog::language(), "en");
    // The 9-point font is set application-wide before the window is built, so every control
    // inherits it.
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
    MainWindow window;
    jiaoyan::app::onMainWindowCreated(window);
    window.show();
    // Pixels kept free: a margin each side of a button's text, and a border inside a frame's edge.
    constexpr int kButtonMargin = 6, kFrameBorder = 2;
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        // Measures text at the font's pixel size times the scale, then divides back to layout
        // units. For example, 9 pt at 96 dpi is 12 px, measured at 18 px and divided by 1.5.
        const auto widthOf = [&](QWidget* w, const QString& text) {
            QFont scaled = w->font();
            scaled.setPixelSize(static_cast<int>(std::lround(QFontInfo(w->font()).pixelSize() * scale)));
            return QFontMetricsF(scaled).horizontalAdvance(text) / scale;
        };
        for (const ControlSpec& row : kControls) {
            QWidget* w = window.control(row.name);
            if (auto* label = qobject_cast<TransparentLabel*>(w)) {
                // A label's room runs from its left edge to the frame's right edge, less the
                // border.
                const int room = label->parentWidget()->width() - kFrameBorder - label->x();
                EXPECT_LE(widthOf(label, label->text()), room) << label->text().toStdString();
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                EXPECT_LE(widthOf(button, button->text()) + 2 * kButtonMargin, button->width())
                    << button->text().toStdString();
            }
        }
        for (TabControl* tabs : {window.outerTabs(), window.innerTabs()}) {
            QTabBar* bar = tabs->tabBar();
            double needed = 0;
            for (int i = 0; i < bar->count(); ++i)
                needed += bar->tabRect(i).width() - bar->fontMetrics().horizontalAdvance(bar->tabText(i)) +
                          widthOf(bar, bar->tabText(i));
            EXPECT_LE(needed, tabs->width()) << bar->tabText(0).toStdString();
        }
    }
}

} // namespace
