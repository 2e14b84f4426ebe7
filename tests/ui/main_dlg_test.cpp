// The main window's start-up and end: settings, columns, window rectangle, saving, signals.
#include "ui/main_dlg.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include "device/device_link.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "tests/ui/ui_fixture.h"
#include "timer/list_file.h"
#include "ui/app/main_app.h"
#include "ui/widgets/tab_ctrl.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {
namespace {

using testing::AddSampleRows;
using testing::Button;
using testing::CAboutWatcher;
using testing::Edit;
using testing::TimerList;
using testing::WindowTest;

// Runs the main window through whole lives, from start to exit, and checks what it shows and what
// it leaves in Pelkam.ini and Pelkam.Dat. A test sets up an AboutWatcher first, since starting the
// window already opens the About dialog as a splash, then builds CMainDlg on the fixture's folder
// and calls Start. It works the controls, ends with reject() or another way out, which saves, and
// reads the files back through ReadProfile. Message boxes gather in m_messages, and m_answerRetry
// decides what is answered to a failed save. The signal tests run the whole CMainApp in the same
// folder instead.
CProfile ReadProfile(const std::string& szDir, const char* szName) {
    CProfile profile;
    // EXPECT rather than ASSERT, because a fatal assertion compiles only in a function that
    // returns void. After a failed load the caller goes on with whatever the profile holds.
    EXPECT_TRUE(profile.Load(szDir, szName).bOk);
    return profile;
}

// Opened without the text flag, so the bytes land in the file exactly as given, "\r\n" included. A
// failed ASSERT leaves only this helper; the calling test still goes on. The file is flushed and
// closed when f goes out of scope.
void WriteFile(const std::string& szPath, const std::string& szText) {
    QFile f(QString::fromStdString(szPath));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(szText.data(), static_cast<qint64>(szText.size()));
}

class MainDlgTest : public WindowTest {
  protected:
    // Starts on the files of szDir, adds a row and closes as Esc does; gives whether the saves
    // at exit worked.
    bool RunWithOneRow(const std::string& szDir) {
        CAboutWatcher splash;
        CMainDlg dlg(nullptr, MainFiles{szDir});
        Start(dlg);
        TimerList(dlg).InsertRow(0);
        TimerList(dlg).SetCell(0, 0, "-");
        dlg.reject();
        return dlg.IsSaveOk();
    }
};

// Measures in the list's own font, so the expected widths hold whatever font the machine picks.
// nColumn must be 0 to 5: the comment, column 6, has no sample and gets its width from
// CommentDefault.
int SampleWidth(const CTimerListCtrl& list, int nColumn) {
    const char* const samples[] = {"WWWWWWWWWW", "WWWWW", "WWWWW", "WWWWW", "WWWW", "WWWWWWW"};
    return list.fontMetrics().horizontalAdvance(QString::fromLatin1(samples[nColumn]));
}

// What the list of the template's width leaves for the comment after the six sample widths and
// a scroll bar.
int CommentDefault(const CMainDlg& dlg) {
    const CTimerListCtrl& list = TimerList(dlg);
    int nSum = 0;
    for (int i = 0; i < 6; ++i) nSum += SampleWidth(list, i);
    const int nScroll =
        list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list.verticalScrollBar());
    // The template width is converted from dialog units to pixels, then the frame is taken off on
    // both sides. With 509 px for the list, a frame of 1, samples adding up to 300 and a scroll
    // bar of 15, the comment gets 509 - 2 - 300 - 15 = 192.
    return dlg.GetBuiltDialog().units.X(339) - 2 * list.frameWidth() - nSum - nScroll;
}

