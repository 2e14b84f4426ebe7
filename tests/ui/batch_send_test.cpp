// The list's Send button end to end: selected rows go to the simulated device one after the other
// while the window is locked, and the device decodes what the rows hold.
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QImage>
#include <QtGui/QWheelEvent>
#include <cerrno>
#include <cstring>
#include <map>

#include "device/device_link.h"
#include "tests/device/line_fixture.h"
#include "tests/ui/editor_fixture.h"
#include "tests/ui/shown_window.h"

namespace pelkam {
namespace {

class BatchSend : public EditorFixture {
  protected:
    BatchSend() : m_line(&m_clock), m_device(m_line, m_model) {}
    CFakeClock& TestClock() override { return m_clock; }

    void SetUp() override {
        EditorFixture::SetUp();
        m_clock.SetLine(&m_line);
        m_line.SetDevice(&m_device);
        CMainDlg& d = Dlg();
        d.GetPort().SetDeviceFactory([this](const std::string&) { return m_line.NewHandle(); });
        d.GetPort().Open(1, kControlBaud, 'n', 8, 1, 0);
        ASSERT_TRUE(d.GetPort().IsOpen());
    }
    void TearDown() override {
        Dlg().GetPort().Close();
        EditorFixture::TearDown();
    }

    void AddRow(const ListCells& cells, bool bSelected) {
        CTimerListCtrl& list = *TimerList();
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
        Dlg().GetScheduler().Tick();
    }

