// Saving the single-file page's reports as a checksum list, and signing it: the
// list equals the peer's output from the list's folder; the naming rules, the files
// left out, stale signatures and the failure paths, with the dialogs stood in for.
#include "CommandOutput.h"
#include "FolderFiles.h"
#include "PageFixture.h"
#include "SaveChooser.h"
#include "Verdicts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace jiaoyan;
using namespace jiaoyan::ui;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a list
// that was never written compares as empty.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The peer's output in `dir`, its last line feed kept.
std::string peer(const std::string& dir, const std::string& command) {
    // The `echo x` runs even if the peer fails and stands as the last line. commandOutput drops
    // the final line feed (the `echo $?` checks compare with plain "0"), so popping the x gives
    // back the peer's own trailing line feed. For example, "hash  a\nx" becomes "hash  a\n".
    std::string out = commandOutput("cd " + shellQuoted(dir) + " && " + command + "; echo x");
    out.pop_back();
    return out;
}

// The save dialog stood in for: it answers with `answer` (empty: Cancel) and remembers what it was shown.
class StubSaveChooser : public SaveChooser {
public:
    // Installing on construction and installing nullptr on destruction means the stub serves every
    // save in the test. It must outlive them all.
    StubSaveChooser() { install(this); }
    ~StubSaveChooser() override { install(nullptr); }
    void choose(QWidget*, const QString& folder, const QString& name, const QStringList& filters,
                std::function<void(const QString&)> chosen) override {
        // The callback runs before choose returns, so a save finishes its dialog step at once. The
        // fields let tests check what the page offered.
        ++shown;
        shownFolder = folder;
        shownName = name;
        shownFilters = filters;
        // An empty `answer` becomes an empty QString, which the page treats as Cancel.
        chosen(QString::fromStdString(answer));
    }
    std::string answer;
    int shown = 0;
    QString shownFolder, shownName;
    QStringList shownFilters;
};

// Records boxes and answers questions with `yes`.
class AnsweringRecorder : public MessageRecorder {
public:
    // The question is recorded apart from the boxes, and answered before ask returns.
    void ask(const QString& caption, const QString& text, std::function<void(bool)> answered) override {
        questions.push_back({caption, text, QMessageBox::Question});
        answered(yes);
    }
    bool yes = false;
    std::vector<RecordedBox> questions;
};

