// The main window's files against another program that writes them while the window runs: the
// window asks before it saves over such a change, and where it cannot ask it writes beside.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/support/scoped_tz.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/shown_window.h"
#include "tests/ui/ui_fixture.h"
#include "timer/list_file.h"
#include "ui/main_dlg.h"

namespace pelkam {
namespace {

using Choice = CMainFiles::ChangedFileChoice;
using testing::AddSampleRows;
using testing::CAboutWatcher;
using testing::TimerList;

const char kLoadedList[] = "[Pelkam List]\r\nTimer0=a,,,,,,\r\n";
// Another program's list, longer than the window's.
const char kOtherList[] = "[Pelkam List]\r\nTimer0=x,,,,,,\r\nTimer1=y,,,,,,\r\nTimer2=z,,,,,,\r\n";

// The list file as the window saves rows.
std::string ListFileOf(const std::vector<std::string>& rows) {
    std::string sz = "[Pelkam List]\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        sz += "Timer" + std::to_string(i) + "=" + rows[i] + "\r\n";
    }
    return sz;
}

class ChangedFileTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        CMainFiles::SetChangedFileBox([this](QWidget*, const QString& szText) {
            m_questions.push_back(szText);
            const Choice choice = m_answers.empty() ? Choice::kCancel : m_answers.front();
            if (!m_answers.empty()) m_answers.erase(m_answers.begin());
            return choice;
        });
    }
    void TearDown() override {
        CMainFiles::SetChangedFileBox({});
        WindowTest::TearDown();
    }
    std::string Path(const char* szName) const { return Dir() + "/" + szName; }
    void Write(const char* szName, const std::string& szBytes) {
        testing::WriteFileBytes(Path(szName), szBytes);
    }
    std::string Read(const char* szName) const { return testing::ReadFileBytes(Path(szName)); }
    // The rows of the window's list, one text per row: its cells joined as the file joins them.
    static std::vector<std::string> RowsOf(const CMainDlg& dlg) {
        std::vector<std::string> rows;
        for (int i = 0; i < TimerList(dlg).GetRowCount(); ++i) {
            rows.push_back(FormatListValue(TimerList(dlg).GetRow(i)));
        }
        return rows;
    }

    // Starts dlg on a list of one row and adds one; then another program writes its own list.
    // Gives the window's rows.
    std::vector<std::string> StartAndLetAnotherProgramWrite(CMainDlg& dlg) {
        Write("Pelkam.Dat", kLoadedList);
        CAboutWatcher splash;
        Start(dlg);
        AddSampleRows(TimerList(dlg), 1);
        Write("Pelkam.Dat", kOtherList);
        return RowsOf(dlg);
    }

    std::vector<QString> m_questions;
    std::vector<Choice> m_answers;  // in turn; kCancel once they are used up
};

