// The transfer scheduler tick by tick: single transfers, batches, answer framing and timeouts.
#include "device/transfer_scheduler.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/device/line_fixture.h"
#include "tests/support/example_entries.h"
#include "timer/list_model.h"

namespace pelkam {
namespace {

using testing::LineTest;

// These cells pass the scheduler's check, so a selected row holding them is sent.
const ListCells kValidRow = {"月", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""};
// Differs from kValidRow only in the time 25:00, so that cell alone makes the row fail the check.
const ListCells kInvalidRow = {"月", "25:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""};
const ListCells kSeparator = {"-", "", "", "", "", "", ""};

// Keeps the scheduler's callbacks for the tests to compare, one list per kind. Order holds within
// a list but not between lists, so a test that needs to know when a callback came looks at the
// lists between ticks.
class RecordingTransferHost : public TransferHost {
  public:
    void EnableBatchWindow(bool bEnable) override { m_enables.push_back(bEnable); }
    void OnBatchRow(int nRow, bool bSent, int nRowsLeft) override {
        m_rows.push_back({nRow, bSent, nRowsLeft});
    }
    void OnTransferEnd(bool bAnswered) override { m_ends.push_back(bAnswered); }
    void OnPortLost() override { ++m_nLost; }
    // The arguments of one OnBatchRow call. The defaulted comparison lets a test check a whole
    // batch with one EXPECT_EQ on the vector.
    struct Row {
        int nRow;
        bool bSent;
        int nRowsLeft;
        bool operator==(const Row&) const = default;
    };
    std::vector<bool> m_enables;
    std::vector<Row> m_rows;
    std::vector<bool> m_ends;
    int m_nLost = 0;
};

// Drives the scheduler by hand, with one Tick() standing for 100 ms, and numbers the ticks from 1
// so that a test can say when the device answers and read back when a wait ended. Work done before
// the first Tick() counts as tick 0.
class TransferSchedulerTest : public LineTest {
  protected:
    // A list of nRows rows (valid unless given), with the rows of `selected` selected.
    void MakeList(int nRows, const std::set<int>& selected,
                  const std::vector<std::pair<int, ListCells>>& others = {}) {
        for (int i = 0; i < nRows; ++i) {
            m_list.InsertRow(i);
            m_list.SetRow(i, kValidRow);
        }
        // Comes after the loop, so the cells given here replace the valid ones.
        for (const auto& [nRow, cells] : others) m_list.SetRow(nRow, cells);
        for (int nRow : selected) m_list.SetSelected(nRow, true);
    }
    // One tick; answers the device gives before it are queued with AnswerBefore.
    void Tick() {
        NextTick();
        ++m_nTick;
        // The answer goes on the line after the clock has moved and before the handler runs, so
        // the handler of tick n itself finds the bytes of answer tick n, not the handler of tick n
        // + 1.
        if (m_answerTicks.count(m_nTick)) Answer("OK");
        if (m_answerTicks.count(m_nTick)) NextTickBytesOnly();
        m_sched.Tick();
        // Compares the number of ends with that of the previous tick. A tick is noted once however
        // many ends it brought, and an end reported between two ticks would be booked on the later
        // one.
        if (static_cast<int>(m_host.m_ends.size()) != m_nEnds) {
            m_nEnds = static_cast<int>(m_host.m_ends.size());
            m_endTicks.push_back(m_nTick);
        }
    }
    // Bytes put on the line now reach the ring before this tick's handler runs.
    void NextTickBytesOnly() {
        m_line.DeliverDue();
        ASSERT_TRUE(m_line.WaitUntilDrained());
    }
    // Does nothing when nTick has already been reached. A test that runs several transfers
    // therefore sets m_nTick back to 0 before each.
    void TickUntil(int nTick) {
        while (m_nTick < nTick) Tick();
    }
    // A transfer answered on tick 1, its answer complete on tick 13: the scheduler is idle
    // again with the answer complete and time-out ticks left to count.
    void RunAnsweredTransfer() {
        std::uint8_t code[kTimerCodeLength] = {};
        m_sched.TransmitTimerCode(code, kTimerCodeLength);
        m_answerTicks = {1};
        TickUntil(13);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(m_endTicks, std::vector<int>{13});
        ASSERT_EQ(m_sched.GetSendState(), SendStateCode::kIdle);
    }

    CDeviceLink m_link{m_sio};
    CMemoryListModel m_list;
    RecordingTransferHost m_host;
    // Declared after the link, the list and the host, because it is built from them and must be
    // destroyed before them.
    CTransferScheduler m_sched{m_link, &m_list, &m_host};
    int m_nTick = 0;
    std::set<int> m_answerTicks;  // ticks whose handler finds the device's answer in the ring
    // Follows the size of m_host.m_ends over the whole test, so it must not be reset along with
    // m_nTick and m_endTicks while m_host keeps its earlier ends.
    int m_nEnds = 0;
    std::vector<int> m_endTicks;  // ticks that ended a wait with EndTransfer
};

TEST_F(TransferSchedulerTest, NoRowSelectedChangesNothing) {
    MakeList(3, {});
    // Starting from a wait makes a wrong state change visible: with a row selected, OnSendList
    // would replace this wait.
    m_sched.StartWait();
    m_sched.OnSendList();
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kWaiting);
    EXPECT_EQ(m_sched.GetBatchRow(), -1);
    EXPECT_TRUE(m_host.m_enables.empty());
}

TEST_F(TransferSchedulerTest, OnlySeparatorsAreSkippedOneATickAndNothingIsSent) {
    MakeList(5, {3, 4}, {{3, kSeparator}, {4, kSeparator}});
    m_sched.OnSendList();
    // The window is disabled in OnSendList itself, before the first tick has looked at a row.
    EXPECT_EQ(m_host.m_enables, std::vector<bool>{false});
    Tick();
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kBatch);
    EXPECT_EQ(m_sched.GetBatchRow(), 4);
    Tick();
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kIdle);
    EXPECT_EQ(m_sched.GetBatchRow(), -1);
    EXPECT_EQ(m_host.m_enables, (std::vector<bool>{false, true}));
    EXPECT_TRUE(m_line.Written().empty());
    // Neither is a row left to send after the other.
    EXPECT_EQ(m_host.m_rows,
              (std::vector<RecordingTransferHost::Row>{{3, false, 0}, {4, false, 0}}));
}

