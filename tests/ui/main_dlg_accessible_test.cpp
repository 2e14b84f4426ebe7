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

// A label that says what a control is is read with it: the control is labelled by it. A box,
// which Qt on Linux reads by its current item, has its name in its description as well.
TEST_P(AccessibleWindows, ALabelBeforeAControlIsItsLabelForAScreenReader) {
    QWidget* pWindow = Open(GetParam());
    ASSERT_NE(pWindow, nullptr);
    int nLabelled = 0;
    for (QAccessibleInterface* p : ShownControls(pWindow)) {
        // The labels of the control: each says what the control's name says.
        for (const auto& [pLabel, relation] : p->relations(QAccessible::Label)) {
            EXPECT_EQ(pLabel->text(QAccessible::Name),
                      qobject_cast<QWidget*>(p->object())->accessibleName())
                << Describe(p);
            ++nLabelled;
        }
        if (p->role() == QAccessible::ComboBox) {
            EXPECT_FALSE(p->text(QAccessible::Description).isEmpty()) << Describe(p);
        }
    }
    // ＣＨ and コメント (Qt tells no labels of a list); the about box's four fields; the three
    // boxes; none.
    static const int kLabelled[] = {2, 4, 3, 0};
    EXPECT_EQ(nLabelled, kLabelled[static_cast<int>(GetParam())]);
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

// What a screen reader does to compose an entry: every button by its own action, every edit's
// text put in through the interface. The entry is the one the mouse and the keys would make.
TEST_F(MainDlgAccessible, AnEntryComposedThroughTheInterfaceAloneIsInserted) {
    using testing::RunDefaultAction;
    RunDefaultAction(Button(IDC_DAY_WED));
    const std::pair<int, const char*> values[] = {
        {IDC_START_HOUR, "21"}, {IDC_START_MINUTE, "00"}, {IDC_END_HOUR, "22"},
        {IDC_END_MINUTE, "54"}, {IDC_CHANNEL, "１２"},
    };
    for (const auto& [nId, szValue] : values)
        testing::Accessible(Edit(nId))->setText(QAccessible::Value, QString::fromUtf8(szValue));
    QAccessibleEditableTextInterface* pComment =
        testing::Accessible(Edit(IDC_COMMENT))->editableTextInterface();
    ASSERT_NE(pComment, nullptr);
    pComment->insertText(0, QStringLiteral("ニュース,7"));
    RunDefaultAction(Check(IDC_TRIPLE));
    RunDefaultAction(Button(IDC_CODE_B));
    EXPECT_TRUE(Button(IDC_DAY_WED)->isChecked());
    EXPECT_FALSE(Button(IDC_CODE_A)->isChecked());
    EXPECT_TRUE(SendEnabled());
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/04)"));
    RunDefaultAction(Button(IDC_INSERT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TimerList()->GetRowCount() == 1; }, 2000));
    QApplication::processEvents();
    QAccessibleTableInterface* pTable = testing::Accessible(TimerList())->tableInterface();
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->rowCount(), 1);
    const char* const want[] = {"水", "21:00", "22:54", "12", "３倍", "ﾋﾞｸﾀｰ1[B]", "ニュース，7"};
    for (int nColumn = 0; nColumn < 7; ++nColumn) {
        QAccessibleInterface* pCell = pTable->cellAt(0, nColumn);
        ASSERT_NE(pCell, nullptr) << nColumn;
        EXPECT_EQ(pCell->text(QAccessible::Name), QString::fromUtf8(want[nColumn])) << nColumn;
    }
}

