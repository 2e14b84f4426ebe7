// The timer entry editor driven by keystrokes and clicks.
#include "ui/entry_editor.h"
#include "tests/ui/editor_fixture.h"
#include "ui/dialogs/list_plan.h"
#include "ui/widgets/dialog_builder.h"

namespace pelkam {
namespace {

using EditorTest = EditorFixture;

struct TimeEditCase {
    const char* szName;
    int nEdit;  // 0 start hour .. 3 end minute
    const char* szKeys;
    const char* szWantText;
    int nWantFocus;  // edit that has the focus afterwards: 0..3 the times, 4 the channel
};

class TimeEditRule : public EditorFixture, public ::testing::WithParamInterface<TimeEditCase> {};

TEST_P(TimeEditRule, KeepsOrEmptiesTwoDigitsAndMovesOn) {
    const TimeEditCase& c = GetParam();
    QLineEdit* edits[] = {Edit(IDC_START_HOUR), Edit(IDC_START_MINUTE), Edit(IDC_END_HOUR),
                          Edit(IDC_END_MINUTE), Edit(IDC_CHANNEL)};
    // The next edit holds a text, which the move must select.
    edits[c.nEdit + 1]->setText(c.nEdit + 1 == 4 ? "12" : "1");
    Type(edits[c.nEdit], c.szKeys);
    EXPECT_EQ(edits[c.nEdit]->text(), QString::fromUtf8(c.szWantText));
    EXPECT_TRUE(edits[c.nWantFocus]->hasFocus());
    if (c.nWantFocus != c.nEdit) {
        EXPECT_EQ(edits[c.nWantFocus]->selectedText(), edits[c.nWantFocus]->text());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, TimeEditRule,
    ::testing::Values(TimeEditCase{"StartHour25Empties", 0, "25", "", 0},
                      TimeEditCase{"StartHour23MovesToStartMinute", 0, "23", "23", 1},
                      TimeEditCase{"EndHour24Empties", 2, "24", "", 2},
                      TimeEditCase{"EndHour23MovesToEndMinute", 2, "23", "23", 3},
                      TimeEditCase{"EndMinute59MovesToChannel", 3, "59", "59", 4},
                      TimeEditCase{"EndMinute60Empties", 3, "60", "", 3},
                      TimeEditCase{"LeadingZeroHourMovesOn", 0, "07", "07", 1},
                      TimeEditCase{"SingleDigitStays", 0, "7", "7", 0},
                      TimeEditCase{"StartMinuteAfterEmptyingTakesNewDigits", 1, "6045", "45", 2},
                      // A Japanese input method that is on types full-width digits.
                      TimeEditCase{"FullWidthStartHour21MovesOn", 0, "２１", "21", 1},
                      TimeEditCase{"FullWidthStartHour25Empties", 0, "２５", "", 0},
                      TimeEditCase{"FullWidthAndAsciiMinuteMovesOn", 1, "５9", "59", 2},
                      TimeEditCase{"FullWidthEndMinute60Empties", 3, "６０", "", 3},
                      TimeEditCase{"OtherFullWidthCharactersAreRefused", 0, "ａ２　", "2", 0}),
    [](const auto& info) { return std::string(info.param.szName); });

// An input method hands over what it composed as one commit string, and a paste comes whole:
// both take full-width digits as the digits they are and run the rule once on the two digits.
TEST_F(EditorTest, CommittedOrPastedFullWidthDigitsMoveOnAsTypedOnes) {
    QLineEdit* pHour = Edit(IDC_START_HOUR);
    QLineEdit* pMinute = Edit(IDC_START_MINUTE);
    EXPECT_TRUE(pHour->inputMethodHints() & Qt::ImhDigitsOnly);
    EXPECT_TRUE(Edit(IDC_CHANNEL)->inputMethodHints() & Qt::ImhDigitsOnly);

    pHour->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("２１"));
    QApplication::sendEvent(pHour, &commit);
    EXPECT_EQ(pHour->text(), QStringLiteral("21"));
    EXPECT_TRUE(pMinute->hasFocus());

    // While composing, nothing is in the text yet.
    QInputMethodEvent preedit(QStringLiteral("３"), {});
    QApplication::sendEvent(pMinute, &preedit);
    EXPECT_EQ(pMinute->text(), QString());
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("３"));
    QApplication::sendEvent(pMinute, &done);
    EXPECT_EQ(pMinute->text(), QStringLiteral("3"));
    EXPECT_TRUE(pMinute->hasFocus());

