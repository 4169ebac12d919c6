// Work off the window's thread: the progress window, Cancel, and MD2 in the
// background, made deterministic by a gate in the reading seam.
#include "DigestTaskTesting.h"
#include "CryptoProvider.h"
#include "Crc32.h"
#include "DigestTask.h"
#include "PageFixture.h"
#include "ProgressWindow.h"
#include "Verdicts.h"

#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace jiaoyan;
using namespace jiaoyan::ui;

namespace {

// Holds back every chunk of the tasks it applies to while closed; a gate left
// closed gives way after a minute, so a broken test fails rather than hangs.
class ReadGate {
public:
    // Holds the MD2 reads, or every other read.
    explicit ReadGate(bool md2Only)
        : ReadGate([md2Only](DigestSet digests, std::uint64_t) { return md2Only == digests.has(DigestKind::Md2); }) {}
    // Holds the chunks `holds` picks (asked in the order the chunks come).
    explicit ReadGate(std::function<bool(DigestSet, std::uint64_t offset)> holds) : m_holds(std::move(holds)) {
        testSeams::setBeforeChunk([this](DigestSet digests, std::uint64_t offset) {
            std::unique_lock lock(m_mutex);
            m_seen.push_back(digests);
            if (!m_holds(digests, offset))
                return;
            ++m_held;
            m_changed.wait_for(lock, kGiveWay, [this] { return !m_closed; });
            --m_held;
        });
    }
    ~ReadGate() {
        open();
        DigestTask::cancelAllAndWait(60000);
        testSeams::setBeforeChunk(nullptr);
    }
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_closed = false;
        }
        m_changed.notify_all();
    }
    // How many reads wait at the gate now.
    int held() {
        std::lock_guard lock(m_mutex);
        return m_held;
    }
    // Whether a read made exactly `digests`.
    bool saw(DigestSet digests) {
        std::lock_guard lock(m_mutex);
        return std::find(m_seen.begin(), m_seen.end(), digests) != m_seen.end();
    }
    bool sawMd2() {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_seen.begin(), m_seen.end(), [](DigestSet d) { return d.has(DigestKind::Md2); });
    }

private:
    static constexpr std::chrono::seconds kGiveWay{60};
    std::function<bool(DigestSet, std::uint64_t)> m_holds;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    int m_held = 0;
    std::vector<DigestSet> m_seen;
};

// The progress window on the screen now, if any.
ProgressWindow* visibleProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<ProgressWindow*>(w); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// Watches for the progress window while a handler waits, and acts on it once.
class ProgressWatcher {
public:
    enum class Act { Nothing, Cancel, Run };
    explicit ProgressWatcher(Act act, std::function<void()> run = {}) : m_act(act), m_run(std::move(run)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }
    bool seen() const { return m_seen; }

private:
    void poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<ProgressWindow*>(w);
            if (!progress || !progress->isVisible() || m_seen)
                continue;
            m_seen = true;
            EXPECT_FALSE(progress->isModal()) << "the window stays usable, and closable";
            if (m_act == Act::Cancel)
                QTest::mouseClick(progress->findChild<QPushButton*>("cancel"), Qt::LeftButton);
            else if (m_act == Act::Run)
                m_run();
        }
    }
    Act m_act;
    std::function<void()> m_run;
    QTimer m_timer;
    bool m_seen = false;
};

// The message followed by its own CRC-32 (little-endian): every such file has the
// CRC-32 2144DF1C, whatever the message.
std::string withOwnCrc(std::string message) {
    Crc32 crc;
    crc.add({reinterpret_cast<const std::uint8_t*>(message.data()), message.size()});
    for (int shift = 0; shift < 32; shift += 8)
        message += static_cast<char>((crc.value() >> shift) & 0xFF);
    return message;
}

class Responsiveness : public PageFixture {
protected:
    std::string a = dir.write("a.bin", std::string(300000, 'a'));
    std::string aCopy = dir.write("a-copy.bin", std::string(300000, 'a'));
    std::string b = dir.write("b.bin", std::string(300000, 'b'));
};