TEST_F(MainDlgTest, FirstStartWithoutSettingsUsesTheDefaults) {
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    EXPECT_EQ(splash.nDialogs, 1);
    EXPECT_TRUE(splash.seen.bAutoClose);
    EXPECT_EQ(splash.seen.szPort, QStringLiteral("COM1:"));
    EXPECT_EQ(splash.seen.szConnect, QStringLiteral("未接続"));  // the test's COM1 leads nowhere
    EXPECT_EQ(dlg.GetPort().GetPortNo(), 1);
    EXPECT_EQ(dlg.GetScheduler().GetLink().m_nCommSpeed, 2);
    EXPECT_EQ(dlg.GetScheduler().GetLink().m_nCommandWait, 50);
    EXPECT_EQ(dlg.GetScheduler().GetLink().m_nDataWait, 75);
    EXPECT_EQ(dlg.GetScheduler().m_nTimerSendWait, 15);
    // The tick exists once the splash has closed; whether it runs now is for
    // TickSleepsWhileIdleAndRunsWhileATransferNeedsIt (it rests after an idle tick).
    ASSERT_NE(dlg.GetTickTimer(), nullptr);
    EXPECT_EQ(dlg.GetTickTimer()->interval(), 100);
    EXPECT_EQ(dlg.GetTickTimer()->timerType(), Qt::PreciseTimer);

    const DialogUnits& u = dlg.GetBuiltDialog().units;
    EXPECT_EQ(dlg.size(), QSize(u.X(354), u.Y(381)));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ペルカム"));
    const CTabCtrl* pTab = testing::Item<CTabCtrl>(dlg, IDC_TAB_VARIANT);
    ASSERT_EQ(pTab->GetItemCount(), 2);
    EXPECT_EQ(pTab->GetTabBar()->tabText(0), QStringLiteral("ビクター１"));
    EXPECT_EQ(pTab->GetTabBar()->tabText(1), QStringLiteral("ビクター2"));
    for (QLineEdit* p :
         {Edit(dlg, IDC_START_HOUR), Edit(dlg, IDC_START_MINUTE), Edit(dlg, IDC_END_HOUR),
          Edit(dlg, IDC_END_MINUTE), Edit(dlg, IDC_CHANNEL)}) {
        EXPECT_EQ(p->maxLength(), 2);
    }
    EXPECT_TRUE(dlg.IsLayoutReady());
    EXPECT_EQ(QApplication::focusWidget(), Edit(dlg, IDC_START_HOUR));

    // Columns: the sample texts' widths, and the rest of the template list's client width less
    // one scroll bar for the comment.
    CTimerListCtrl* pList = &TimerList(dlg);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pList->GetColumnWidth(i), SampleWidth(*pList, i)) << i;
    }
    EXPECT_EQ(pList->GetColumnWidth(6), CommentDefault(dlg));
    EXPECT_GT(pList->GetColumnWidth(6), 0);
    ASSERT_EQ(pList->GetColumnCount(), 7);
    EXPECT_EQ(pList->headerItem()->text(6), QStringLiteral("ｺﾒﾝﾄ"));
    EXPECT_EQ(pList->GetColumnAlignment(1), Qt::AlignRight);
    dlg.reject();
}

TEST_F(MainDlgTest, CommentDefaultIgnoresTheOtherSavedWidths) {
    WriteFile(Dir() + "/Pelkam.ini",
              "[Timer List]\r\nWeek Width=300\r\nStart Width=10\r\nEnd Width=10\r\n"
              "Ch Width=10\r\nMode Width=10\r\nMaker Width=10\r\n");
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    EXPECT_EQ(TimerList(dlg).GetColumnWidth(0), 300);
    EXPECT_EQ(TimerList(dlg).GetColumnWidth(6), CommentDefault(dlg));
    dlg.reject();
}

TEST_F(MainDlgTest, EscSavesAllThirteenKeysAndTheNextStartRestoresThem) {
    QRect rcOuter;
    int nWidths[7] = {};
    {
        CAboutWatcher splash;
        CMainDlg dlg(nullptr, MainFiles{Dir()});
        Start(dlg);
        dlg.move(37, 41);
        dlg.resize(dlg.width() + 60, dlg.height() + 30);
        TimerList(dlg).SetColumnWidth(0, 90);
        TimerList(dlg).SetColumnWidth(6, 123);
        QApplication::processEvents();
        rcOuter = dlg.frameGeometry();
        for (int i = 0; i < 7; ++i) nWidths[i] = TimerList(dlg).GetColumnWidth(i);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.GetPort().IsOpen());
        EXPECT_EQ(dlg.GetTickTimer(), nullptr);
    }
    const CProfile ini = ReadProfile(Dir(), "Pelkam.ini");
    for (const char* szKey :
         {"CommPort", "CommSpeed", "CommandWait", "DataWait", "TimerSendWait", "WindowRect"}) {
        EXPECT_TRUE(ini.HasKey("Pelkam", szKey)) << szKey;
    }
    for (const char* szKey : {"Week Width", "Start Width", "End Width", "Ch Width", "Mode Width",
                              "Maker Width", "Comment Width"}) {
        EXPECT_TRUE(ini.HasKey("Timer List", szKey)) << szKey;
    }
    EXPECT_EQ(ini.GetString("Pelkam", "WindowRect"), QStringLiteral("%1,%2,%3,%4")
                                                         .arg(rcOuter.top())
                                                         .arg(rcOuter.left())
                                                         .arg(rcOuter.top() + rcOuter.height())
                                                         .arg(rcOuter.left() + rcOuter.width())
                                                         .toStdString());
    EXPECT_EQ(ini.GetInt("Timer List", "Comment Width", 0), 123);
    EXPECT_EQ(ini.GetInt("Pelkam", "CommPort", 0), 1);
    EXPECT_EQ(ini.GetInt("Pelkam", "CommSpeed", 0), 2);

    CAboutWatcher splash;
    CMainDlg again(nullptr, MainFiles{Dir()});
    Start(again);
    EXPECT_EQ(again.frameGeometry(), rcOuter);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(TimerList(again).GetColumnWidth(i), nWidths[i]) << i;
    again.reject();
}