    ClearEdit(pHour);
    QApplication::clipboard()->setText(QStringLiteral("２３"));
    pHour->setFocus();
    pHour->paste();
    EXPECT_EQ(pHour->text(), QStringLiteral("23"));
    EXPECT_TRUE(pMinute->hasFocus());
    EXPECT_EQ(Editor().ReadEntry().szStartHour, "23");

    // A paste with anything but digits in it is refused whole, as before.
    ClearEdit(pHour);
    QApplication::clipboard()->setText(QStringLiteral("２時"));
    pHour->paste();
    EXPECT_EQ(pHour->text(), QString());
}

TEST_F(EditorTest, StartsWithNothingChosenAndSendDisabled) {
    EXPECT_EQ(Tab()->GetCurSel(), 0);
    EXPECT_EQ(Weeks()->currentText(), QStringLiteral("今週"));
    EXPECT_EQ(Weeks()->count(), 2);
    EXPECT_TRUE(Button(IDC_CODE_A)->isChecked());
    EXPECT_FALSE(Button(IDC_CODE_B)->isChecked());
    EXPECT_EQ(DateText(), QStringLiteral("日時(--/--)"));
    EXPECT_FALSE(SendEnabled());
}

TEST_F(EditorTest, ValidEntryShowsDateAndEmptyingFieldsDisablesSend) {
    TypeValidEntry();
    EXPECT_TRUE(SendEnabled());
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/09)"));
    ClearEdit(Edit(IDC_CHANNEL));
    EXPECT_FALSE(SendEnabled());
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/09)"));
    ClearEdit(Edit(IDC_START_MINUTE));
    EXPECT_EQ(DateText(), QStringLiteral("日時(--/--)"));
}

TEST_F(EditorTest, BsChannelMustBeABsChannel) {
    TypeValidEntry();
    Click(Check(IDC_BS));
    ClearEdit(Edit(IDC_CHANNEL));
    Type(Edit(IDC_CHANNEL), "3");
    EXPECT_TRUE(SendEnabled());
    ClearEdit(Edit(IDC_CHANNEL));
    Type(Edit(IDC_CHANNEL), "4");
    EXPECT_FALSE(SendEnabled());
}

TEST_F(EditorTest, DayPatternLocksWeeklyAndWeeksButStaysSendable) {
    TypeValidEntry();
    StepWeeks(1);
    ASSERT_EQ(Editor().GetWeeksAhead(), 1);
    Click(Button(IDC_DAY_SUN_SAT));
    EXPECT_TRUE(Button(IDC_DAY_SUN_SAT)->isChecked());
    EXPECT_FALSE(Button(IDC_DAY_MON)->isChecked());
    EXPECT_TRUE(Check(IDC_WEEKLY)->isChecked());
    EXPECT_FALSE(Check(IDC_WEEKLY)->isEnabled());
    EXPECT_EQ(Weeks()->currentText(), QStringLiteral("今週"));
    EXPECT_FALSE(Weeks()->isEnabled());
    EXPECT_EQ(DateText(), QStringLiteral("日時(--/--)"));
    EXPECT_TRUE(SendEnabled());

    // A single day again: weekly usable and still ticked, the weeks list stays locked.
    Click(Button(IDC_DAY_MON));
    EXPECT_FALSE(Button(IDC_DAY_SUN_SAT)->isChecked());
    EXPECT_TRUE(Button(IDC_DAY_MON)->isChecked());
    EXPECT_TRUE(Check(IDC_WEEKLY)->isEnabled());
    EXPECT_TRUE(Check(IDC_WEEKLY)->isChecked());
    EXPECT_FALSE(Weeks()->isEnabled());
    EXPECT_EQ(Editor().GetDay(), 1);
}

