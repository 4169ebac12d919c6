/*
 * Builds the checksum-list page's output and drives its check. ListPage::check starts one list
 * check through DigestTask, waits for it under the window, then shows a text report in the result
 * box and, once the box is filled, a verdict box. The report comes from listReport. The verdict
 * text comes from verdictText, which chooses either one sentence for the whole run or, for
 * ListsVerdict::Kind::Files, one paragraph per dropped file built by fileVerdict. Every handler is
 * posted to the shared queue, so a reset or a second check waits its turn behind a running one.
 */
#include "ListPage.h"

#include "Catalog.h"
#include "CheckedLists.h"
#include "DigestTask.h"
#include "ListsVerdict.h"
#include "MainWindow.h"
#include "MessageSink.h"
#include "ProgressWindow.h"
#include "ResultBox.h"
#include "SignatureLines.h"

#include <algorithm>

namespace jiaoyan::ui {
namespace {

// Passed to DigestTask::startListCheck as its second argument for every check this page starts.
constexpr std::size_t kMostListLines = 10000;

std::string number(std::size_t n) { return std::to_string(n); }

// Lines of a voice, in the user's language, each ended with `after`.
std::string said(const std::vector<Phrase>& lines, const char* after) {
    // Each phrase is translated through Phrase::shown and followed by `after`, including the last
    // one; an empty vector gives an empty string.
    std::string text;
    for (const Phrase& line : lines)
        text += line.shown() + after;
    return text;
}

std::string listReport(const ListsOutcome& outcome) {
    // Lists come in outcome order, each with its own lines. The summary lines that follow cover
    // the whole outcome.
    std::string report;
    // Totals the entries each list left out of its report, so one "more files not listed" line
    // covers all lists.
    std::size_t unlisted = 0;
    for (const CheckedList& list : outcome.lists) {
        // A list's name is printed only when it could be ambiguous: with several lists, or when
        // files were dropped alongside. A single list dropped alone gets no header.
        if (outcome.lists.size() > 1 || outcome.filesGiven)
            report += translated("清单：{list}\r\n", {{"list", shownName(list.path)}});
        // An unreadable list gets its header and the error, then none of its signature,
        // malformed-line count or entries.
        if (!list.error.empty()) {
            report += translated("无法读取清单  {list}：{error}\r\n",
                                 {{"list", shownName(list.path)}, {"error", list.error.shown()}});
            continue;
        }
        report += said(signatureLines(list.signature, SignatureVoice::Window), "\r\n");
        if (list.malformed)
            report += translated("清单中有 {count} 行不是校验行，已略过\r\n", {{"count", number(list.malformed)}});
        unlisted += list.unkept;
        for (const CheckedList::Entry& e : list.entries) {
            // A missing entry is reported as not found whatever its status. Any status other than
            // Ok or Failed reads as unreadable.
            const char* line = e.missing                                 ? "未找到  {name}\r\n"
                               : e.status == EntryResult::Status::Ok     ? "成功  {name}\r\n"
                               : e.status == EntryResult::Status::Failed ? "失败  {name}\r\n"
                                                                         : "无法读取  {name}\r\n";
            report += translated(line, {{"name", shownName(e.name)}});
        }
    }
    if (unlisted)
        report += translated("…… 另有 {count} 个文件未列出\r\n", {{"count", number(unlisted)}});
    // The total counts only checked files. With ok 3, failed 1 and unreadable 0 it prints 4, and
    // missing files appear only in the separate line below.
    report += translated("共 {total} 个文件：成功 {ok} 个，失败 {failed} 个，无法读取 {unreadable} 个\r\n",
                   {{"total", number(outcome.ok + outcome.failed + outcome.unreadable)},
                    {"ok", number(outcome.ok)},
                    {"failed", number(outcome.failed)},
                    {"unreadable", number(outcome.unreadable)}});
    if (outcome.missing)
        report += translated("另有 {count} 个文件不在清单所在的文件夹中，没有校验\r\n",
                       {{"count", number(outcome.missing)}});
    // Dropped files that no list names get a line of their own. The wording tells apart "no list
    // was found at all" from "lists exist but none names this file".
    for (const CheckedFile& file : outcome.files)
        if (file.lists.empty())
            report +=
                translated(outcome.lists.empty() ? "旁边没有找到校验清单  {name}\r\n" : "没有清单列出  {name}\r\n",
                     {{"name", shownName(fileNameOf(file.path))}});
    if (outcome.cancelled)
        report += translated("已取消：其余文件没有校验\r\n");
    return report;
}

// A file's decision, in a paragraph of its own.
std::string fileVerdict(const ListsOutcome& outcome, const CheckedFile& file, const FileDecision& decision) {
    // Every paragraph starts with the file's bare name; the verdict text is appended to it.
    std::string verdict = translated("{name}：", {{"name", shownName(fileNameOf(file.path))}});
    // Turns an index into file.entries into the list name, line number and entry name. entry.list
    // is an index into outcome.lists.
    const auto entryOf = [&](std::size_t e) {
        const FileEntry& entry = file.entries[e];
        return Fields{{"list", shownName(outcome.lists[entry.list].path)},
                      {"line", number(entry.lineNumber)},
                      {"name", shownName(entry.name)}};
    };
    // Not named, unreadable and failed-list verdicts end the paragraph at once. A mismatch names
    // each disagreeing entry. SignerMissing and Intact fall through to the "matches" text with its
    // notes.
    switch (decision.verdict) {
    case FileDecision::Verdict::NotNamed: return verdict + translated("没有一份清单列出这个文件，没有校验!");
    case FileDecision::Verdict::Unreadable: return verdict + translated("无法读取，没有校验!");
    case FileDecision::Verdict::ListFailed:
        return verdict + translated("有列出它的清单无法使用! 无法确认文件是否完好，谨防假冒文件!");
    case FileDecision::Verdict::Mismatch:
        verdict += translated("与清单不符! 谨防假冒文件!");
        for (std::size_t e : decision.disagreeing)
            verdict += translated("\n不符：清单 {list} 第 {line} 行的 {name}", entryOf(e));
        return verdict;
    case FileDecision::Verdict::SignerMissing:
    case FileDecision::Verdict::Intact: break;
    }
    verdict += translated("与清单相符，文件完好。");
    // Entries that matched only by the last part of their name are named so the user can see which
    // line was used.
    for (std::size_t e : decision.matchedByLastPart)
        verdict += translated("\n按文件名相符：清单 {list} 第 {line} 行的 {name}", entryOf(e));
    // Whether each list is what its publisher signed, each line said once.
    std::vector<std::string> lines;
    // Signature lines of every list that names the file, compared by their shown text. Two lists
    // with the same signer therefore add a line once.
    for (std::size_t list : file.lists)
        for (const Phrase& line : signatureLines(outcome.lists[list].signature, SignatureVoice::Window))
            if (std::find(lines.begin(), lines.end(), line.shown()) == lines.end())
                lines.push_back(line.shown());
    for (const std::string& line : lines)
        verdict += "\n" + line;
    // The two notes are independent and can both be appended after the signature lines.
    if (decision.damageOnly)
        verdict += translated("\n只有 CRC-32、xxHash 或短校验值（不足 128 位）与文件相符："
                              "它们只能发现损坏，不能证明文件真实");
    if (decision.signatureUnearned)
        verdict += translated("\n签名有效的清单没有用密码学校验值列出这个文件：不能证明文件真实");
    return verdict;
}

std::string verdictText(const ListsOutcome& outcome, const ListsVerdict& verdict) {
    using Kind = ListsVerdict::Kind;
    // Every kind except Files is a single sentence for the whole run; Files breaks out to the
    // per-file paragraphs below.
    switch (verdict.kind) {
    case Kind::Cancelled: return translated("校验已取消! 已校验的文件见结果框。");
    case Kind::MalformedSignedList: return translated("清单不是格式完好的签名清单! 清单可能被篡改过!");
    case Kind::BadSignature: return translated("清单的签名无效或签名密钥已吊销! 清单可能被篡改过!");
    case Kind::UncheckableSignature:
        return translated("清单的签名无法检查! 无法确认清单是否真实，谨防假冒文件!");
    case Kind::ListUnreadable: return translated("有校验清单无法读取! 无法确认文件是否完好，谨防假冒文件!");
    case Kind::NoListBeside:
        return translated(
            "文件旁边没有找到列出它的校验清单! 请把发布的校验值粘贴到“输入文件信息比对校验”页校验。");
    case Kind::NoListDropped: return translated("没有拖入校验清单!");
    case Kind::Files: break;
    case Kind::NothingFound: return translated("清单中的文件一个也没找到!");
    case Kind::NothingToCheck: return translated("清单中没有可以校验的文件!");
    case Kind::SomeFailed: return translated("清单中有文件校验失败或无法读取! 谨防假冒文件!");
    case Kind::FoundPassed:
        return translated(
            "清单中找到的 {checked} 个文件全部校验成功! 另有 {missing} 个文件没有找到，没有校验。",
            {{"checked", number(verdict.checked)}, {"missing", number(verdict.missing)}});
    case Kind::AllPassed: return translated("清单中的文件全部校验成功!");
    }
    std::string text;
    // verdict.files is paired with outcome.files by index, so its entries must follow
    // outcome.files in order. Paragraphs are separated by one newline, with none before the first.
    for (std::size_t f = 0; f < verdict.files.size(); ++f)
        text += (f ? "\n" : "") + fileVerdict(outcome, outcome.files[f], verdict.files[f]);
    return text;
}

} // namespace

Handler ListPage::check(std::vector<std::string> lists) {
    // Each call starts a fresh task over all the given lists.
    auto task = DigestTask::startListCheck(lists, kMostListLines);
    // A cancel stops the work; what was checked so far still comes, once its worker
    // has finished, however often the wait for it is cancelled too.
    while (!co_await TaskWait(task, &m_context.window()))
        task->cancel();
    // Takes whatever part was finished even after a cancel. Without any result an empty outcome is
    // reported, rather than nothing.
    const ListsOutcome outcome = task->takePartialResult().value_or(ListsOutcome{});
    m_context.showResult(QByteArray::fromStdString(listReport(outcome)));
    // The verdict box opens only after the result box has taken the whole report, so the report is
    // visible behind it.
    co_await BoxFilled(m_context.window().resultBox());
    co_await InformationBox(verdictText(outcome, listsVerdict(outcome)).c_str());
}

void ListPage::take(std::vector<std::string> paths) {
    // Kept so that verify can run the same lists again; check gets its own copy.
    m_lists = std::move(paths);
    m_context.post(check(m_lists));
}

// Without lists dropped since the last reset, verify only shows the "drop first" box.
void ListPage::verify() { m_context.post(m_lists.empty() ? dropFirst() : check(m_lists)); }

void ListPage::reset() {
    // Goes through the queue, so it waits for a running check instead of clearing the box under
    // it.
    m_context.post(immediately([this] {
        m_lists.clear();
        m_context.showResult({});
    }));
}

} // namespace jiaoyan::ui