// Each kind of button the editor has, by its action: the editor takes the choice as from a
// click, keeps the days exclusive and follows with the entry and its date.
TEST_F(MainDlgAccessible, AButtonsActionChoosesAsItsClickDoes) {
    Type(Edit(IDC_START_HOUR), "2100");
    Type(Edit(IDC_END_HOUR), "2254");
    Type(Edit(IDC_CHANNEL), "12");
    const struct {
        int nId;
        const char* szDate;
        const char* szDay;  // the first cell of the row the entry makes
    } cases[] = {
        {IDC_DAY_FRI, "日時(03/06)", "金"},
        {IDC_DAY_MON_FRI, "日時(--/--)", "月－金[毎]"},
        // The pattern left "毎週" ticked, as a click on it does.
        {IDC_DAY_WED, "日時(03/04)", "水[毎]"},
        {IDC_WEEKLY, "日時(03/04)", "水"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szDay);
        testing::RunDefaultAction(Dlg().GetDlgItem(c.nId));
        EXPECT_TRUE(SendEnabled());
        EXPECT_EQ(DateText(), QString::fromUtf8(c.szDate));
        EXPECT_EQ(Editor().FormatEditorRow()[0], c.szDay);
    }
    EXPECT_FALSE(Button(IDC_DAY_FRI)->isChecked());
    EXPECT_FALSE(Button(IDC_DAY_MON_FRI)->isChecked());
}

// The weeks list, chosen through the interface: the item's own action, as a screen reader
// offers it in the list, is the editor's choice as a pick with the mouse is.
TEST_F(MainDlgAccessible, AWeeksChoiceMadeThroughTheInterfaceIsTaken) {
    TypeValidEntry();
    Click(Button(IDC_DAY_WED));
    ASSERT_EQ(DateText(), QStringLiteral("日時(03/04)"));
    QAccessibleInterface* pList = testing::Accessible(Weeks()->view());
    ASSERT_NE(pList, nullptr);
    QAccessibleInterface* pItem = pList->child(1);
    ASSERT_NE(pItem, nullptr);
    ASSERT_EQ(pItem->text(QAccessible::Name), QStringLiteral("一週間後"));
    pItem->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(Weeks()->currentIndex(), 1);
    EXPECT_EQ(Editor().GetWeeksAhead(), 1);
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/11)"));
}

// Text a screen reader puts in meets the rules typing meets: digits only, the comment's comma
// made full-width, and the comment cut where the row's room ends, as a paste of it is.
TEST_F(MainDlgAccessible, TextPutInThroughTheInterfaceMeetsTheTypingRules) {
    QAccessibleInterface* pHour = testing::Accessible(Edit(IDC_START_HOUR));
    pHour->setText(QAccessible::Value, QStringLiteral("21"));
    pHour->editableTextInterface()->insertText(1, QStringLiteral("a"));
    pHour->setText(QAccessible::Value, QStringLiteral("2x"));
    EXPECT_EQ(Edit(IDC_START_HOUR)->text(), QStringLiteral("21"));

    const QString szLong(1200, QLatin1Char('a'));
    QApplication::clipboard()->setText(szLong);
    Edit(IDC_COMMENT)->setFocus();
    QTest::keyClick(Edit(IDC_COMMENT), Qt::Key_V, Qt::ControlModifier);
    const QString szPasted = Edit(IDC_COMMENT)->text();
    ASSERT_LT(szPasted.size(), szLong.size());
    Edit(IDC_COMMENT)->clear();
    QAccessibleInterface* pComment = testing::Accessible(Edit(IDC_COMMENT));
    pComment->editableTextInterface()->insertText(0, szLong);
    EXPECT_EQ(Edit(IDC_COMMENT)->text(), szPasted);
    Edit(IDC_COMMENT)->clear();
    pComment->setText(QAccessible::Value, szLong);
    EXPECT_EQ(Edit(IDC_COMMENT)->text(), szPasted);
    pComment->setText(QAccessible::Value, QStringLiteral("abcd"));
    pComment->editableTextInterface()->replaceText(0, 3, QStringLiteral("b,c\U0001F600"));
    EXPECT_EQ(Edit(IDC_COMMENT)->text(), QStringLiteral("b，cd"));
}

}  // namespace
}  // namespace pelkam