TEST_F(EditorTest, SecondVariantDropsDayPatternAndOffersFourWeeks) {
    TypeValidEntry();
    Click(Button(IDC_DAY_MON_FRI));
    ClickTab(1);
    EXPECT_EQ(Editor().GetVariant(), 1);
    EXPECT_FALSE(Button(IDC_DAY_MON_FRI)->isVisible());
    EXPECT_FALSE(Button(IDC_DAY_SUN_SAT)->isVisible());
    EXPECT_EQ(Editor().GetDay(), DayCode::kNone);
    EXPECT_FALSE(SendEnabled());
    EXPECT_TRUE(Check(IDC_WEEKLY)->isChecked());
    EXPECT_FALSE(Check(IDC_WEEKLY)->isEnabled());
    EXPECT_EQ(Weeks()->count(), 4);

    // A day button frees "毎週" again.
    Click(Button(IDC_DAY_TUE));
    EXPECT_TRUE(Check(IDC_WEEKLY)->isEnabled());
    EXPECT_TRUE(SendEnabled());

    ClickTab(0);
    EXPECT_EQ(Weeks()->count(), 2);
    EXPECT_TRUE(Button(IDC_DAY_MON_FRI)->isVisible());
    EXPECT_FALSE(Button(IDC_DAY_MON_FRI)->isChecked());
}

// The weeks ahead chosen on "ビクター2", and what is left of them back on "ビクター１", which
// offers only this week and the next.
struct WeeksBackCase {
    const char* szName;
    int nSteps;  // items down from "今週" on "ビクター2"
    int nWantWeeks;
    const char* szWantItem;
    const char* szWantDate;  // Monday 21:00, seen on Wednesday 4 March
};

class WeeksBackOnFirstVariant : public EditorFixture,
                                public ::testing::WithParamInterface<WeeksBackCase> {};

TEST_P(WeeksBackOnFirstVariant, KeepsWhatTheFirstVariantOffersAndResetsTheRest) {
    const WeeksBackCase& c = GetParam();
    ClickTab(1);
    TypeValidEntry();
    StepWeeks(c.nSteps);
    ASSERT_EQ(Editor().GetWeeksAhead(), c.nSteps);
    ClickTab(0);
    EXPECT_EQ(Editor().GetWeeksAhead(), c.nWantWeeks);
    EXPECT_EQ(Weeks()->currentText(), QString::fromUtf8(c.szWantItem));
    EXPECT_EQ(DateText(), QString::fromUtf8(c.szWantDate));
    EXPECT_TRUE(SendEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Weeks, WeeksBackOnFirstVariant,
    ::testing::Values(WeeksBackCase{"ThisWeekStays", 0, 0, "今週", "日時(03/09)"},
                      WeeksBackCase{"OneWeekStays", 1, 1, "一週間後", "日時(03/16)"},
                      WeeksBackCase{"TwoWeeksBecomeThisWeek", 2, 0, "今週", "日時(03/09)"},
                      WeeksBackCase{"ThreeWeeksBecomeThisWeek", 3, 0, "今週", "日時(03/09)"}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST_F(EditorTest, WeeklyInFirstVariantResetsWeeksAheadAndDate) {
    TypeValidEntry();
    StepWeeks(1);
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/16)"));
    Click(Check(IDC_WEEKLY));
    EXPECT_EQ(Editor().GetWeeksAhead(), 0);
    EXPECT_EQ(Weeks()->currentText(), QStringLiteral("今週"));
    EXPECT_FALSE(Weeks()->isEnabled());
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/09)"));
    Click(Check(IDC_WEEKLY));
    EXPECT_TRUE(Weeks()->isEnabled());
}

TEST_F(EditorTest, WeeklyInSecondVariantKeepsWeeksAheadAndDate) {
    ClickTab(1);
    TypeValidEntry();
    StepWeeks(2);
    const QString szDate = DateText();
    EXPECT_EQ(szDate, QStringLiteral("日時(03/23)"));
    Click(Check(IDC_WEEKLY));
    EXPECT_EQ(Editor().GetWeeksAhead(), 2);
    EXPECT_TRUE(Weeks()->isEnabled());
    EXPECT_EQ(DateText(), szDate);
}

// The date shown is the day the entry would be sent for now: at each minute it follows the
// clock, also in a window whose list is empty (nothing else wakes it).
TEST_F(EditorTest, TheDateFollowsTheClockAtEachMinute) {
    const QTimer& minute = Dlg().GetListPlan().GetMinuteTimer();
    EXPECT_TRUE(minute.isActive());
    EXPECT_EQ(minute.interval(), 60 * 1000 + 50);  // the clock stands at 10:00:00
    TypeValidEntry();
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/09)"));
    // Monday 21:00:30: this week's start has passed, so the entry records next Monday.
    m_clock.SetNow(MarchTime(9, 21, 0, 30));
    Dlg().GetListPlan().MinutePassed();
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/16)"));
    EXPECT_TRUE(minute.isActive());
    EXPECT_EQ(minute.interval(), 30 * 1000 + 50);
}