TEST_F(MainDlgTest, CloseBoxDuringABatchEndsTheWindowAndSavesEveryRow) {
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    const ListCells cells = {"月", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "ニュース"};
    for (int i = 0; i < 3; ++i) {
        TimerList(dlg).InsertRow(i);
        TimerList(dlg).SetRow(i, cells);
        TimerList(dlg).SetSelected(i, true);
    }
    QTest::mouseClick(Button(dlg, IDC_SEND_LIST), Qt::LeftButton);
    ASSERT_TRUE(dlg.GetScheduler().IsBatchRunning());
    QTest::keyClick(&dlg, Qt::Key_Escape);  // a key, which the locked window does not take
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_NE(dlg.windowHandle(), nullptr);
    dlg.windowHandle()->close();  // the window manager's close box
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.IsSaveOk());
    const CProfile list = ReadProfile(Dir(), "Pelkam.Dat");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.GetString("Pelkam List", "Timer" + std::to_string(i)),
                  FormatListValue(cells))
            << i;
    }
}

TEST_F(MainDlgTest, ValuesWithoutControlsAreWrittenBackAsRead) {
    WriteFile(Dir() + "/Pelkam.ini",
              "[Pelkam]\r\nCommPort=3\r\nCommSpeed=1\r\nCommandWait=33\r\nDataWait=44\r\n"
              "TimerSendWait=0\r\nWindowRect=1,2,3\r\n");
    {
        CAboutWatcher splash;
        CMainDlg dlg(nullptr, MainFiles{Dir()});
        Start(dlg);
        EXPECT_EQ(splash.seen.szPort, QStringLiteral("COM3:"));
        EXPECT_EQ(dlg.GetScheduler().GetLink().m_nCommandWait, 33);
        // Three integers are no rectangle: the window keeps its template size.
        const DialogUnits& u = dlg.GetBuiltDialog().units;
        EXPECT_EQ(dlg.size(), QSize(u.X(354), u.Y(381)));
        dlg.reject();
    }
    const CProfile ini = ReadProfile(Dir(), "Pelkam.ini");
    EXPECT_EQ(ini.GetInt("Pelkam", "CommPort", 0), 3);
    EXPECT_EQ(ini.GetInt("Pelkam", "CommSpeed", 0), 1);
    EXPECT_EQ(ini.GetInt("Pelkam", "CommandWait", 0), 33);
    EXPECT_EQ(ini.GetInt("Pelkam", "DataWait", 0), 44);
    EXPECT_EQ(ini.GetInt("Pelkam", "TimerSendWait", 9), 0);
}

TEST_F(MainDlgTest, DayButtonIsIgnoredWhileTheWindowStarts) {
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    // The splash runs while the window starts, before the editor is set up.
    int nDay = 0;
    const QAbstractButton* pDayButton = nullptr;
    QString szDate;
    splash.onOpen = [&](CAboutDlg&) {
        auto* pDate = testing::Item<QLabel>(dlg, IDC_TARGET_DATE);
        pDate->setText("untouched");
        Button(dlg, IDC_DAY_WED)->click();
        nDay = dlg.GetEditor().GetDay();
        pDayButton = dlg.GetEditor().GetDayButton();
        szDate = pDate->text();
    };
    Start(dlg);
    ASSERT_EQ(splash.nDialogs, 1);
    EXPECT_EQ(nDay, DayCode::kNotReady);
    EXPECT_EQ(pDayButton, nullptr);
    EXPECT_EQ(szDate, QStringLiteral("untouched"));
    dlg.reject();
}

