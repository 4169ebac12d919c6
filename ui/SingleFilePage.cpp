#include "SingleFilePage.h"

#include "Catalog.h"
#include "DigestTask.h"
#include "FileSource.h"
#include "FolderFiles.h"
#include "ListSaving.h"
#include "ListWriting.h"
#include "MainWindow.h"
#include "ProgressWindow.h"
#include "MessageSink.h"
#include "ResultBox.h"
#include "SaveChooser.h"

#include <QFile>

#include <algorithm>

namespace jiaoyan::ui {
namespace {

constexpr const char* kReportSeparator = "==============================\r\n";

// A line for each part of a folder that could not be read, and what that means.
std::string gapsOf(const FolderFiles& folder, std::size_t reported) {
    std::string text;
    for (const FolderFiles::Gap& gap : folder.unreadable())
        text +=
            translated(gap.folder ? "无法读取文件夹 {path}：{reason}\r\n" : "无法读取 {path}：{reason}\r\n",
                       {{"path", shownName(gap.path)}, {"reason", gap.reason.shown()}});
    text += translated("共报告 {reported} 个文件，另有 {unreadable} 处无法读取：这个文件夹没有完整校验!\r\n",
                       {{"reported", std::to_string(reported)}, {"unreadable", std::to_string(folder.unreadable().size())}});
    return text;
}

// The page's text is made on the task's thread as the reports come, in pieces that
// end between two reports, each taken at its full size at once: the box hands a
// piece back to the system once it has taken it in, so that the reports of a folder
// of many files are held once, and no longer than they have to be.
constexpr qsizetype kPieceBytes = 32 << 20;

void addReport(QByteArrayList& text, const std::string& report) {
    const bool first = text.isEmpty();
    const qsizetype more = (first ? 0 : qstrlen(kReportSeparator)) + static_cast<qsizetype>(report.size());
    if (first || text.back().size() + more > kPieceBytes) {
        text.append(QByteArray());
        text.back().reserve(std::max(more, kPieceBytes));
    }
    if (!first)
        text.back() += kReportSeparator;
    text.back() += QByteArrayView(report);
}

// On a task's thread: the reports of the files under a folder, each opened beneath
// it without following links, and the parts that could not be read; none when cancelled.
QByteArrayList folderReports(const FolderFiles& folder, DigestTask& self, ReportedFiles& files) {
    std::uint64_t total = 0, before = 0;
    for (const FolderFiles::File& f : folder.files())
        total += static_cast<std::uint64_t>(f.size);
    QByteArrayList reports;
    std::size_t reported = 0;
    const std::size_t count = folder.files().size();
    for (std::size_t i = 0; i < count; ++i) {
        const FolderFiles::File& f = folder.files()[i];
        if (count > 1)
            self.setDetail(DigestTask::fileOfFiles(i + 1, count, fileNameOf(f.path)));
        const std::uint64_t at = before;
        before += static_cast<std::uint64_t>(f.size);
        FileSource source(folder.descriptor(), f.beneath);
        if (source.foundLink())
            continue; // a link put in place since the listing, left out like any other
        const FileReport report = DigestTask::reportOf(f.path, self.jobFor(DigestSet::report(), at, total), &source);
        if (report.status == DigestOutcome::Status::Cancelled)
            return {};
        addReport(reports, report.text);
        files.add(f.path, report.digests);
        ++reported;
    }
    if (!folder.unreadable().empty())
        addReport(reports, gapsOf(folder, reported));
    return reports;
}

// The reports' text in pieces, and what a checksum list needs of each file reported.
struct Reports {
    QByteArrayList text;
    std::shared_ptr<ReportedFiles> files;
};

// On a task's thread: the reports of the files dropped, or of those under a dropped
// folder, in order; none when cancelled.
QByteArrayList reportsOf(const std::vector<std::string>& paths, DigestTask& self, ReportedFiles& files) {
    if (paths.size() == 1) {
        const FolderFiles folder(paths.front());
        if (folder.isFolder() && (!folder.files().empty() || !folder.unreadable().empty()))
            return folderReports(folder, self, files);
    }
    // Files, or a folder with no file in it: as it always was.
    std::uint64_t total = 0, before = 0;
    for (const std::string& f : paths)
        total += regularFileBytes(f);
    QByteArrayList reports;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths.size() > 1)
            self.setDetail(DigestTask::fileOfFiles(i + 1, paths.size(), fileNameOf(paths[i])));
        const FileReport report = DigestTask::reportOf(paths[i], self.jobFor(DigestSet::report(), before, total));
        if (report.status == DigestOutcome::Status::Cancelled)
            return {};
        before += regularFileBytes(paths[i]);
        addReport(reports, report.text);
        files.add(paths[i], report.digests);
    }
    return reports;
}

} // namespace