class SaveList : public PageFixture {
protected:
    void save(bool sign = false) {
        // Triggers the same action object the menu and shortcuts use, looked up by name. settle()
        // then runs before the test looks at files or boxes.
        handlers.findChild<QAction*>(sign ? "saveSignedList" : "saveList")->trigger();
        settle();
    }
    std::size_t filesIn(const std::string& folder) {
        // Counts only the folder's direct entries. The signing test uses this to show that nothing
        // but the dropped file is left beside it.
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    // A folder with a subfolder and awkward names.
    std::string tree() {
        const std::string top = dir / "top";
        // The names hold a space, a backslash, a line feed and non-ASCII text, and one file is
        // empty. sha256sum writes a backslash-escaped line for the backslash and line-feed names,
        // so the saved list must do the same.
        fs::create_directories(top + "/sub/deeper");
        dir.write("top/a.txt", "abc");
        dir.write("top/sub/b c.bin", std::string(5000, 'b'));
        dir.write("top/sub/deeper/empty", "");
        dir.write("top/back\\slash", "x");
        dir.write("top/line\nbreak", "y");
        dir.write("top/中文 名.iso", "z");
        return top;
    }

    AnsweringRecorder answers; // installed after the fixture's recorder: this one is asked
    StubSaveChooser chooser;
};

TEST_F(SaveList, AReportedFolderSavesThePeersListFromItsFolder) {
    const std::string top = tree();
    drop(kSingleFrame, {top});
    const QString before = resultText();
    chooser.answer = top + "/SHA256SUMS";
    save();
    // The dialog opens in the reported folder, with the list's usual name already filled in.
    EXPECT_EQ(chooser.shownFolder, QString::fromStdString(top));
    EXPECT_EQ(chooser.shownName, "SHA256SUMS");
    EXPECT_TRUE(chooser.shownFilters.contains("SFV 校验清单 (*.sfv)"));
    // The reports' order (the folder walk's), the peer given the same names in it.
    std::string names;
    // The folder is walked after the save, so the new SHA256SUMS is there and must be skipped.
    // Each path is made relative by cutting `top` and its slash, so "…/top/sub/b c.bin" becomes
    // "sub/b c.bin".
    const FolderFiles walk(top);
    for (const FolderFiles::File& f : walk.files())
        if (fileNameOf(f.path) != "SHA256SUMS")
            names += " " + shellQuoted(f.path.substr(top.size() + 1));
    // The `--` stops a name that begins with a dash from being read as an option.
    EXPECT_EQ(contents(top + "/SHA256SUMS"), peer(top, "sha256sum --" + names));
    // An exit status of 0 from `sha256sum -c` shows that every escaped name resolves back to its
    // file.
    EXPECT_EQ(commandOutput("cd " + shellQuoted(top) +
                            " && sha256sum -c --quiet SHA256SUMS >/dev/null 2>&1; echo $?"),
              "0");
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_TRUE(answers.lastText().startsWith("校验清单已保存：")) << answers.lastText().toStdString();
    // Six is the number of files tree() writes.
    EXPECT_TRUE(answers.lastText().contains("列入 6 个文件")) << answers.lastText().toStdString();
    EXPECT_EQ(resultText(), before) << "the box is left as it was";
}

TEST_F(SaveList, TheNameGivesTheKindOfList) {
    dir.write("a", "abc");
    dir.write("empty", "");
    drop(kSingleFrame, {dir / "a", dir / "empty"});
    struct Case {
        const char* name;
        // Names with no peer command must be refused, and no file may be written for them.
        const char* peerCommand; // null: refused
    } cases[] = {
        {"SHA512SUMS", "sha512sum a empty"},    {"MD5SUMS", "md5sum a empty"}, {"x.sha1", "sha1sum a empty"},
        {"checksums.txt", "sha256sum a empty"}, {"b2sums.txt", nullptr},       {"files.xxh64", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves the same two reports under a new name; only the name changes the kind of
        // list.
        chooser.answer = dir / c.name;
        save();
        if (c.peerCommand) {
            EXPECT_EQ(contents(dir / c.name), peer(dir.path(), c.peerCommand));
        } else {
            EXPECT_FALSE(fs::exists(dir / c.name));
            EXPECT_TRUE(answers.lastText().contains("清单的名字")) << answers.lastText().toStdString();
        }
    }
    // An SFV list has one "name CRC" line per file: the CRC is eight uppercase hex digits, and the
    // empty file's CRC-32 is all zeros.
    chooser.answer = dir / "disc.sfv";
    save();
    EXPECT_EQ(contents(dir / "disc.sfv"), "a 352441C2\nempty 00000000\n");
}

TEST_F(SaveList, LeavesOutWhatWasNotReadAndTheListsOwnFilesAndCountsThem) {
    dir.write("a", "abc");
    dir.write("SHA256SUMS", "old list\n");
    fs::create_directory(dir / "folder");
    // Four reports are dropped. "folder" and "missing" cannot be read, and the old SHA256SUMS is
    // the list itself. That leaves only "a", and three are counted as left out: 2 + 1.
    drop(kSingleFrame, {dir / "a", dir / "folder", dir / "missing", dir / "SHA256SUMS"});
    chooser.answer = dir / "SHA256SUMS";
    save();
    EXPECT_EQ(contents(dir / "SHA256SUMS"), peer(dir.path(), "sha256sum a"));
    EXPECT_TRUE(answers.lastText().contains(
        "未列入 3 个文件：2 个无法读取（或是文件夹、已不存在），1 个是这份清单本身或它的签名。"))
        << answers.lastText().toStdString();
}

TEST_F(SaveList, StaleSignaturesAreRemovedOnlyWhenTheUserSaysSo) {
    dir.write("a", "abc");
    drop(kSingleFrame, {dir / "a"});
    // The stale signatures are rewritten before each round, so the "yes" round finds them again
    // even though the "no" round kept them.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        dir.write("SHA256SUMS.gpg", "old");
        dir.write("SHA256SUMS.sig", "old");
        answers.questions.clear();
        answers.yes = yes;
        chooser.answer = dir / "SHA256SUMS";
        save();
        ASSERT_EQ(answers.questions.size(), 1u);
        // The stale files are listed one per CRLF-ended line.
        EXPECT_TRUE(answers.questions[0].text.contains("SHA256SUMS.gpg\r\nSHA256SUMS.sig\r\n"));
        EXPECT_EQ(fs::exists(dir / "SHA256SUMS.gpg"), !yes);
        EXPECT_EQ(fs::exists(dir / "SHA256SUMS.sig"), !yes);
        EXPECT_EQ(contents(dir / "SHA256SUMS"), peer(dir.path(), "sha256sum a"));
    }
    // None beside it: nothing asked.
    answers.questions.clear();
    // After the "yes" round no signature is left, so this save must not ask.
    save();
    EXPECT_TRUE(answers.questions.empty());
}

TEST_F(SaveList, FailuresSaySoAndLoseNothing) {
    // Nothing reported yet.
    save();
    EXPECT_EQ(answers.lastText(), QString::fromUtf8(kDropFirst));
    EXPECT_EQ(chooser.shown, 0);

    dir.write("a", "abc");
    drop(kSingleFrame, {dir / "a"});
    const QString before = resultText();
    // Cancel: nothing at all.
    const std::size_t boxesBefore = answers.boxes.size();
    // An empty answer is Cancel: the box count must not change.
    chooser.answer.clear();
    save();
    EXPECT_EQ(answers.boxes.size(), boxesBefore);
    // A folder that cannot be written to.
    chooser.answer = dir / "no such folder/SHA256SUMS";
    save();
    EXPECT_TRUE(answers.lastText().startsWith("校验清单没有保存：")) << answers.lastText().toStdString();
    EXPECT_EQ(resultText(), before);
    // Only unreadable files.
    drop(kSingleFrame, {dir / "missing"});
    chooser.answer = dir / "SHA256SUMS";
    save();
    EXPECT_TRUE(answers.lastText().startsWith("没有可以列入清单的文件")) << answers.lastText().toStdString();
    EXPECT_FALSE(fs::exists(dir / "SHA256SUMS"));
    // The box replaced by another page's text: its reports are no longer there to save.
    drop(kSingleFrame, {dir / "a"});
    // Switching pages replaces the box's text, and the earlier reports must no longer be saved.
    clickOuterTab(0);
    save();
    EXPECT_EQ(answers.lastText(), QString::fromUtf8(kDropFirst));
}

TEST_F(SaveList, SignedWithTheUsersKeyOrNothingIsSaved) {
    TempDir home;
    ::chmod(home.path().c_str(), 0700);
    ::setenv("GNUPGHOME", home.path().c_str(), 1);
    dir.write("a", "abc");
    drop(kSingleFrame, {dir / "a"});
    chooser.answer = dir / "SHA256SUMS";
    save(true);
    EXPECT_TRUE(answers.lastText().contains("no secret key")) << answers.lastText().toStdString();
    // With no secret key the unsigned list is not kept either: only "a" remains.
    EXPECT_EQ(filesIn(dir.path()), 1u);

    const std::string gpg = "gpg --homedir " + shellQuoted(home.path()) +
                            " --batch --pinentry-mode loopback --passphrase '' --quiet ";
    // The key is made with an empty passphrase through loopback pinentry, so the test never waits
    // for a prompt.
    ASSERT_EQ(std::system(
                  (gpg + "--quick-gen-key 'Publisher <p@example.invalid>' ed25519 sign never >/dev/null 2>&1")
                      .c_str()),
              0);
    // The exported public key gives gpgv a keyring that holds only this key.
    ASSERT_EQ(
        std::system(
            (gpg + "--output " + shellQuoted(home / "public.gpg") + " --export >/dev/null 2>&1").c_str()),
        0);
    save(true);
    EXPECT_TRUE(answers.lastText().contains("签名已保存：")) << answers.lastText().toStdString();
    // An armored detached signature, SHA256SUMS.asc, must verify against the saved list.
    EXPECT_EQ(commandOutput("gpgv --keyring " + shellQuoted(home / "public.gpg") + " " +
                            shellQuoted(dir / "SHA256SUMS.asc") + " " + shellQuoted(dir / "SHA256SUMS") +
                            " >/dev/null 2>&1; echo $?"),
              "0");
    // Stops the agents gpg started for this home before the TempDir is removed. GNUPGHOME is then
    // cleared so later tests use their own home.
    std::system(("gpgconf --homedir " + shellQuoted(home.path()) + " --kill all >/dev/null 2>&1").c_str());
    ::unsetenv("GNUPGHOME");
}

TEST_F(SaveList, TheMenuAndTheKeysOfferIt) {
    QAction* plain = handlers.findChild<QAction*>("saveList");
    QAction* signedList = handlers.findChild<QAction*>("saveSignedList");
    EXPECT_EQ(plain->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(signedList->shortcut(), QKeySequence("Ctrl+Shift+S"));
    EXPECT_TRUE(window.actions().contains(plain));

    // The event goes to the viewport, where a text box receives mouse events. The menu is then
    // found among the visible top-level widgets by its object name.
    QContextMenuEvent event(QContextMenuEvent::Mouse, {5, 5}, window.resultBox()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(window.resultBox()->viewport(), &event);
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "jiaoyanResultMenu" && w->isVisible())
            menu = static_cast<QMenu*>(w);
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains("保存为校验清单…"));
    EXPECT_TRUE(texts.contains("保存并签名…"));
    menu->close();

    // Only on the single-file page.
    window.outerTabs()->setCurrentIndex(1);
    EXPECT_FALSE(plain->isEnabled());
    window.outerTabs()->setCurrentIndex(0);
    EXPECT_TRUE(plain->isEnabled());
}

} // namespace