TEST_F(MainDlgTest, EnterNeverClosesTheWindow) {
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    Edit(dlg, IDC_COMMENT)->setFocus();
    QTest::keyClick(Edit(dlg, IDC_COMMENT), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    dlg.reject();
}

TEST_F(MainDlgTest, AboutButtonAndSystemCommandOpenTheDialogInNormalMode) {
    CAboutWatcher watcher;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    QTest::mouseClick(Button(dlg, IDC_ABOUT), Qt::LeftButton);
    EXPECT_EQ(watcher.nDialogs, 2);
    EXPECT_FALSE(watcher.seen.bAutoClose);
    dlg.OnSysCommand(0x1F);  // any of 0x10..0x1F
    EXPECT_EQ(watcher.nDialogs, 3);
    dlg.OnSysCommand(0x20);
    EXPECT_EQ(watcher.nDialogs, 3);

    // The window's context menu holds the system menu's item, which opens the dialog too.
    QString szItem;
    QTimer::singleShot(50, &dlg, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(pMenu, nullptr);
        ASSERT_FALSE(pMenu->actions().isEmpty());
        szItem = pMenu->actions().first()->text();
        pMenu->actions().first()->trigger();
        pMenu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dlg.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&dlg, &event);
    EXPECT_EQ(szItem, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(Pelkam) (&A)..."));
    EXPECT_EQ(watcher.nDialogs, 4);
    dlg.reject();
}

TEST_F(MainDlgTest, AfterTheDeviceInformationDialogTypedKeysGoWhereTheyWentBefore) {
    CAboutWatcher watcher(200);
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    Edit(dlg, IDC_START_HOUR)->setFocus();
    // Typing goes to whichever control of the active window has the focus, as a keyboard does.
    auto type = [](const char* szKeys) {
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr) << "no window has the keyboard";
        QTest::keyClicks(pFocus, QString::fromLatin1(szKeys));
    };

    // The window takes the keyboard back by itself, a moment after the dialog has gone.
    auto isActiveAgain = [&] {
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &dlg; }, 2000);
    };
    dlg.OnSysCommand(0x10);
    EXPECT_EQ(watcher.nDialogs, 2);
    EXPECT_TRUE(isActiveAgain());
    type("21");
    EXPECT_EQ(Edit(dlg, IDC_START_HOUR)->text(), QStringLiteral("21"));

    // A click on "About..." gave that button the focus; it has it again afterwards.
    QTest::mouseClick(Button(dlg, IDC_ABOUT), Qt::LeftButton);
    EXPECT_EQ(watcher.nDialogs, 3);
    EXPECT_TRUE(isActiveAgain());
    EXPECT_EQ(QApplication::focusWidget(), Button(dlg, IDC_ABOUT));
    dlg.reject();
}