TEST_F(EditorTest, AbButtonsAreExclusiveAndStayPressedWhenClickedAgain) {
    Click(Button(IDC_CODE_B));
    EXPECT_TRUE(Button(IDC_CODE_B)->isChecked());
    EXPECT_FALSE(Button(IDC_CODE_A)->isChecked());
    EXPECT_EQ(Editor().GetAbCode(), 1);
    Click(Button(IDC_CODE_B));
    EXPECT_TRUE(Button(IDC_CODE_B)->isChecked());
    Click(Button(IDC_DAY_MON));
    Click(Button(IDC_DAY_MON));
    EXPECT_TRUE(Button(IDC_DAY_MON)->isChecked());
}

TEST_F(EditorTest, EnterSendsOnlyWhileSendIsEnabledAndKeepsTheWindow) {
    QTest::keyClick(Edit(IDC_COMMENT), Qt::Key_Return);
    EXPECT_EQ(Dlg().GetScheduler().GetCodeLength(), 0);
    TypeValidEntry();
    Edit(IDC_COMMENT)->setFocus();
    QTest::keyClick(Edit(IDC_COMMENT), Qt::Key_Return);
    EXPECT_EQ(Dlg().GetScheduler().GetCodeLength(), 290);
    EXPECT_EQ(Dlg().GetScheduler().GetSendState(), SendStateCode::kWaiting);
    EXPECT_TRUE(Dlg().isVisible());
    EXPECT_EQ(Dlg().result(), 0);
}

TEST_F(EditorTest, EnterOnAFocusedPushButtonClicksThatButtonNotSend) {
    TypeValidEntry();
    // A push button with the focus takes Enter itself; a day button passes it on to "送信".
    Button(IDC_SEPARATOR)->setFocus();
    QTest::keyClick(Button(IDC_SEPARATOR), Qt::Key_Return);
    EXPECT_EQ(TimerList()->GetRowCount(), 1);
    EXPECT_EQ(Dlg().GetScheduler().GetCodeLength(), 0);
    Button(IDC_DAY_TUE)->setFocus();
    QTest::keyClick(Button(IDC_DAY_TUE), Qt::Key_Return);
    EXPECT_EQ(Dlg().GetScheduler().GetCodeLength(), 290);
    EXPECT_EQ(TimerList()->GetRowCount(), 1);
}

// The editor needs no window to work: bound to the controls of the template alone, clicks and
// typing reach its handlers, and "送信" follows the check.
TEST(EditorAloneTest, BindConnectsTheControlsItTakes) {
    CFakeClock clock;
    clock.SetNow(TestNow());
    SetClock(&clock);
    QWidget window;
    const BuiltDialog built = BuildDialog(&window, *FindDialogTemplate(IDD_PELKAM_DIALOG));
    CEntryEditor editor;
    editor.Bind(built);
    editor.SetUp();
    editor.Start();
    window.show();
    const auto edit = [&built](int nId) { return built.Get<QLineEdit>(nId); };
    QTest::mouseClick(built.Get<QPushButton>(IDC_DAY_MON), Qt::LeftButton);
    QTest::mouseClick(built.Get<QPushButton>(IDC_CODE_B), Qt::LeftButton);
    QTest::keyClicks(edit(IDC_START_HOUR), "21");
    QTest::keyClicks(edit(IDC_START_MINUTE), "00");
    QTest::keyClicks(edit(IDC_END_HOUR), "22");
    QTest::keyClicks(edit(IDC_END_MINUTE), "54");
    EXPECT_FALSE(built.Get<QPushButton>(IDOK)->isEnabled());
    QTest::keyClicks(edit(IDC_CHANNEL), "12");
    EXPECT_EQ(editor.GetDay(), 1);
    EXPECT_EQ(editor.GetAbCode(), 1);
    EXPECT_TRUE(built.Get<QPushButton>(IDOK)->isEnabled());
    EXPECT_EQ(built.Get<QLabel>(IDC_TARGET_DATE)->text(), QStringLiteral("日時(03/09)"));
    QTest::mouseClick(built.Get<QCheckBox>(IDC_BS), Qt::LeftButton);
    EXPECT_FALSE(built.Get<QPushButton>(IDOK)->isEnabled());  // 12 is no BS channel
    SetClock(nullptr);
}

}  // namespace
}  // namespace pelkam