// The progress window's delay for the waits made while it lives.
class ProgressDelay {
public:
    explicit ProgressDelay(int ms) : m_before(TaskWait::standardDelay()) { TaskWait::setStandardDelay(ms); }
    ~ProgressDelay() { TaskWait::setStandardDelay(m_before); }

private:
    int m_before;
};

// A read done within the window's delay shows no window. The delay is a minute here,
// so that the read is done within it however busy the machine is.
TEST_F(Responsiveness, QuickFilesShowNoProgressWindowAndTheSinglePageMakesNoMd2) {
    ReadGate gate(false);
    ProgressDelay delay(60000);
    const std::string tiny = dir.write("tiny", "abc");
    ProgressWatcher watcher(ProgressWatcher::Act::Nothing);
    drop(kSingleFrame, {tiny});
    EXPECT_EQ(resultText(), shown(reportOf(tiny)));
    EXPECT_FALSE(watcher.seen());
    DigestTask::cancelAllAndWait(60000);
    EXPECT_FALSE(gate.sawMd2()) << "the single-file page throws its list away, so MD2 is never made";
}

TEST_F(Responsiveness, CancelLeavesThePageAsBeforeTheDrop) {
    ReadGate gate(false);
    drop(kCheckFrame, {a});
    const QString before = resultText();
    const FileDigests digestsBefore = check;
    ASSERT_EQ(digestsBefore.size(), 6u);

    gate.close();
    ProgressWatcher watcher(ProgressWatcher::Act::Cancel);
    drop(kCheckFrame, {b});
    EXPECT_TRUE(watcher.seen());
    EXPECT_EQ(resultText(), before);
    EXPECT_EQ(check.size(), 6u);
    EXPECT_EQ(check[1], digestsBefore[1]);

    // The same on the comparison page: nothing appended, the slot kept.
    gate.open();
    drop(kFile1Frame, {a});
    const QString compareBefore = resultText();
    gate.close();
    ProgressWatcher again(ProgressWatcher::Act::Cancel);
    drop(kFile1Frame, {b});
    EXPECT_TRUE(again.seen());
    EXPECT_EQ(resultText(), compareBefore);
    EXPECT_EQ(file1[1], digestsBefore[1]);
}

// Identical bytes make every digest equal: the verdict needs no MD2.
TEST_F(Responsiveness, IdenticalFilesAreTheSameWithoutWaitingForMd2) {
    ReadGate gate(true);
    gate.close();
    drop(kFile1Frame, {a});
    drop(kFile2Frame, {aCopy});
    click(kCompareVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kFilesSame));
    ASSERT_TRUE(handlers.pendingMd2(PageHandlers::Slot::File1));
    EXPECT_FALSE(handlers.pendingMd2(PageHandlers::Slot::File1)->isFinished());

    // A file changed since its report is no evidence: the verdict waits for MD2,
    // which that file no longer has.
    dir.write("a-copy.bin", std::string(300000, 'a') + "!");
    ProgressWatcher opener(ProgressWatcher::Act::Run, [&] { gate.open(); });
    click(kCompareVerifyButton);
    EXPECT_TRUE(opener.seen());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kFilesDiffer));
}

// Different bytes that agree on the five ready digests (one CRC-32, the providers'
// four unavailable) must wait for MD2.
TEST_F(Responsiveness, DifferentBytesWithTheSameFiveDigestsWaitForMd2) {
    for (std::uint32_t algorithm : {crypto::CALG_MD5, crypto::CALG_SHA1, crypto::CALG_SHA_256, crypto::CALG_SHA_512})
        crypto::setAlgorithmAvailable(algorithm, false);
    const std::string x = dir.write("x.bin", withOwnCrc(std::string(300000, 'x')));
    const std::string y = dir.write("y.bin", withOwnCrc(std::string(300000, 'y')));
    ReadGate gate(true);
    gate.close();
    drop(kFile1Frame, {x});
    drop(kFile2Frame, {y});
    ASSERT_EQ(file1[5], file2[5]) << "the fixture's files share their CRC-32";
    ASSERT_EQ(file1[1], file2[1]);

    // Cancel abandons the verify: no box, and the MD2 goes on.
    {
        ProgressWatcher cancel(ProgressWatcher::Act::Cancel);
        click(kCompareVerifyButton);
        EXPECT_TRUE(cancel.seen());
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_FALSE(handlers.pendingMd2(PageHandlers::Slot::File1)->isCancelled());
    }
    ProgressWatcher opener(ProgressWatcher::Act::Run, [&] { gate.open(); });
    click(kCompareVerifyButton);
    EXPECT_TRUE(opener.seen());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kFilesDiffer));
    EXPECT_EQ(file1[0].size(), 32u);
    EXPECT_NE(file1[0], file2[0]);
    crypto::resetAvailability();
}