// The 100 ms tick costs nothing while there is nothing to wait for, and runs for every transfer.
TEST_F(MainDlgTest, TickSleepsWhileIdleAndRunsWhileATransferNeedsIt) {
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    ASSERT_NE(dlg.GetTickTimer(), nullptr);
    int nTicks = 0;
    QObject::connect(dlg.GetTickTimer(), &QTimer::timeout, &dlg, [&] { ++nTicks; });
    const auto asleep = [&] {
        return QTest::qWaitFor([&] { return !dlg.GetTickTimer()->isActive(); }, 3000);
    };
    ASSERT_TRUE(asleep());
    int nAsleep = nTicks;
    QTest::qWait(400);
    EXPECT_EQ(nTicks, nAsleep);

    // Send from the editor (no port: the transfer's wait runs all the same).
    QTest::mouseClick(Button(dlg, IDC_DAY_MON), Qt::LeftButton);
    const std::pair<QLineEdit*, const char*> fields[] = {{Edit(dlg, IDC_START_HOUR), "21"},
                                                         {Edit(dlg, IDC_START_MINUTE), "00"},
                                                         {Edit(dlg, IDC_END_HOUR), "22"},
                                                         {Edit(dlg, IDC_END_MINUTE), "54"},
                                                         {Edit(dlg, IDC_CHANNEL), "12"}};
    for (const auto& [pEdit, szText] : fields) pEdit->setText(QString::fromLatin1(szText));
    ASSERT_TRUE(Button(dlg, IDOK)->isEnabled());
    QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg.GetScheduler().GetSendState(), SendStateCode::kWaiting);
    EXPECT_TRUE(dlg.GetTickTimer()->isActive());
    const int nSent = nTicks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return nTicks - nSent >= 3; }, 3000));
    // Every tick is one step of the wait, and they come every 100 ms.
    EXPECT_EQ(kTransferTimeoutTicks - dlg.GetScheduler().GetTimeoutCount(), nTicks - nSent);
    EXPECT_EQ(dlg.GetTickTimer()->interval(), 100);
    dlg.GetScheduler().StartWait(2);  // the device's time runs out sooner
    ASSERT_TRUE(asleep());
    EXPECT_EQ(dlg.GetScheduler().GetSendState(), SendStateCode::kIdle);
    EXPECT_EQ(dlg.GetScheduler().GetTimeoutCount(), 0);
    nAsleep = nTicks;
    QTest::qWait(300);
    EXPECT_EQ(nTicks, nAsleep);

    // The list's "送信" wakes it too; a row that fails the check ends the batch at once.
    TimerList(dlg).InsertRow(0);
    TimerList(dlg).SetRow(0, {"火", "25:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    TimerList(dlg).SetSelected(0, true);
    QTest::mouseClick(Button(dlg, IDC_SEND_LIST), Qt::LeftButton);
    EXPECT_TRUE(dlg.GetScheduler().IsBatchRunning());
    EXPECT_TRUE(dlg.GetTickTimer()->isActive());
    ASSERT_TRUE(asleep());
    EXPECT_FALSE(dlg.GetScheduler().IsBatchRunning());
    EXPECT_GT(nTicks, nAsleep);

    // Whatever else starts a wait, the tick runs again before the event loop goes to sleep.
    dlg.GetScheduler().StartWait(3);
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(dlg.GetScheduler().GetSendState(), SendStateCode::kIdle);
    EXPECT_FALSE(dlg.GetTickTimer()->isActive());
    dlg.reject();
}

TEST_F(MainDlgTest, FailedSaveIsShownAndRetried) {
    // The folder is missing at exit; the person answering Retry creates it first.
    const std::string szDir = Dir() + "/later";
    // The answer is the result of mkpath: true asks for another attempt, and false, if the folder
    // cannot be made, gives up instead of asking for ever.
    m_answerRetry = [&] { return QDir().mkpath(QString::fromStdString(szDir)); };
    EXPECT_TRUE(RunWithOneRow(szDir));
    // One message for two files: the list file is saved first and fails, and by the time the
    // settings file has its turn the folder exists.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Pelkam.Dat")))
        << m_messages[0].toStdString();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(szDir + "/Pelkam.Dat")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(szDir + "/Pelkam.ini")));
}

TEST_F(MainDlgTest, FailedSaveGivenUpNamesBothFiles) {
    const std::string szDir = Dir() + "/missing";
    m_answerRetry = [] { return false; };
    EXPECT_FALSE(RunWithOneRow(szDir));
    // Giving up on the list file does not skip the settings file. Both are tried, in that order,
    // and each reports its own failure.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Pelkam.Dat")));
    EXPECT_TRUE(m_messages[1].contains(QStringLiteral("Pelkam.ini")));
}

// A row with a character that cp932 cannot hold is saved with '?' in its place, and the box
// says so after the file was saved.
TEST_F(MainDlgTest, CautionAfterASaveIsShownAsSuch) {
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    AddSampleRows(TimerList(dlg), 1);
    TimerList(dlg).SetCell(0, 6, "\xF0\x9F\x93\xBA");  // a television, which cp932 has not
    dlg.reject();
    EXPECT_TRUE(dlg.IsSaveOk());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].startsWith(
        QStringLiteral("タイマーリストを保存しましたが、次の点に注意してください。\n")))
        << m_messages[0].toStdString();
}