TEST_F(TransferSchedulerTest, SeparatorsAreNotCountedAmongTheRowsLeft) {
    MakeList(6, {0, 1, 2, 3, 5}, {{1, kSeparator}, {2, kInvalidRow}, {5, kSeparator}});
    m_sched.m_nTimerSendWait = 0;
    // Row 0 goes out on tick 1, is answered on 2 and complete on 14. Row 3 goes out on 17, is
    // answered on 18 and complete on 30, which leaves the separator in row 5 for tick 31.
    m_answerTicks = {2, 18};
    m_sched.OnSendList();
    TickUntil(14);  // row 0 sent on tick 1, its answer complete on tick 14
    Tick();         // 15: the separator, one tick as any row that is not sent
    EXPECT_EQ(m_sched.GetBatchRow(), 2);
    Tick();  // 16: row 2 fails the check
    Tick();  // 17: row 3 sent
    EXPECT_EQ(m_sched.GetBatchRow(), 5);
    TickUntil(60);
    EXPECT_EQ(m_sched.GetBatchRow(), -1);
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kIdle);
    EXPECT_EQ(CountWritten(0x51), 2);
    // The third value counts the later selected rows that are not separators. After row 0 these
    // are rows 2 and 3, so 2. The invalid row 2 still counts, and the separator in row 5 never
    // does, so row 3 already reports 0.
    EXPECT_EQ(m_host.m_rows,
              (std::vector<RecordingTransferHost::Row>{
                  {0, true, 2}, {1, false, 2}, {2, false, 1}, {3, true, 0}, {5, false, 0}}));
    EXPECT_EQ(m_host.m_enables, (std::vector<bool>{false, true}));
}