// The list file rewritten by another program while the window added a row: at the end the
// window asks, and does what the answer says.
TEST_F(ChangedFileTest, ListChangedByAnotherProgramIsAskedAbout) {
    const struct {
        const char* szWhat;
        Choice choice;
        bool bStaysOpen;
        bool bRowsReloaded;
    } cases[] = {
        {"overwrite", Choice::kOverwrite, false, false},
        {"reload", Choice::kReload, true, true},
        {"cancel", Choice::kCancel, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        m_questions.clear();
        m_messages.clear();
        m_answers = {c.choice};
        QFile::remove(QString::fromStdString(Path("Pelkam.ini")));
        CMainDlg dlg(nullptr, MainFiles{Dir()});
        const std::vector<std::string> ours = StartAndLetAnotherProgramWrite(dlg);
        dlg.reject();

        ASSERT_EQ(m_questions.size(), 1u);
        EXPECT_TRUE(m_questions[0].contains(QString::fromStdString(Path("Pelkam.Dat"))))
            << m_questions[0].toStdString();
        EXPECT_TRUE(m_questions[0].contains(QStringLiteral("ほかのプログラムが書き換えました")));
        EXPECT_EQ(dlg.isVisible(), c.bStaysOpen);
        if (c.choice == Choice::kOverwrite) {
            // The other program's third row goes too; it would come back as a row later.
            EXPECT_EQ(Read("Pelkam.Dat"), ListFileOf(ours));
            EXPECT_TRUE(dlg.IsSaveOk());
            continue;
        }
        EXPECT_EQ(Read("Pelkam.Dat"), kOtherList);
        if (c.bRowsReloaded) {
            // Told first that the window's rows are dropped.
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_TRUE(m_messages[0].contains(QStringLiteral("保存せずに")))
                << m_messages[0].toStdString();
            EXPECT_EQ(RowsOf(dlg), (std::vector<std::string>{"x,,,,,,", "y,,,,,,", "z,,,,,,"}));
        } else {
            EXPECT_TRUE(m_messages.empty());
            EXPECT_EQ(RowsOf(dlg), ours);
        }
        // The next end: a reloaded list is the file's and is not asked about; a cancelled one is
        // asked again, and overwrites this time.
        m_answers = {Choice::kOverwrite};
        dlg.reject();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(m_questions.size(), c.bRowsReloaded ? 1u : 2u);
        EXPECT_EQ(Read("Pelkam.Dat"), c.bRowsReloaded ? std::string(kOtherList) : ListFileOf(ours));
    }
}

// The steps the user made on the rows before a reload were made on rows that are gone: none can
// be undone or redone on the file's rows.
TEST_F(ChangedFileTest, AReloadedListHasNoStepsToUndo) {
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    StartAndLetAnotherProgramWrite(dlg);
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    CTimerListCtrl& list = TimerList(dlg);
    list.SetSelectedRows({0});
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_X, Qt::ControlModifier);  // a step to undo
    QTest::keyClick(&list, Qt::Key_Delete);                  // the row after it
    QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);  // and one to redo
    ASSERT_TRUE(dlg.GetListEdits().GetHistory().canUndo());
    ASSERT_TRUE(dlg.GetListEdits().GetHistory().canRedo());
    m_answers = {Choice::kReload};
    dlg.reject();
    ASSERT_EQ(RowsOf(dlg), (std::vector<std::string>{"x,,,,,,", "y,,,,,,", "z,,,,,,"}));
    EXPECT_EQ(dlg.GetListEdits().GetHistory().count(), 0);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(RowsOf(dlg), (std::vector<std::string>{"x,,,,,,", "y,,,,,,", "z,,,,,,"}));
    m_answers = {Choice::kOverwrite};
    dlg.reject();
}

// The settings file rewritten by another program while the window moved: reloaded, the window
// takes the other program's values and saves its own rectangle over them at the next end.
TEST_F(ChangedFileTest, SettingsReloadedTakeTheOtherProgramsValues) {
    {
        CAboutWatcher splash;
        CMainDlg first(nullptr, MainFiles{Dir()});
        Start(first);
        first.reject();
    }
    m_answers = {Choice::kReload};
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    dlg.move(dlg.pos() + QPoint(13, 17));
    std::string szOther = Read("Pelkam.ini");
    const std::size_t nAt = szOther.find("CommandWait=50");
    ASSERT_NE(nAt, std::string::npos) << szOther;
    szOther.replace(nAt, 14, "CommandWait=99");
    Write("Pelkam.ini", szOther);
    dlg.reject();
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_TRUE(m_questions[0].startsWith(QStringLiteral("設定ファイル ") +
                                          QString::fromStdString(Path("Pelkam.ini"))))
        << m_questions[0].toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.GetScheduler().GetLink().m_nCommandWait, 99);
    EXPECT_EQ(Read("Pelkam.ini"), szOther);
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(m_questions.size(), 1u);
    CProfile ini;
    ASSERT_TRUE(ini.Load(Dir(), "Pelkam.ini").bOk);
    EXPECT_EQ(ini.GetInt("Pelkam", "CommandWait", 0), 99);
    const QRect rc = dlg.frameGeometry();
    EXPECT_EQ(ini.GetString("Pelkam", "WindowRect"), QStringLiteral("%1,%2,%3,%4")
                                                         .arg(rc.top())
                                                         .arg(rc.left())
                                                         .arg(rc.top() + rc.height())
                                                         .arg(rc.left() + rc.width())
                                                         .toStdString());
}