TEST_F(Responsiveness, ADifferenceFoundWithoutMd2GivesTheVerdictAtOnce) {
    ReadGate gate(true);
    gate.close();
    drop(kFile1Frame, {a});
    drop(kFile2Frame, {b});
    ProgressWatcher watcher(ProgressWatcher::Act::Nothing);
    click(kCompareVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kFilesDiffer));
    EXPECT_FALSE(watcher.seen());
    EXPECT_FALSE(handlers.pendingMd2(PageHandlers::Slot::File2)->isFinished());
}

TEST_F(Responsiveness, ANewDropOrResetCancelsTheSlotsMd2) {
    ReadGate gate(true);
    gate.close();
    drop(kFile1Frame, {a});
    auto first = handlers.pendingMd2(PageHandlers::Slot::File1);
    drop(kFile1Frame, {b});
    EXPECT_TRUE(first->isCancelled());
    auto second = handlers.pendingMd2(PageHandlers::Slot::File1);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isCancelled());
    click(kCompareResetButton);
    EXPECT_TRUE(second->isCancelled());
    EXPECT_EQ(handlers.pendingMd2(PageHandlers::Slot::File1), nullptr);

    drop(kCheckFrame, {a});
    auto check = handlers.pendingMd2(PageHandlers::Slot::Check);
    click(kCheckResetButton);
    EXPECT_TRUE(check->isCancelled());
}

TEST_F(Responsiveness, KnownValueWaitsOnlyWhenMd2IsSelected) {
    ReadGate gate(true);
    gate.close();
    drop(kCheckFrame, {a});
    ProgressWatcher none(ProgressWatcher::Act::Nothing);
    typeKnownValue(QString::fromStdString(check[1]));
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kCheckPassed));
    EXPECT_FALSE(none.seen());

    window.algorithmList()->setCurrentIndex(0);
    ProgressWatcher opener(ProgressWatcher::Act::Run, [&] { gate.open(); });
    typeKnownValue("not the md2");
    click(kCheckVerifyButton);
    EXPECT_TRUE(opener.seen());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kCheckFailed));
    EXPECT_EQ(check[0].size(), 32u);
}

// A value that is not the selected algorithm's reads the file a second time for the
// others of its length, with the progress window and its cancel as for any read.
TEST_F(Responsiveness, TheSecondReadOfAKnownValueShowsProgressAndCancels) {
    DigestJob job;
    job.digests = {DigestKind::Sm3};
    const std::string sm3 = digestFile(a, job).text(DigestKind::Sm3);
    ASSERT_EQ(sm3.size(), 64u);
    ReadGate gate(std::function<bool(DigestSet, std::uint64_t)>(
        [](DigestSet digests, std::uint64_t) { return digests.has(DigestKind::Sm3); }));
    drop(kCheckFrame, {a});
    const QString report = resultText();
    const std::size_t boxesBefore = boxes.boxes.size();
    typeKnownValue(QString::fromStdString(sm3));
    ASSERT_EQ(window.algorithmList()->currentText(), "SHA256");

    gate.close();
    ProgressWatcher canceller(ProgressWatcher::Act::Cancel);
    click(kCheckVerifyButton);
    EXPECT_TRUE(canceller.seen());
    EXPECT_TRUE(gate.saw({DigestKind::Sha3_256, DigestKind::Sm3})) << "the others of its length, and only they";
    EXPECT_EQ(boxes.boxes.size(), boxesBefore) << "a cancelled check gives no verdict";
    EXPECT_EQ(resultText(), report);

    ProgressWatcher opener(ProgressWatcher::Act::Run, [&] { gate.open(); });
    gate.close();
    click(kCheckVerifyButton);
    EXPECT_TRUE(opener.seen());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kCheckPassed));
    EXPECT_TRUE(resultText().contains(QString::fromUtf8("又读了一遍文件，算出 SHA3-256、SM3；这是 SM3 校验值")))
        << resultText().toStdString();
}