// Covers the full timing of a batch with the default pause of 15: sent on tick 1, answered on 2,
// complete on 14, pause counted down on ticks 15 to 29, next row on 30. That row is answered on 31
// and complete on 31 + 12 = 43.
TEST_F(TransferSchedulerTest, TwoRowsWithPauseBetweenThem) {
    MakeList(6, {2, 5});
    m_answerTicks = {2, 31};
    m_sched.OnSendList();
    Tick();
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kWaiting);
    // GetBatchRow names the row to be sent next, not the one whose answer is awaited.
    EXPECT_EQ(m_sched.GetBatchRow(), 5);
    EXPECT_EQ(m_sched.GetBatchCountdown(), 15);
    EXPECT_EQ(m_host.m_enables, std::vector<bool>{false});
    TickUntil(14);  // answer on tick 2, complete on the 12th silent tick
    EXPECT_EQ(m_endTicks, std::vector<int>{14});
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kBatch);
    TickUntil(29);
    EXPECT_EQ(m_sched.GetBatchCountdown(), 0);
    EXPECT_EQ(m_sched.GetBatchRow(), 5);
    Tick();  // 30: the second row
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kWaiting);
    EXPECT_EQ(m_sched.GetBatchRow(), -1);
    // The window is enabled again as soon as the last row is sent, while its answer is still
    // outstanding until tick 43.
    EXPECT_EQ(m_host.m_enables, (std::vector<bool>{false, true}));
    TickUntil(43);
    EXPECT_EQ(m_endTicks, (std::vector<int>{14, 43}));
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kIdle);
    EXPECT_EQ(m_host.m_rows, (std::vector<RecordingTransferHost::Row>{{2, true, 1}, {5, true, 0}}));
    EXPECT_EQ(m_host.m_ends, (std::vector<bool>{true, true}));
    EXPECT_EQ(CountWritten(0x51), 2);
}

TEST_F(TransferSchedulerTest, InvalidRowCostsOneTickAndNoPause) {
    MakeList(4, {1, 2, 3}, {{2, kInvalidRow}});
    m_answerTicks = {2};
    m_sched.OnSendList();
    TickUntil(29);
    EXPECT_EQ(m_endTicks, std::vector<int>{14});
    Tick();  // 30: row 2 skipped
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kBatch);
    // The pause was used up on tick 29 and skipping a row does not start another, so row 3 follows
    // on the very next tick.
    EXPECT_EQ(m_sched.GetBatchCountdown(), 0);
    EXPECT_EQ(CountWritten(0x51), 1);
    Tick();  // 31: row 3 sent
    EXPECT_EQ(CountWritten(0x51), 2);
    EXPECT_EQ(m_host.m_rows,
              (std::vector<RecordingTransferHost::Row>{{1, true, 2}, {2, false, 1}, {3, true, 0}}));
}

TEST_F(TransferSchedulerTest, WithoutAnswerTheWaitEndsAfter100Ticks) {
    MakeList(1, {0});
    m_sched.OnSendList();
    // Runs one tick beyond the expected end, so a second end on tick 102 would show up in
    // m_host.m_ends.
    TickUntil(102);
    EXPECT_EQ(m_endTicks, std::vector<int>{101});  // sent on tick 1
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kIdle);
    EXPECT_EQ(m_host.m_ends, std::vector<bool>{false});
}

TEST_F(TransferSchedulerTest, AnswerIsCompleteOnThe12thSilentTick) {
    const struct {
        std::set<int> answerTicks;
        int nEndTick;
    } cases[] = {{{1}, 13}, {{1, 6}, 18}, {{1, 2, 3}, 15}};
    for (const auto& c : cases) {
        m_nTick = 0;
        m_endTicks.clear();
        m_answerTicks = c.answerTicks;
        std::uint8_t code[kTimerCodeLength] = {};
        m_sched.TransmitTimerCode(code, kTimerCodeLength);
        TickUntil(30);
        EXPECT_EQ(m_endTicks, std::vector<int>{c.nEndTick});
    }
}

