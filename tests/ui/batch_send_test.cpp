// The list's Send button end to end: selected rows go to the simulated device one after the other
// while the window is locked, and the device decodes what the rows hold.
#include "device/device_link.h"
#include "editor_fixture.h"
#include "tests/device/line_fixture.h"

namespace pelkam {
namespace {

class BatchSend : public EditorFixture {
  protected:
    BatchSend() : m_line(&m_clock), m_device(m_line, m_model) {}
    FakeClock& TestClock() override { return m_clock; }

    void SetUp() override {
        EditorFixture::SetUp();
        m_clock.SetLine(&m_line);
        m_line.SetDevice(&m_device);
        CMainDlg& d = Dlg();
        d.m_sio.SetDeviceFactory([this](const std::string&) { return m_line.NewHandle(); });
        d.m_sio.Open(1, kControlBaud, 'n', 8, 1, 0);
        ASSERT_TRUE(d.m_sio.IsOpen());
    }
    void TearDown() override {
        Dlg().m_sio.Close();
        EditorFixture::TearDown();
    }

    void AddRow(const ListCells& cells, bool bSelected) {
        CTimerListCtrl& list = *Dlg().m_pListTimer;
        const int n = list.GetRowCount();
        list.InsertRow(n);
        list.SetRow(n, cells);
        list.SetSelected(n, bSelected);
    }
    // One 100 ms tick, with what the device said meanwhile in the receive ring.
    void Tick() {
        m_clock.Advance(std::chrono::milliseconds(100));
        m_line.DeliverDue();
        m_line.WaitUntilDrained();
        Dlg().m_scheduler.Tick();
    }

    testing::CSettlingClock m_clock;
    SimulatedSerialLine m_line;
    sim::CDeviceModel m_model;
    sim::CSimulatedDevice m_device;
};

TEST_F(BatchSend, SelectedValidRowsArriveInOrderWhileTheWindowIsLocked) {
    AddRow({"月[毎]", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "ニュース"}, true);
    AddRow({"火", "25:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "時刻が不正"}, true);
    AddRow({"水", "7:00", "8:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", "選ばれていない"}, false);
    AddRow({"-", "", "", "", "", "", ""}, true);
    AddRow({"金", "19:30", "20:45", "BS5", "３倍", "ﾋﾞｸﾀｰ1[B]", "映画"}, true);

    Click(Dlg().m_pBtnSendList);
    EXPECT_FALSE(Dlg().isEnabled());
    EXPECT_FALSE(Dlg().m_pBtnSendList->isEnabled());

    std::vector<int> marked;
    int nTicks = 0;
    bool bEnabledEarly = false;
    while ((Dlg().m_scheduler.IsBatchRunning() ||
            Dlg().m_scheduler.GetSendState() != SendStateCode::kIdle) &&
           nTicks < 2000) {
        Tick();
        ++nTicks;
        const int nMarked = Dlg().m_pListTimer->GetMarkedRow();
        if (nMarked != -1 && (marked.empty() || marked.back() != nMarked)) {
            marked.push_back(nMarked);
            const bool bValid = nMarked == 0 || nMarked == 4;
            const QString szWant = bValid ? QStringLiteral("送信中 %1行目").arg(nMarked + 1)
                                          : QStringLiteral("%1行目は送れません").arg(nMarked + 1);
            EXPECT_TRUE(Dlg().windowTitle().contains(szWant)) << Dlg().windowTitle().toStdString();
        }
        if (Dlg().m_scheduler.IsBatchRunning() && Dlg().isEnabled()) bEnabledEarly = true;
    }
    QCoreApplication::processEvents();
    EXPECT_LT(nTicks, 2000);
    EXPECT_FALSE(bEnabledEarly);
    EXPECT_TRUE(Dlg().isEnabled());
    EXPECT_TRUE(Dlg().m_pBtnSendList->isEnabled());
    EXPECT_EQ(Dlg().m_pListTimer->GetMarkedRow(), -1);
    EXPECT_FALSE(Dlg().windowTitle().contains(QStringLiteral("送信中")));
    // Every selected row was taken in turn; only the valid ones were sent.
    EXPECT_EQ(marked, (std::vector<int>{0, 1, 3, 4}));
    // The skipped rows flashed by during the batch; they stay named until the list changes.
    auto* pProgress = Dlg().findChild<QLabel*>(QStringLiteral("batchProgress"));
    ASSERT_NE(pProgress, nullptr);
    EXPECT_TRUE(pProgress->isVisible());
    EXPECT_EQ(pProgress->text(), QStringLiteral("送れなかった行: 2行目, 4行目"));
    Click(Dlg().m_pBtnSeparator);
    EXPECT_FALSE(pProgress->isVisible());

    const std::vector<sim::ReceivedCode>& codes = m_model.GetCodes();
    ASSERT_EQ(codes.size(), 2u);
    ASSERT_TRUE(codes[0].bDecoded) << codes[0].error.szMessage;
    ASSERT_TRUE(codes[1].bDecoded) << codes[1].error.szMessage;
    const DecodedTimerCode& first = codes[0].code;
    EXPECT_EQ(first.nDay, 1);
    EXPECT_EQ(first.bWeekly, true);
    EXPECT_EQ(first.nStartHour, 21);
    EXPECT_EQ(first.nEndMinute, 54);
    EXPECT_EQ(first.nChannel, 12);
    EXPECT_EQ(first.nAbCode, 0);
    const DecodedTimerCode& second = codes[1].code;
    EXPECT_EQ(second.nDay, 5);
    EXPECT_EQ(second.nStartHour, 19);
    EXPECT_EQ(second.nStartMinute, 30);
    EXPECT_TRUE(second.bBs);
    EXPECT_EQ(second.nChannel, 5);
    EXPECT_TRUE(second.bTriple);
    EXPECT_EQ(second.nAbCode, 1);
}

TEST_F(BatchSend, EditorSendTwiceSendsTheSameCodeTwice) {
    TypeValidEntry();
    for (int i = 0; i < 2; ++i) {
        Click(Dlg().m_pBtnOk);
        for (int n = 0; n < 200 && Dlg().m_scheduler.GetSendState() != SendStateCode::kIdle; ++n)
            Tick();
    }
    const std::vector<sim::ReceivedCode>& codes = m_model.GetCodes();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].bytes, codes[1].bytes);
    EXPECT_EQ(codes[0].bytes.size(), 290u);
    EXPECT_TRUE(Dlg().isVisible());
}

}  // namespace
}  // namespace pelkam