// The MD2 reads the file again: a file changed since its report gets no MD2.
TEST_F(Responsiveness, AFileChangedBeforeItsMd2HasNone) {
    ReadGate gate(true);
    gate.close();
    drop(kCheckFrame, {a});
    dir.write("a.bin", std::string(300000, 'z'));
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
    ::utimensat(AT_FDCWD, a.c_str(), times, 0);
    gate.open();
    window.algorithmList()->setCurrentIndex(0);
    typeKnownValue("x");
    click(kCheckVerifyButton);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(kCheckFailed));
    EXPECT_EQ(check[0], "");
    EXPECT_EQ(check[1].size(), 32u) << "the report's digests stay those of the version it read";
}

// A drop that arrives while another drop's file is being read runs after it, not
// inside it: the reports land in the order the files were dropped.
TEST_F(Responsiveness, DropsArrivingDuringAReportRunInOrder) {
    ReadGate gate(false);
    gate.close();
    window.outerTabs()->setCurrentIndex(1);
    auto second = fileUrls({b});
    // Once the first file's read waits at the gate, the second drop arrives; then the gate opens.
    bool secondDropped = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (secondDropped || gate.held() == 0)
            return;
        secondDropped = true;
        dragOnto(window.control(kFile2Frame), second.get(), {100, 40});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        gate.open();
    });
    poll.start(5);
    drop(kFile1Frame, {a});
    ASSERT_TRUE(secondDropped);
    settle();
    EXPECT_EQ(resultText(), shown("文件1文件信息：\r\n" + reportOf(a) +
                                  "==============================\r\n文件2文件信息：\r\n" + reportOf(b)));
    EXPECT_NE(file1[1], file2[1]);
}

} // namespace

namespace {

// The fallbacks: a page still answers when no thread is to be had or the reading
// throws, and the queue goes on after a handler that throws.
TEST_F(Responsiveness, NoThreadToBeHadTheFileIsStillReported) {
    testSeams::setThreadsAvailable(false);
    drop(kCheckFrame, {a});
    testSeams::setThreadsAvailable(true);
    EXPECT_EQ(resultText(), shown(reportOf(a)));
    EXPECT_EQ(check.size(), 6u);
}

TEST_F(Responsiveness, AReadThatThrowsIsAnUnreadableFile) {
    testSeams::setBeforeChunk([](DigestSet, std::uint64_t offset) {
        if (offset > 0)
            throw std::runtime_error("medium gone");
    });
    const std::string big = dir.write("big.bin", std::string(3 << 20, 'b'));
    drop(kSingleFrame, {big});
    testSeams::setBeforeChunk(nullptr);
    EXPECT_TRUE(resultText().endsWith(QString::fromUtf8("无法读取文件内容\n")));
    EXPECT_TRUE(resultText().contains(QString::fromUtf8("32位MD5：\n")));
}

Handler throwing() {
    throw std::runtime_error("handler failed");
    co_return;
}
Handler recording(std::vector<int>& ran, int n) {
    ran.push_back(n);
    co_return;
}

TEST(HandlerQueue, AHandlerThatThrowsDoesNotStopTheOnesAfterIt) {
    HandlerQueue queue;
    std::vector<int> ran;
    queue.post(recording(ran, 1));
    queue.post(throwing());
    queue.post(recording(ran, 2));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.isIdle());
}