TEST_F(TransferSchedulerTest, TimerSendWaitZeroTakesTheNextRowOnTheFollowingTick) {
    for (int nWait : {0, -5}) {  // a negative pause counts as none
        SCOPED_TRACE(nWait);
        // Assigned in place because the scheduler holds a pointer to m_list.
        m_list = CMemoryListModel();
        MakeList(2, {0, 1});
        m_nTick = 0;
        m_endTicks.clear();
        // The line's record of written bytes runs on through both passes, so the codes of this
        // pass are counted as a difference.
        const int nCodesBefore = CountWritten(0x51);
        m_answerTicks = {2};
        m_sched.m_nTimerSendWait = nWait;
        m_sched.OnSendList();
        TickUntil(14);
        ASSERT_EQ(m_endTicks, std::vector<int>{14});
        Tick();
        EXPECT_EQ(CountWritten(0x51) - nCodesBefore, 2);
        EXPECT_EQ(m_sched.GetBatchRow(), -1);
        // The second row goes out on tick 15 and gets no answer, so its wait lasts until 15 + 100
        // = 115. Running past that lets the next pass start from an idle scheduler.
        TickUntil(120);
        EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kIdle);
    }
}

// The wait starts before tick 1, so its 100 ticks run out on tick 100. An answer on tick 88 is
// complete on 88 + 12 = 100 as well. Both endings then write their bytes to the device, hence the
// counts of 2, but the host hears of one end, and as answered.
TEST_F(TransferSchedulerTest, TimeoutAndCompleteAnswerOnOneTickEndTheTransferTwice) {
    std::uint8_t code[kTimerCodeLength] = {};
    m_sched.TransmitTimerCode(code, kTimerCodeLength);
    m_answerTicks = {88};
    TickUntil(100);
    EXPECT_EQ(CountWritten(0x61), 2);
    EXPECT_EQ(CountWritten(0x01), 2);
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kIdle);
    EXPECT_EQ(m_host.m_ends, std::vector<bool>{true});
}

// One way for the port to fail under a batch. szName becomes part of the test's name, where
// GoogleTest accepts only letters, digits and underscores.
struct LostPortCase {
    const char* szName;
    enum Fault { kVanishMidCode, kSpeedRefused, kClosedBefore } fault;
};

// Takes WithParamInterface rather than TestWithParam, because the latter would bring in a second
// ::testing::Test base beside the one from LineTest.
class LostPortTest : public TransferSchedulerTest,
                     public ::testing::WithParamInterface<LostPortCase> {};