void SingleFilePage::show(std::vector<std::string> paths) { m_context.post(reports(std::move(paths))); }

void SingleFilePage::clearOnOuterTabClick() {
    m_context.post(immediately([this] { m_context.showResult({}); }));
}

// No MD2 is made here. Several files, or the files of a folder, are reported one
// after another under one progress window.
Handler SingleFilePage::reports(std::vector<std::string> paths) {
    auto task =
        DigestTask::startWork<Reports>(shownName(fileNameOf(paths.front())), [paths](DigestTask& self) {
            Reports made{{}, std::make_shared<ReportedFiles>()};
            made.text = reportsOf(paths, self, *made.files);
            return made;
        });
    if (!co_await TaskWait(task, &m_context.window())) {
        task->cancel();
        co_return;
    }
    std::optional<Reports> made = task->takeResult();
    if (!made || made->text.isEmpty())
        co_return;
    m_context.showReports(std::exchange(made->text, {}), std::move(made->files));
    co_await BoxFilled(m_context.window().resultBox());
}

// ---- Saving the reports as a checksum list ----

namespace {

QString shown(const char* source) { return QString::fromUtf8(Catalog::text(source)); }

QStringList listFilters() {
    QStringList filters;
    for (const char* filter : {"SHA-256 校验清单 (SHA256SUMS *.sha256)", "SHA-512 校验清单 (SHA512SUMS *.sha512)",
                               "SHA-1 校验清单 (SHA1SUMS *.sha1)", "MD5 校验清单 (MD5SUMS *.md5)", "SFV 校验清单 (*.sfv)",
                               "所有文件 (*)"})
        filters << shown(filter);
    return filters;
}

std::string number(std::size_t n) { return std::to_string(n); }

// What was left out, one sentence; empty when nothing was.
std::string leftOutText(const MadeList& made) {
    if (made.leftOut() == 0)
        return {};
    std::string parts;
    auto add = [&](std::size_t n, const char* what) {
        if (n)
            parts += (parts.empty() ? "" : Catalog::text("，")) + translated(what, {{"count", number(n)}});
    };
    add(made.unread, "{count} 个无法读取（或是文件夹、已不存在）");
    add(made.ownFiles, "{count} 个是这份清单本身或它的签名");
    add(made.unnamable, "{count} 个名字含换行，SFV 清单写不下");
    return translated("未列入 {count} 个文件：{parts}。\r\n", {{"count", number(made.leftOut())}, {"parts", parts}});
}

std::string refusalText(const std::string& name, DigestKind kind) {
    const std::string algorithm = algorithmOf(kind).name;
    return translated("「{name}」是 {algorithm} 清单的名字，这里算出的只有 MD5、SHA1、SHA256、SHA512 和 CRC32："
                      "请换一个名字（如 SHA256SUMS），或用 jiaoyan-cli sum {algorithm} 做这份清单。",
                      {{"name", shownName(name)}, {"algorithm", algorithm}});
}

std::string staleQuestion(const std::string& listPath, const std::vector<std::string>& stale) {
    std::string text = translated("{list} 旁边有旧的签名文件：\r\n", {{"list", shownName(fileNameOf(listPath))}});
    for (const std::string& s : stale)
        text += shownName(fileNameOf(s)) + "\r\n";
    return text + Catalog::text("新清单保存后它们就不再相符，留着会被当作清单遭篡改。保存后删除它们吗？");
}

struct SaveWork {
    MadeList made;
    SavedList saved;
    std::vector<std::string> notRemoved; // stale signatures that could not be removed
};

std::string outcomeText(const std::string& listPath, const SaveWork& work, bool staleKept) {
    const std::string name = shownName(listPath);
    if (work.made.written == 0)
        return Catalog::text("没有可以列入清单的文件，清单没有保存。\r\n") + leftOutText(work.made);
    if (!work.saved.saved) {
        if (work.saved.cancelled)
            return Catalog::text("没有输入密码：清单没有签名，也没有保存。");
        return translated("校验清单没有保存：{error}\r\n窗口中的结果都还在。",
                          {{"error", work.saved.error.shown()}});
    }
    std::string text = translated("校验清单已保存：{name}\r\n列入 {count} 个文件。\r\n",
                                  {{"name", name}, {"count", number(work.made.written)}}) +
                       leftOutText(work.made);
    if (!work.saved.signaturePath.empty())
        text += translated("签名已保存：{file}（密钥 {key}）\r\n",
                           {{"file", shownName(work.saved.signaturePath)}, {"key", work.saved.signer}});
    for (const std::string& s : work.notRemoved)
        text += translated("旧的签名 {file} 删除不了，它与新清单不相符。\r\n", {{"file", shownName(s)}});
    if (staleKept)
        text += Catalog::text("旧的签名文件留在原处，它们与新清单不相符。\r\n");
    return text;
}

} // namespace