// A person's copies beside the files are theirs: neither a run that changes nothing nor one
// that saves a changed list removes them.
TEST_F(MainDlgTest, CopiesBesideTheFilesSurviveEveryRun) {
    ASSERT_TRUE(RunWithOneRow(Dir()));
    const char* const kCopies[] = {"Pelkam.Dat.backup", "Pelkam.Dat.201226", "Pelkam.ini.before"};
    for (const char* szName : kCopies) WriteFile(Dir() + "/" + szName, "mine");
    for (bool bChange : {false, true}) {
        SCOPED_TRACE(bChange ? "a changed list" : "nothing changed");
        CAboutWatcher splash;
        CMainDlg dlg(nullptr, MainFiles{Dir()});
        Start(dlg);
        if (bChange) AddSampleRows(TimerList(dlg), 2);
        dlg.reject();
        ASSERT_TRUE(dlg.IsSaveOk());
        for (const char* szName : kCopies) {
            QFile copy(QString::fromStdString(Dir() + "/" + szName));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << szName;
            EXPECT_EQ(copy.readAll(), QByteArray("mine")) << szName;
        }
    }
    EXPECT_EQ(ReadProfile(Dir(), "Pelkam.Dat").GetString("Pelkam List", "Timer2"),
              FormatListValue({"-", "", "", "", "", "", ""}));
}

// Files kept elsewhere through links that point to no file yet: the first exit writes them
// there, and the links stay.
TEST_F(MainDlgTest, LinksToFilesNotYetMadeStayLinks) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Dir() + "/kept")));
    for (const char* szName : {"Pelkam.Dat", "Pelkam.ini"}) {
        ASSERT_TRUE(QFile::link(QStringLiteral("kept/") + szName,
                                QString::fromStdString(Dir() + "/" + szName)));
    }
    ASSERT_TRUE(RunWithOneRow(Dir()));
    for (const char* szName : {"Pelkam.Dat", "Pelkam.ini"}) {
        EXPECT_TRUE(QFileInfo(QString::fromStdString(Dir() + "/" + szName)).isSymLink()) << szName;
    }
    EXPECT_EQ(ReadProfile(Dir() + "/kept", "Pelkam.Dat").GetString("Pelkam List", "Timer0"), "-");
    EXPECT_TRUE(ReadProfile(Dir() + "/kept", "Pelkam.ini").HasKey("Pelkam", "WindowRect"));
}

// A file that exists but cannot be read is reported when the window shows and is not written
// over at exit; the other file is saved as usual.
struct UnreadableCase {
    const char* szUnreadable;
    const char* szOther;
};

class UnreadableFileTest : public WindowTest,
                           public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFileTest, IsReportedAndKept) {
    const UnreadableCase c = GetParam();
    // A folder in the file's place cannot be read as a file.
    const QString szPath = QString::fromStdString(Dir() + "/" + c.szUnreadable);
    ASSERT_TRUE(QDir().mkpath(szPath));
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    QApplication::processEvents();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].contains(QString::fromUtf8(c.szUnreadable)))
        << m_messages[0].toStdString();
    // The file's problem says that it could not be read; the box does not say it again.
    EXPECT_EQ(m_messages[0].count(QStringLiteral("読めませんでした")), 1)
        << m_messages[0].toStdString();
    TimerList(dlg).InsertRow(0);
    TimerList(dlg).SetCell(0, 0, "-");
    dlg.reject();
    EXPECT_EQ(m_messages.size(), 1u);  // no attempt to write over it
    EXPECT_TRUE(QFileInfo(szPath).isDir());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Dir() + "/" + c.szOther)).isFile());
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFileTest,
                         ::testing::Values(UnreadableCase{"Pelkam.Dat", "Pelkam.ini"},
                                           UnreadableCase{"Pelkam.ini", "Pelkam.Dat"}),
                         [](const auto& info) {
                             // Character 7 is the first one after the dot: 'D' in "Pelkam.Dat",
                             // 'i' in "Pelkam.ini". The file name itself cannot serve, as a test
                             // name may not contain a dot.
                             return std::string(info.param.szUnreadable[7] == 'D' ? "ListFile"
                                                                                  : "SettingsFile");
                         });

