// The four windows as a screen reader meets them: every control named, no two buttons alike,
// the date and the band told with the "送信" they belong to.
#include <QtWidgets/QToolButton>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "serial/tcomm_sio.h"
#include "tests/ui/accessible_tree.h"
#include "tests/ui/editor_fixture.h"
#include "ui/dialogs/about_dlg.h"
#include "ui/dialogs/comm_set_dlg.h"
#include "ui/dialogs/plan_dlg.h"
#include "ui/dialogs/plan_timeline.h"

namespace pelkam {
namespace {

using testing::AccDescription;
using testing::AccName;
using testing::Describe;
using testing::ShownControls;

enum class Window { kMain, kAbout, kCommSet, kPlan };

class AccessibleWindows : public EditorFixture, public ::testing::WithParamInterface<Window> {
  protected:
    // The window of the test's parameter, shown as the program shows it; m_pDeepest is a control
    // that lies deepest in it.
    QWidget* Open(Window window) {
        QWidget* p = nullptr;
        switch (window) {
            case Window::kMain:
                m_pDeepest = UpDown()->GetDownButton();
                return &Dlg();
            case Window::kAbout:
                m_pAbout = std::make_unique<CAboutDlg>(&m_sio, false);
                m_pDeepest = m_pAbout->GetBuiltDialog().Get(IDC_ROMVERSION);
                p = m_pAbout.get();
                break;
            case Window::kCommSet:
                m_pCommSet = std::make_unique<CCommSetDlg>();
                m_pCommSet->m_nPort = 0;
                m_pCommSet->m_nSpeed = 2;
                m_pCommSet->DoDataExchange(false);
                m_pDeepest = m_pCommSet->GetDeviceCombo()->lineEdit();
                p = m_pCommSet.get();
                break;
            case Window::kPlan: {
                TypeValidEntry();
                Click(Button(IDC_INSERT));
                Dlg().OnPlan();
                auto* pPlan = const_cast<CPlanDlg*>(Dlg().GetPlanDlg());
                m_pDeepest = const_cast<CPlanTimeline*>(&pPlan->GetTimeline());
                return pPlan;
            }
        }
        p->show();
        QApplication::processEvents();
        return p;
    }

    QWidget* m_pDeepest = nullptr;
    CTcommSio m_sio;
    std::unique_ptr<CAboutDlg> m_pAbout;
    std::unique_ptr<CCommSetDlg> m_pCommSet;
};

TEST_P(AccessibleWindows, EveryShownControlHasAName) {
    QWidget* pWindow = Open(GetParam());
    ASSERT_NE(pWindow, nullptr);
    const std::vector<QAccessibleInterface*> controls = ShownControls(pWindow);
    EXPECT_NE(std::find(controls.begin(), controls.end(), testing::Accessible(m_pDeepest)),
              controls.end());
    for (QAccessibleInterface* p : controls)
        EXPECT_FALSE(p->text(QAccessible::Name).trimmed().isEmpty()) << Describe(p);
}

// A screen reader lists the buttons by what it tells of each: two that it tells alike cannot be
// told apart without seeing them.
TEST_P(AccessibleWindows, NoTwoButtonsShareNameAndDescription) {
    QWidget* pWindow = Open(GetParam());
    ASSERT_NE(pWindow, nullptr);
    std::map<std::pair<QString, QString>, std::string> seen;
    for (QAccessibleInterface* p : ShownControls(pWindow)) {
        QAccessibleActionInterface* pAction = p->actionInterface();
        if (pAction == nullptr) continue;
        const QStringList actions = pAction->actionNames();
        if (!actions.contains(QAccessibleActionInterface::pressAction()) &&
            !actions.contains(QAccessibleActionInterface::toggleAction()))
            continue;
        const auto key =
            std::make_pair(p->text(QAccessible::Name), p->text(QAccessible::Description));
        const auto [it, bNew] = seen.emplace(key, Describe(p));
        EXPECT_TRUE(bNew) << Describe(p) << " is told as " << it->second << ": "
                          << key.first.toStdString() << " / " << key.second.toStdString();
    }
}

std::string WindowName(const ::testing::TestParamInfo<Window>& info) {
    static const char* const kNames[] = {"Main", "About", "CommSet", "Plan"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Windows, AccessibleWindows,
                         ::testing::Values(Window::kMain, Window::kAbout, Window::kCommSet,
                                           Window::kPlan),
                         WindowName);

class MainDlgAccessible : public EditorFixture {};

TEST_F(MainDlgAccessible, TheEditsTheArrowsAndTheListCarryTheirNames) {
    const std::pair<int, const char*> named[] = {
        {IDC_START_HOUR, "開始 時"},
        {IDC_START_MINUTE, "開始 分"},
        {IDC_END_HOUR, "終了 時"},
        {IDC_END_MINUTE, "終了 分"},
        {IDC_CHANNEL, "ＣＨ"},
        {IDC_COMMENT, "コメント"},
        {IDC_TIMER_LIST, "タイマーリスト"},
    };
    for (const auto& [nId, szName] : named)
        EXPECT_EQ(AccName(Dlg().GetDlgItem(nId)), QString::fromUtf8(szName)) << nId;
    EXPECT_EQ(AccName(UpDown()->GetUpButton()), QStringLiteral("上へ移動"));
    EXPECT_EQ(AccName(UpDown()->GetDownButton()), QStringLiteral("下へ移動"));
    // The two "送信" keep their label; a screen reader tells which one sends what.
    EXPECT_EQ(Button(IDOK)->text(), QStringLiteral("送信"));
    EXPECT_EQ(Button(IDC_SEND_LIST)->text(), QStringLiteral("送信"));
    EXPECT_EQ(AccName(Button(IDOK)), QStringLiteral("予約を送信"));
    EXPECT_EQ(AccName(Button(IDC_SEND_LIST)), QStringLiteral("選択した行を送信"));
}

// The list's rows are read as the list shows them, cell by cell.
TEST_F(MainDlgAccessible, TheListsCellsReadAsTheyStand) {
    testing::AddSampleRows(*TimerList(), 2);
    QApplication::processEvents();
    QAccessibleTableInterface* pTable = testing::Accessible(TimerList())->tableInterface();
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->rowCount(), 2);
    ASSERT_EQ(pTable->columnCount(), 7);
    const char* const first[] = {"月[毎]", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "ニュース"};
    for (int nColumn = 0; nColumn < 7; ++nColumn) {
        QAccessibleInterface* pCell = pTable->cellAt(0, nColumn);
        ASSERT_NE(pCell, nullptr);
        EXPECT_EQ(pCell->text(QAccessible::Name), QString::fromUtf8(first[nColumn])) << nColumn;
    }
    EXPECT_EQ(pTable->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("-"));
}

// The date display belongs to the editor's "送信": a screen reader tells it as the button's
// description, and follows it as the entry changes.
TEST_F(MainDlgAccessible, TheDateIsToldWithTheEditorsSend) {
    EXPECT_EQ(AccDescription(Button(IDOK)), QStringLiteral("日時(--/--)"));
    TypeValidEntry();
    ASSERT_EQ(DateText(), QStringLiteral("日時(03/09)"));
    EXPECT_EQ(AccDescription(Button(IDOK)), QStringLiteral("日時(03/09)"));
    Click(Button(IDC_DAY_FRI));
    EXPECT_EQ(AccDescription(Button(IDOK)), DateText());
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/06)"));
}

}  // namespace
}  // namespace pelkam