    testing::CSettlingClock m_clock;
    CSimulatedSerialLine m_line;
    sim::CDeviceModel m_model;
    sim::CSimulatedDeviceAdapter m_device;
};

TEST_F(BatchSend, SelectedValidRowsArriveInOrderWhileTheWindowIsLocked) {
    AddRow({"月[毎]", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "ニュース"}, true);
    AddRow({"火", "25:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "時刻が不正"}, true);
    AddRow({"水", "7:00", "8:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", "選ばれていない"}, false);
    AddRow({"金", "19:30", "20:45", "BS5", "３倍", "ﾋﾞｸﾀｰ1[B]", "映画"}, true);
    AddRow({"-", "", "", "", "", "", ""}, true);

    Click(Button(IDC_SEND_LIST));
    EXPECT_TRUE(Dlg().GetScheduler().IsBatchRunning());
    EXPECT_FALSE(Button(IDC_SEND_LIST)->isEnabled());

    // Rows named in the progress, and the rows left that each showed (the separator is none).
    std::vector<int> marked;
    const std::map<int, int> wantLeft = {{0, 2}, {1, 1}, {3, 0}};
    int nTicks = 0;
    bool bGreyedElsewhere = false;
    bool bSendListEnabledEarly = false;
    while ((Dlg().GetScheduler().IsBatchRunning() ||
            Dlg().GetScheduler().GetSendState() != SendStateCode::kIdle) &&
           nTicks < 2000) {
        Tick();
        ++nTicks;
        const int nMarked = TimerList()->GetMarkedRow();
        if (nMarked != -1 && (marked.empty() || marked.back() != nMarked)) {
            marked.push_back(nMarked);
            const bool bValid = nMarked != 1;
            const QString szWant = (bValid ? QStringLiteral("送信中 %1行目 (残り%2行)")
                                           : QStringLiteral("%1行目は送れません (残り%2行)"))
                                       .arg(nMarked + 1)
                                       .arg(wantLeft.count(nMarked) ? wantLeft.at(nMarked) : -1);
            EXPECT_TRUE(Dlg().windowTitle().contains(szWant)) << Dlg().windowTitle().toStdString();
        }
        if (!Dlg().isEnabled() || !TimerList()->isEnabled()) bGreyedElsewhere = true;
        if (Dlg().GetScheduler().IsBatchRunning() && Button(IDC_SEND_LIST)->isEnabled())
            bSendListEnabledEarly = true;
    }
    QCoreApplication::processEvents();
    EXPECT_LT(nTicks, 2000);
    EXPECT_FALSE(bGreyedElsewhere);
    EXPECT_FALSE(bSendListEnabledEarly);
    EXPECT_TRUE(Button(IDC_SEND_LIST)->isEnabled());
    // The batch ended on the separator: the progress is taken down all the same.
    EXPECT_EQ(TimerList()->GetMarkedRow(), -1);
    EXPECT_FALSE(Dlg().windowTitle().contains(QStringLiteral("送信中")));
    // Every selected data row was taken in turn; only the valid ones were sent.
    EXPECT_EQ(marked, (std::vector<int>{0, 1, 3}));
    // The row that failed its check flashed by during the batch; it stays named until the list
    // changes. The separator was passed over without a word.
    auto* pProgress = Dlg().GetBatchProgress().GetLabel();
    ASSERT_NE(pProgress, nullptr);
    EXPECT_TRUE(pProgress->isVisible());
    EXPECT_EQ(pProgress->text(), QStringLiteral("送れなかった行: 2行目"));
    Click(Button(IDC_SEPARATOR));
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

TEST_F(BatchSend, ManySkippedRowsAreCutToTheLabelAndListedInItsTooltip) {
    for (int i = 0; i < 12; ++i)
        AddRow({"火", "25:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, true);
    Click(Button(IDC_SEND_LIST));
    for (int i = 0; i < 100 && Dlg().GetScheduler().IsBatchRunning(); ++i) Tick();
    QCoreApplication::processEvents();
    auto* pProgress = Dlg().GetBatchProgress().GetLabel();
    ASSERT_NE(pProgress, nullptr);
    EXPECT_TRUE(pProgress->isVisible());
    EXPECT_LE(pProgress->fontMetrics().horizontalAdvance(pProgress->text()), pProgress->width());
    EXPECT_TRUE(pProgress->toolTip().endsWith(QStringLiteral("11行目, 12行目")))
        << pProgress->toolTip().toStdString();
}

// Beside "送信" the list's clashes give way to the batch: to its rows while it runs, to the rows
// it could not send afterwards, and come back once the list changes. The batch sends the rows
// that clash all the same.
TEST_F(BatchSend, TheClashCountGivesWayToTheBatchAndComesBack) {
    AddRow({"月", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, true);
    AddRow({"月", "22:00", "23:00", "4", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, true);
    AddRow({"火", "25:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, true);
    QCoreApplication::processEvents();
    const QLabel* pBand = Dlg().GetBatchProgress().GetLabel();
    EXPECT_TRUE(pBand->isVisible());
    EXPECT_EQ(pBand->text(), QStringLiteral("重なり 1件"));

    Click(Button(IDC_SEND_LIST));
    ASSERT_TRUE(Dlg().GetScheduler().IsBatchRunning());
    EXPECT_FALSE(pBand->isVisible());
    std::vector<QString> shown;
    for (int i = 0; i < 2000 && Dlg().GetScheduler().IsBatchRunning(); ++i) {
        Tick();
        if (pBand->isVisible() && (shown.empty() || shown.back() != pBand->text()))
            shown.push_back(pBand->text());
    }
    ASSERT_FALSE(Dlg().GetScheduler().IsBatchRunning());
    QCoreApplication::processEvents();
    // The last row is named and the batch ended in the same tick.
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("送信中 1行目 (残り2行)"),
                                           QStringLiteral("送信中 2行目 (残り1行)"),
                                           QStringLiteral("送れなかった行: 3行目")}));
    EXPECT_EQ(m_model.GetCodes().size(), 2u);
    EXPECT_EQ(pBand->text(), QStringLiteral("送れなかった行: 3行目"));

    // A separator above the selected rows: the clash is between rows 2 and 3 now.
    Click(Button(IDC_SEPARATOR));
    EXPECT_TRUE(pBand->isVisible());
    EXPECT_EQ(pBand->text(), QStringLiteral("重なり 1件"));
    QCoreApplication::processEvents();
    EXPECT_EQ(pBand->text(), QStringLiteral("重なり 1件"));
    EXPECT_EQ(pBand->toolTip(), QStringLiteral("2行目と3行目 3/9(月) 22:00～22:54"));
}

TEST_F(BatchSend, WindowTakesNoInputWhileTheBatchRunsAndGivesTheFocusBack) {
    CMainDlg& d = Dlg();
    CTimerListCtrl& list = *TimerList();
    TypeValidEntry();
    for (int i = 0; i < 3; ++i)
        AddRow({"月", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, true);
    AddRow({"火", "7:00", "8:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, false);
    Click(Button(IDC_SEND_LIST));
    ASSERT_TRUE(d.GetScheduler().IsBatchRunning());
    Tick();  // row 0 goes out; the batch runs for many ticks more

    // Clicks, keys, a shortcut, a double click and a context menu all go nowhere.
    Click(Button(IDC_DELETE));
    Click(Button(IDC_DAY_TUE));
    QTest::keyClicks(Edit(IDC_CHANNEL), QStringLiteral("5"));
    QApplication::clipboard()->setText(QStringLiteral("貼り付け"));
    QTest::keyClick(Edit(IDC_COMMENT), Qt::Key_V, Qt::ControlModifier);
    const QPoint ptRow3 = list.GetRowBounds(3).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, ptRow3);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, ptRow3);
    // The wheel over the weeks list would step it, as it does while no batch runs.
    const QPoint ptWeeks = Weeks()->rect().center();
    QWheelEvent wheel(ptWeeks, Weeks()->mapToGlobal(ptWeeks), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Weeks(), &wheel);
    QWidget* pFocus = QApplication::focusWidget();
    QTest::keyClick(&d, Qt::Key_Tab);
    QTest::keyClick(&d, Qt::Key_Escape);
    bool bMenuShown = false;
    QTimer::singleShot(50, &d, [&bMenuShown] {
        if (QWidget* pPopup = QApplication::activePopupWidget()) {
            bMenuShown = true;
            pPopup->close();
        }
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                d.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&d, &menuEvent);
    QTest::qWait(80);

    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(bMenuShown);
    EXPECT_EQ(QApplication::focusWidget(), pFocus);
    EXPECT_EQ(list.GetRowCount(), 4);
    EXPECT_EQ(Editor().GetDay(), 1);
    EXPECT_EQ(Weeks()->currentIndex(), 0);
    EXPECT_EQ(Editor().GetWeeksAhead(), 0);
    EXPECT_EQ(Edit(IDC_CHANNEL)->text(), QStringLiteral("12"));
    EXPECT_TRUE(Edit(IDC_COMMENT)->text().isEmpty());
    for (int n = 0; n < 4; ++n) EXPECT_EQ(list.IsSelected(n), n < 3) << n;
    // The rows still to be sent stay highlighted.
    const QImage img = list.viewport()->grab().toImage();
    const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    for (int n = 0; n < 3; ++n) {
        const QRect rc = list.GetRowBounds(n);
        EXPECT_EQ(img.pixelColor(rc.left() + 3, rc.center().y()), highlight) << n;
    }

    for (int i = 0; i < 2000 && d.GetScheduler().IsBatchRunning(); ++i) Tick();
    ASSERT_FALSE(d.GetScheduler().IsBatchRunning());
    QCoreApplication::processEvents();
    // The keyboard goes where it was before the batch: to the list's Send button, clicked.
    EXPECT_EQ(QApplication::focusWidget(), Button(IDC_SEND_LIST));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), Button(IDC_SEND_LIST));
    Click(Button(IDC_DAY_TUE));
    EXPECT_EQ(Editor().GetDay(), 2);
    QApplication::sendEvent(Weeks(), &wheel);
    EXPECT_EQ(Weeks()->currentIndex(), 1);
    EXPECT_EQ(Editor().GetWeeksAhead(), 1);
}

TEST_F(BatchSend, FocusThatCannotComeBackGoesToTheList) {
    CMainDlg& d = Dlg();
    AddRow({"月", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, true);
    Edit(IDC_COMMENT)->setFocus();
    Button(IDC_SEND_LIST)->click();  // a click that does not take the focus
    Edit(IDC_COMMENT)->setEnabled(false);
    for (int i = 0; i < 2000 && d.GetScheduler().IsBatchRunning(); ++i) Tick();
    ASSERT_FALSE(d.GetScheduler().IsBatchRunning());
    EXPECT_EQ(QApplication::focusWidget(), TimerList());
}

TEST_F(BatchSend, EditorSendTwiceSendsTheSameCodeTwice) {
    TypeValidEntry();
    for (int i = 0; i < 2; ++i) {
        Click(Button(IDOK));
        for (int n = 0; n < 200 && Dlg().GetScheduler().GetSendState() != SendStateCode::kIdle; ++n)
            Tick();
    }
    const std::vector<sim::ReceivedCode>& codes = m_model.GetCodes();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].bytes, codes[1].bytes);
    EXPECT_EQ(codes[0].bytes.size(), 290u);
    EXPECT_TRUE(Dlg().isVisible());
}

// A window left open past the start sends the day it shows when Send is pressed, not the one it
// showed when the entry was typed.
TEST_F(BatchSend, EditorSendsTheDayOfTheMomentItSends) {
    ClickTab(1);  // the second variant carries the day of the month
    TypeValidEntry();
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/09)"));
    m_clock.SetNow(MarchTime(9, 21, 30));
    Click(Button(IDOK));
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/16)"));
    for (int n = 0; n < 200 && Dlg().GetScheduler().GetSendState() != SendStateCode::kIdle; ++n)
        Tick();
    const std::vector<sim::ReceivedCode>& codes = m_model.GetCodes();
    ASSERT_EQ(codes.size(), 1u);
    ASSERT_TRUE(codes[0].bDecoded) << codes[0].error.szMessage;
    EXPECT_EQ(codes[0].code.nTargetDay, 16);
}

// What the window tells of a send that went wrong, beside the list's "送信": the lost port
// first, then the codes nobody answered, then the rows that could not be sent; the band's line
// and, whole, its tooltip and accessible description.
struct TroubleCase {
    const char* szName;
    sim::Behaviour behaviour;
    std::vector<ListCells> rows;  // all selected; none: the editor's entry is sent
    int nVanishAtRow;             // the line goes away as this row is sent (-1: never)
    const char* szBand;
    // The tooltip; "{port}" stands for the lost port's device and reason, "{plug}" for what to
    // do about it, "{silent}" for what a missing answer means.
    const char* szToolTip;
};

const ListCells kGoodRow = {"月", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""};
const ListCells kBadTimeRow = {"火", "25:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""};
const ListCells kPatternRow = {"日－土", "7:00", "7:30", "4", "標準", "ﾋﾞｸﾀｰ1[A]", ""};

const TroubleCase kTroubleCases[] = {
    {"DeviceVanishesMidCode",
     sim::Behaviour::kVanish,
     {kGoodRow, kGoodRow, kGoodRow},
     -1,
     "ポート切断: 1, 2, 3行目は未送信",
     "ポートが使えなくなりました: {port}。送れていない行: 1行目, 2行目, 3行目。{plug}"},
    {"DeviceNeverAnswers",
     sim::Behaviour::kSilent,
     {kGoodRow, kGoodRow, kGoodRow},
     -1,
     "応答なし: 1, 2, 3行目",
     "応答なし: 1行目, 2行目, 3行目{silent}"},
    {"LostPortThenUnansweredThenRowsNotSent",
     sim::Behaviour::kSilent,
     {kGoodRow, kBadTimeRow, kPatternRow, kGoodRow, kGoodRow},
     3,
     "ポート切断: 4, 5行目は未送信 / 応答なし: 1行目 / 送れなかった行: 2, 3行目",
     "ポートが使えなくなりました: {port}。送れていない行: 4行目, 5行目。{plug}"
     "\n応答なし: 1行目{silent}"
     "\n送れなかった行:"
     "\n曜日・時刻・チャンネル・週のどれかが送れる値ではありません: 2行目"
     "\n日－土・月－土・月－金の予約はリストからは送れません (上の「送信」で送れます): 3行目"},
    {"EntryToAVanishingDevice",
     sim::Behaviour::kVanish,
     {},
     -1,
     "ポート切断: 予約は未送信",
     "ポートが使えなくなりました: {port}。予約は送れていません。{plug}"},
    {"EntryNeverAnswered",
     sim::Behaviour::kSilent,
     {},
     -1,
     "応答なし: 送信した予約",
     "応答なし: 送信した予約{silent}"},
};

void PrintTo(const TroubleCase& c, std::ostream* pOut) { *pOut << c.szName; }

class BatchTrouble : public BatchSend, public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(BatchTrouble, TheBandSaysWhatWentWrong) {
    const TroubleCase& c = GetParam();
    m_model = sim::CDeviceModel(sim::DeviceConfig::ForBehaviour(c.behaviour));
    CMainDlg& d = Dlg();
    for (const ListCells& cells : c.rows) AddRow(cells, true);
    TypeValidEntry();
    Click(Button(c.rows.empty() ? IDOK : IDC_SEND_LIST));
    CTransferScheduler& sched = d.GetScheduler();
    for (int i = 0;
         i < 3000 && (sched.IsBatchRunning() || sched.GetSendState() != SendStateCode::kIdle);
         ++i) {
        Tick();
        if (c.nVanishAtRow != -1 && TimerList()->GetMarkedRow() == c.nVanishAtRow) m_line.Vanish();
    }
    ASSERT_EQ(sched.GetSendState(), SendStateCode::kIdle);
    QCoreApplication::processEvents();

    const QLabel* pBand = d.GetBatchProgress().GetLabel();
    ASSERT_TRUE(pBand->isVisible());
    const QString szLost = QStringLiteral("COM1 (%1): %2")
                               .arg(QString::fromStdString(d.GetPort().GetDevicePath()),
                                    QString::fromLocal8Bit(std::strerror(EIO)));
    const QString szToolTip =
        QString::fromUtf8(c.szToolTip)
            .replace(QStringLiteral("{port}"), szLost)
            .replace(QStringLiteral("{plug}"),
                     QStringLiteral("アダプターを差し込み直してから「About...」の「設定」で"
                                    "開き直してください。"))
            .replace(QStringLiteral("{silent}"),
                     QStringLiteral(" (装置から返事がありませんでした。装置の電源とケーブルを"
                                    "確かめてから、もう一度送ってください)"));
    EXPECT_EQ(pBand->toolTip(), szToolTip);
    QAccessibleInterface* pAccessible =
        QAccessible::queryAccessibleInterface(const_cast<QLabel*>(pBand));
    ASSERT_NE(pAccessible, nullptr);
    EXPECT_EQ(pAccessible->text(QAccessible::Name), QString::fromUtf8(c.szBand));
    EXPECT_EQ(pAccessible->text(QAccessible::Description), szToolTip);
    // Told with the "送信" it is about, which keeps its label.
    QAccessibleInterface* pSendList = QAccessible::queryAccessibleInterface(Button(IDC_SEND_LIST));
    EXPECT_EQ(pSendList->text(QAccessible::Description), szToolTip);
    EXPECT_EQ(Button(IDC_SEND_LIST)->text(), QStringLiteral("送信"));
    // The line is the band's text, cut where the band ends, between the two buttons.
    EXPECT_LE(pBand->fontMetrics().horizontalAdvance(pBand->text()), pBand->width());
    EXPECT_TRUE(QString::fromUtf8(c.szBand).startsWith(pBand->text().chopped(1)))
        << pBand->text().toStdString();
    EXPECT_FALSE(pBand->geometry().intersects(Button(IDC_SEND_LIST)->geometry()));
    EXPECT_FALSE(pBand->geometry().intersects(Button(IDC_INSERT)->geometry()));
    testing::SaveShot(d, (std::string("main_dlg_band_") + c.szName + ".png").c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchTrouble, ::testing::ValuesIn(kTroubleCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// What a send went through stays told until the next send or a change of the list, as the rows
// not sent always did; a send that goes well tells nothing.
TEST_F(BatchSend, TroubleIsToldUntilTheNextSendOrAChangeOfTheList) {
    m_model = sim::CDeviceModel(sim::DeviceConfig::ForBehaviour(sim::Behaviour::kNoCodeAnswer));
    TypeValidEntry();
    const QLabel* pBand = Dlg().GetBatchProgress().GetLabel();
    auto send = [&] {
        Click(Button(IDOK));
        for (int n = 0; n < 200 && Dlg().GetScheduler().GetSendState() != SendStateCode::kIdle; ++n)
            Tick();
        QCoreApplication::processEvents();
    };
    send();
    EXPECT_TRUE(pBand->isVisible());
    EXPECT_EQ(pBand->text(), QStringLiteral("応答なし: 送信した予約"));
    Click(Button(IDC_SEPARATOR));
    EXPECT_FALSE(pBand->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Button(IDC_SEND_LIST))
                  ->text(QAccessible::Description),
              QString());

    send();
    EXPECT_TRUE(pBand->isVisible());
    m_model = sim::CDeviceModel();
    Click(Button(IDOK));
    EXPECT_FALSE(pBand->isVisible());
    for (int n = 0; n < 200 && Dlg().GetScheduler().GetSendState() != SendStateCode::kIdle; ++n)
        Tick();
    EXPECT_FALSE(pBand->isVisible());
    EXPECT_EQ(m_model.GetCodes().size(), 1u);
}

}  // namespace
}  // namespace pelkam