TEST_F(MainDlgTest, WideningTheWindowBy40MovesTheListButtons) {
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    QWidget* pList = dlg.GetDlgItem(IDC_TIMER_LIST);
    const QWidget* pTab = dlg.GetDlgItem(IDC_TAB_VARIANT);
    const QRect band = dlg.GetDlgItem(IDC_LIST_BAND)->geometry(), list = pList->geometry();
    const QRect insert = Button(dlg, IDC_INSERT)->geometry();
    const QRect upDown = dlg.GetDlgItem(IDC_MOVE)->geometry();
    const QRect tab = pTab->geometry(), send = Button(dlg, IDC_SEND_LIST)->geometry();
    Button(dlg, IDC_DELETE)->setFocus();
    dlg.resize(dlg.width() + 40, dlg.height());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), Button(dlg, IDC_DELETE));  // moving it kept its focus
    EXPECT_EQ(dlg.GetDlgItem(IDC_LIST_BAND)->width(), band.width() + 40);
    EXPECT_EQ(pList->width(), list.width() + 40);
    EXPECT_EQ(Button(dlg, IDC_INSERT)->geometry(), insert.translated(40, 0));
    EXPECT_EQ(dlg.GetDlgItem(IDC_MOVE)->geometry(), upDown.translated(40, 0));
    EXPECT_EQ(dlg.GetDlgItem(IDC_MOVE)->geometry().right() + 1, pList->geometry().right() + 1 - 3);
    EXPECT_EQ(pTab->geometry(), tab);
    EXPECT_EQ(Button(dlg, IDC_SEND_LIST)->geometry(), send);

    // Too small: the window goes back to the minimum the tab control gives.
    dlg.resize(100, 100);
    QApplication::processEvents();
    const int nMinW = 2 * tab.left() + tab.width();
    const int nMinH = 2 * (tab.top() + tab.height());
    EXPECT_EQ(dlg.width(), nMinW);
    EXPECT_EQ(dlg.height(), nMinH);
    dlg.reject();
}

// SIGTERM, SIGINT and SIGHUP end the program as Esc does, also while the splash is open.
struct SignalCase {
    int nSignal;
    // The values index the suffixes in SignalCaseName, so a new place needs its suffix there at
    // the same position.
    enum Where { kSplash, kWindow, kAbout } where;
};

class MainAppSignalTest : public WindowTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(MainAppSignalTest, SignalSavesLikeEsc) {
    const SignalCase c = GetParam();
    const QString szOldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    int nStatus = -1;
    {
        CMainApp app;
        CAboutWatcher splash(-1);
        splash.onOpen = [&](CAboutDlg& about) {
            if (c.where == SignalCase::kSplash) {
                ::raise(c.nSignal);
            } else if (about.IsAutoClose()) {
                QTimer::singleShot(0, &about, [&about] { about.reject(); });
            } else {
                // The speed chosen in the dialog that the signal closes is saved too.
                about.SetCommSpeed(0);
                ::raise(c.nSignal);
            }
        };
        QTimer poll;
        poll.setInterval(5);
        bool bRaised = c.where == SignalCase::kSplash;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!bRaised && app.GetMainWnd() && app.GetMainWnd()->isVisible()) {
                bRaised = true;
                if (c.where == SignalCase::kAbout) {
                    app.GetMainWnd()->OnAbout();
                } else {
                    ::raise(c.nSignal);
                }
            }
        });
        poll.start();
        nStatus = app.InitInstance();
    }
    QDir::setCurrent(szOldDir);
    EXPECT_EQ(nStatus, 0);
    const CProfile ini = ReadProfile(Dir(), "Pelkam.ini");
    EXPECT_TRUE(ini.HasKey("Pelkam", "WindowRect"));
    EXPECT_TRUE(ini.HasKey("Timer List", "Comment Width"));
    EXPECT_EQ(ini.GetInt("Pelkam", "CommSpeed", -1), c.where == SignalCase::kAbout ? 0 : 2);
}

// sigabbrev_np gives "TERM" for SIGTERM, so that signal during the splash is named
// "TERMDuringSplash". The suffix keeps the three SIGTERM cases apart, as test names must be
// unique. For an unknown signal number the function returns null, from which no std::string can be
// built, so cases must use real signals.
std::string SignalCaseName(const ::testing::TestParamInfo<SignalCase>& info) {
    static const char* const kWhere[] = {"DuringSplash", "", "DuringAbout"};
    return std::string(sigabbrev_np(info.param.nSignal)) + kWhere[info.param.where];
}

INSTANTIATE_TEST_SUITE_P(Signals, MainAppSignalTest,
                         ::testing::Values(SignalCase{SIGTERM, SignalCase::kWindow},
                                           SignalCase{SIGINT, SignalCase::kWindow},
                                           SignalCase{SIGHUP, SignalCase::kWindow},
                                           SignalCase{SIGTERM, SignalCase::kSplash},
                                           SignalCase{SIGTERM, SignalCase::kAbout}),
                         SignalCaseName);

}  // namespace
}  // namespace pelkam