void SingleFilePage::saveList(bool sign) { m_context.post(savedList(sign)); }

Handler SingleFilePage::savedList(bool sign) {
    const std::shared_ptr<const ReportedFiles> files = m_context.reportedFiles();
    if (!files || files->empty()) {
        co_await InformationBox(Catalog::text(kDropFirst));
        co_return;
    }
    const QString chosen = co_await SavePathChosen(&m_context.window(), QFile::decodeName(commonFolderOf(*files).c_str()),
                                                   QStringLiteral("SHA256SUMS"), listFilters());
    if (chosen.isEmpty())
        co_return;
    const std::string listPath = QFile::encodeName(chosen).toStdString();
    const ListFormat format = listFormatOfName(fileNameOf(listPath));
    if (format.refused) {
        co_await InformationBox(refusalText(fileNameOf(listPath), *format.refused).c_str());
        co_return;
    }
    const std::vector<std::string> stale = staleSignatures(listPath, sign);
    const bool removeStale =
        !stale.empty() && co_await QuestionBox(shown("保存校验清单"), QString::fromStdString(staleQuestion(listPath, stale)));

    // Off the window's thread: a list of many files, a disk that is slow, a passphrase asked.
    auto task = DigestTask::startWork<SaveWork>(shownName(fileNameOf(listPath)), [=](DigestTask& self) {
        SaveWork work;
        work.made = makeList(*files, listPath, format);
        if (work.made.written == 0 || self.isCancelled())
            return work;
        ListSave save;
        save.listPath = listPath;
        save.bytes = std::move(work.made.bytes);
        save.sign = sign;
        work.saved = jiaoyan::saveList(save);
        if (work.saved.saved && removeStale)
            for (const std::string& s : stale)
                if (std::remove(s.c_str()) != 0)
                    work.notRemoved.push_back(s);
        return work;
    });
    if (!co_await TaskWait(task, &m_context.window())) {
        task->cancel(); // nothing is saved once the list is made; a list being signed is whole or not at all
        co_return;
    }
    const std::optional<SaveWork> work = task->takeResult();
    if (!work)
        co_return;
    co_await InformationBox(outcomeText(listPath, *work, !stale.empty() && !removeStale).c_str());
}

// ---- end of saving ----

} // namespace jiaoyan::ui