TEST(TaskEvents, WithoutAnEventfdFinishedWorkIsStillNoticed) {
    TaskEvents events(-1);
    EXPECT_TRUE(events.polls());
    bool finished = false;
    QObject::connect(&events, &TaskEvents::finished, [&] { finished = true; });
    std::thread([&events] { events.notify(); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
}

} // namespace

namespace {

// Cancel during a list: what was checked so far stays, and the cancel is said.
TEST_F(Responsiveness, ACancelledListKeepsWhatWasChecked) {
    // a.bin comes first; after it, more files of several chunks than there are readers,
    // each held at the gate before its second chunk. The reader of a.bin takes one of
    // them once a.bin is read to its end, so a.bin's read is complete once that reader
    // waits at the gate too.
    const std::string zeros(32, '0');
    std::string list = "MD5 (a.bin) = " + zeros + "\n";
    const unsigned others = std::max(2u, std::thread::hardware_concurrency() + 1);
    for (unsigned i = 0; i < others; ++i) {
        const std::string name = "later" + std::to_string(i) + ".bin";
        dir.write(name, std::string(3 << 20, 'b'));
        list += "MD5 (" + name + ") = " + zeros + "\n";
    }
    const std::string sums = dir.write("SUMS", list);
    std::mutex mutex;
    std::optional<std::thread::id> readerOfA;
    std::set<std::thread::id> held;
    const std::uint64_t endOfA = 300000; // no other file's chunk starts there
    ReadGate gate([&](DigestSet, std::uint64_t offset) {
        std::lock_guard lock(mutex);
        if (offset == endOfA)
            readerOfA = std::this_thread::get_id();
        if (offset != 1u << 20)
            return false;
        held.insert(std::this_thread::get_id());
        return true;
    });
    auto aIsRead = [&] {
        std::lock_guard lock(mutex);
        return readerOfA && held.count(*readerOfA) > 0;
    };
    gate.close();
    // Cancel once a.bin is read and the progress window is up. The reads go on only once
    // the handler has asked the work to stop, which the window of the wait after the
    // cancel shows.
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ProgressWindow* progress = visibleProgressWindow();
        if (!progress || (!cancelled && !aIsRead()))
            return;
        if (cancelled) {
            gate.open();
            return;
        }
        cancelled = true;
        EXPECT_FALSE(progress->isModal()) << "the window stays usable, and closable";
        QTest::mouseClick(progress->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    });
    poll.start(10);
    drop(kListFrame, {sums});
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(resultText(), shown("清单没有签名：无法确认清单本身是否真实\r\n失败  a.bin\r\n共 1 个文件：成功 0 个，失败 1 个，无法读取 0 个\r\n已取消：其余文件没有校验\r\n"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("校验已取消! 已校验的文件见结果框。"));
}

} // namespace

namespace {

// A cancel of the wait that follows a cancel reads nothing yet: the list's outcome
// is read only once its worker has finished, held here at the gate until then.
TEST_F(Responsiveness, ASecondCancelStillWaitsForTheListsWorker) {
    const std::string zeros(32, '0');
    dir.write("big.bin", std::string(3 << 20, 'b'));
    const std::string sums = dir.write("SUMS", "MD5 (big.bin) = " + zeros + "\n");
    const std::uint64_t heldAt = 1u << 20;
    ReadGate gate([heldAt](DigestSet, std::uint64_t offset) { return offset == heldAt; });
    gate.close();
    int cancels = 0;
    bool readEarly = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ProgressWindow* progress = visibleProgressWindow();
        if (!progress || gate.held() == 0 || cancels == 2)
            return;
        ++cancels;
        QTest::mouseClick(progress->findChild<QPushButton*>("cancel"), Qt::LeftButton);
        if (cancels < 2)
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the handler goes on, if it would
        readEarly = !resultText().isEmpty() || !boxes.boxes.empty() || handlers.isIdle();
        gate.open();
    });
    poll.start(10);
    drop(kListFrame, {sums});
    EXPECT_EQ(cancels, 2);
    EXPECT_FALSE(readEarly) << "the outcome was read while its worker was still at work";
    EXPECT_EQ(resultText(), shown("清单没有签名：无法确认清单本身是否真实\r\n共 0 个文件：成功 0 个，失败 0 个，无法读取 0 个\r\n"
                                  "已取消：其余文件没有校验\r\n"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("校验已取消! 已校验的文件见结果框。"));
}

} // namespace