// A window that has nothing of its own to save leaves another program's change alone, and
// does not ask.
TEST_F(ChangedFileTest, NothingOfTheWindowsOwnLeavesTheOtherProgramsFileAlone) {
    Write("Pelkam.Dat", kLoadedList);
    {
        CAboutWatcher splash;
        CMainDlg first(nullptr, MainFiles{Dir()});
        Start(first);
        first.reject();
    }
    CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    const std::string szOtherIni = Read("Pelkam.ini") + "[Other]\r\nkey=1\r\n";
    Write("Pelkam.Dat", kOtherList);
    Write("Pelkam.ini", szOtherIni);
    dlg.reject();
    EXPECT_TRUE(m_questions.empty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.IsSaveOk());
    EXPECT_EQ(Read("Pelkam.Dat"), kOtherList);
    EXPECT_EQ(Read("Pelkam.ini"), szOtherIni);
}

// After a hang-up nobody can answer: the other program's file stays, the window's list goes
// into a new file beside it that says so, and standard error names it.
TEST_F(ChangedFileTest, WithNobodyToAskTheListIsWrittenBeside) {
    testing::CScopedTz utc("UTC");
    CFakeClock clock(MakeLocalTime(2027, 1, 2, 19, 42, 53));
    SetClock(&clock);
    const char kTaken[] = "Pelkam.Dat.not-saved-20270102-194253";
    Write(kTaken, "mine");
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    const std::vector<std::string> ours = StartAndLetAnotherProgramWrite(dlg);
    dlg.OnEndSignal(true);
    ::testing::internal::CaptureStderr();
    dlg.reject();
    const std::string szErr = ::testing::internal::GetCapturedStderr();
    SetClock(nullptr);
    EXPECT_TRUE(m_questions.empty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsSaveOk());
    const std::string szBeside = Path(kTaken) + "-2";
    EXPECT_NE(szErr.find("pelkam: the timer list was not saved: " + Path("Pelkam.Dat") +
                         ": not saved, since another program changed it after it was read; this "
                         "window's version is in " +
                         szBeside + "\n"),
              std::string::npos)
        << szErr;
    EXPECT_EQ(Read("Pelkam.Dat"), kOtherList);
    EXPECT_EQ(Read(kTaken), "mine");
    EXPECT_EQ(testing::ReadFileBytes(szBeside), ListFileOf(ours));
}

// The question as the user sees it, over the window: three answers, and Enter or Esc leave
// the file alone and the window open.
TEST_F(ChangedFileTest, QuestionBoxOffersThreeAnswers) {
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    StartAndLetAnotherProgramWrite(dlg);
    CMainFiles::SetChangedFileBox({});
    QStringList buttons;
    const int nBoxes =
        testing::WhileShown<QMessageBox>([&] { dlg.reject(); },
                                         [&](QMessageBox& box) {
                                             for (QAbstractButton* pButton : box.buttons())
                                                 buttons.push_back(pButton->text());
                                             EXPECT_EQ(box.defaultButton(), box.escapeButton());
                                             testing::SaveShot(box, "changed_file_box.png");
                                             box.reject();
                                         });
    EXPECT_EQ(nBoxes, 1);
    buttons.sort();
    QStringList expected = {QStringLiteral("再読み込み"), QStringLiteral("上書き"),
                            QStringLiteral("キャンセル")};
    expected.sort();
    EXPECT_EQ(buttons, expected);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Read("Pelkam.Dat"), kOtherList);
    CMainFiles::SetChangedFileBox([](QWidget*, const QString&) { return Choice::kOverwrite; });
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
}  // namespace pelkam