namespace {

// The platform's dialog itself: where it starts, the name and filters it offers, and
// that it asks before replacing a file (Qt's own confirmation).
TEST(RealSaveDialog, StartsInTheFolderWithTheNameAndAsksBeforeReplacing) {
    TempDir dir;
    QWidget over;
    over.show();
    bool answered = false;
    QString answer = "unset";
    SaveChooser::current().choose(&over, QString::fromStdString(dir.path()), "SHA256SUMS",
                                  {"SHA-256 校验清单 (SHA256SUMS *.sha256)", "所有文件 (*)"},
                                  [&](const QString& path) {
                                      answered = true;
                                      answer = path;
                                  });
    // The dialog is a child of `over`, found by its object name. It stays visible while choose has
    // already returned.
    auto* dialog = over.findChild<QFileDialog*>("jiaoyanSaveChooser");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(dir.path()));
    EXPECT_EQ(dialog->selectedFiles().value(0), QString::fromStdString(dir / "SHA256SUMS"));
    EXPECT_EQ(dialog->nameFilters().size(), 2);
    // `answered` is still false here, so choose does not block. The callback runs only when the
    // dialog closes.
    EXPECT_FALSE(answered) << "the dialog never waits in a loop of its own";
    // Rejecting stands for Cancel: the callback gets an empty path.
    dialog->reject();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, QString());
}

} // namespace