TEST_P(LostPortTest, PortThatFailsUnderABatchStopsIt) {
    const LostPortCase& c = GetParam();
    if (c.fault == LostPortCase::kVanishMidCode) {
        UseModel(sim::DeviceConfig::ForBehaviour(sim::Behaviour::kVanish));
    } else {
        UseModel({});
    }
    // Set after SetUp has opened the port, so the refusal hits the speed change of the first
    // transfer and not the opening.
    if (c.fault == LostPortCase::kSpeedRefused) m_line.FailNextSetLine();
    if (c.fault == LostPortCase::kClosedBefore) m_sio.Close();
    MakeList(2, {0, 1});
    m_sched.m_nTimerSendWait = 0;
    m_sched.OnSendList();
    // Long enough for the slowest case, the closed port: row 0 on tick 1 waits until 101, row 1 on
    // 102 waits until 202, and one more tick shows that nothing follows.
    TickUntil(203);
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kIdle);
    EXPECT_FALSE(m_sched.IsBatchRunning());
    EXPECT_EQ(m_host.m_enables, (std::vector<bool>{false, true}));
    EXPECT_TRUE(m_model.GetCodes().empty());
    if (c.fault == LostPortCase::kClosedBefore) {
        // No port is no loss: each row waits out its 100 ticks, as the window always did.
        EXPECT_FALSE(m_sio.IsLost());
        EXPECT_EQ(m_host.m_nLost, 0);
        EXPECT_EQ(m_endTicks, (std::vector<int>{101, 202}));
        return;
    }
    // The loss is seen on the tick after the row: nothing more is sent, no wait is made.
    EXPECT_TRUE(m_sio.IsLost());
    EXPECT_EQ(m_host.m_nLost, 1);
    EXPECT_TRUE(m_endTicks.empty());
    // Row 0 was reported before the loss was noticed. Row 1 is dropped without a report of its
    // own.
    ASSERT_EQ(m_host.m_rows.size(), 1u);
    EXPECT_EQ(CountWritten(0x51), 1);
    EXPECT_EQ(CountWritten(0x61), 0);
    EXPECT_EQ(m_sio.GetLastError(),
              c.fault == LostPortCase::kVanishMidCode ? "Input/output error" : "Invalid argument");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LostPortTest,
    ::testing::Values(LostPortCase{"VanishMidCode", LostPortCase::kVanishMidCode},
                      LostPortCase{"SpeedRefused", LostPortCase::kSpeedRefused},
                      LostPortCase{"ClosedBefore", LostPortCase::kClosedBefore}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST_F(TransferSchedulerTest, IdleSchedulerLeavesReceivedBytesToOthers) {
    RunAnsweredTransfer();
    const int nLeft = m_sched.GetTimeoutCount();
    // More than one tick must remain, so that the next tick cannot bring the count to zero and set
    // off the time-out.
    ASSERT_GT(nLeft, 1);
    Answer("OK");
    Tick();
    EXPECT_EQ(m_sio.GetRxCount(), 2);                 // there for the probe
    EXPECT_EQ(m_sched.GetTimeoutCount(), nLeft - 1);  // counts down in every state
    // StartWait does not discard what is already in the ring: the two bytes that came in while
    // idle are taken on the next tick as the beginning of an answer.
    m_sched.StartWait(50);
    Tick();
    EXPECT_EQ(m_sio.GetRxCount(), 0);
    EXPECT_EQ(m_sched.GetReplyPhase(), ReplyPhase::kArriving);
}

TEST_F(TransferSchedulerTest, TransmitStartsTheWaitAfresh) {
    // The answer stays complete after the wait until the next transfer starts the wait again.
    RunAnsweredTransfer();
    ASSERT_EQ(m_sched.GetReplyPhase(), ReplyPhase::kComplete);
    const std::uint8_t code[kTimerCodeLength] = {};
    m_sched.TransmitTimerCode(code, kTimerCodeLength);
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kWaiting);
    EXPECT_EQ(m_sched.GetReplyPhase(), ReplyPhase::kNone);
    // The count starts again from 100 instead of going on from what the earlier transfer left
    // after 13 ticks.
    EXPECT_EQ(m_sched.GetTimeoutCount(), 100);
}

TEST_F(TransferSchedulerTest, SendEntryTransmitsTheCodeTheSimulatedDeviceDecodes) {
    UseModel({});
    m_sched.SendEntry(testing::kFriBs11);
    EXPECT_EQ(m_sched.GetCodeLength(), kTimerCodeLength);
    EXPECT_EQ(m_sched.GetSendState(), SendStateCode::kWaiting);
    // No tick has run yet: SendEntry puts the whole code on the line before it returns, and the
    // ticks serve only the wait for the answer.
    ASSERT_EQ(m_model.GetCodes().size(), 1u);
    const sim::ReceivedCode& rc = m_model.GetCodes()[0];
    EXPECT_EQ(rc.nBaud, 38400);
    ASSERT_TRUE(rc.bDecoded);
    EXPECT_EQ(rc.code.nTargetDay, 17);
    EXPECT_EQ(rc.code.nChannel, 11);
    EXPECT_TRUE(rc.code.bBs);
}

// OnSendList drops the wait in progress without ending it towards the device or the host, and the
// first row goes out on the next tick.
TEST_F(TransferSchedulerTest, SendListDuringAWaitReplacesIt) {
    MakeList(1, {0});
    std::uint8_t code[kTimerCodeLength] = {};
    m_sched.TransmitTimerCode(code, kTimerCodeLength);
    m_sched.OnSendList();
    Tick();
    EXPECT_EQ(CountWritten(0x61), 0);  // no EndTransfer for the earlier code
    EXPECT_EQ(CountWritten(0x51), 2);
    // Still the full 100 after the tick that sent the row, since counting begins with the
    // following tick. This is why a row sent on tick 1 times out on 101.
    EXPECT_EQ(m_sched.GetTimeoutCount(), 100);
}

}  // namespace
}  // namespace pelkam
