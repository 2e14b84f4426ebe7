// The timer entry editor driven by keystrokes and clicks.
#include "editor_fixture.h"

namespace pelkam {
namespace {

using EditorTest = EditorFixture;

// One typing case: the keys go in at edit nEdit, and the case then states that edit's text and
// which edit holds the focus. When nWantFocus equals nEdit, the focus must not have moved.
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
    // The order here is what nEdit and nWantFocus index. The channel edit comes fifth so that
    // nEdit + 1 is still a valid index for the end minute, 3 + 1 = 4.
    QLineEdit* edits[] = {Dlg().m_pEditStartHour, Dlg().m_pEditStartMinute, Dlg().m_pEditEndHour,
                          Dlg().m_pEditEndMinute, Dlg().m_pEditChannel};
    // The next edit holds a text, which the move must select.
    edits[c.nEdit + 1]->setText(c.nEdit + 1 == 4 ? "12" : "1");
    Type(edits[c.nEdit], c.szKeys);
    EXPECT_EQ(edits[c.nEdit]->text(), QString::fromUtf8(c.szWantText));
    EXPECT_TRUE(edits[c.nWantFocus]->hasFocus());
    // After a move the whole old text must be selected, so that the next key replaces it instead
    // of adding to it. A case that stays in its edit has no move to check.
    if (c.nWantFocus != c.nEdit) {
        EXPECT_EQ(edits[c.nWantFocus]->selectedText(), edits[c.nWantFocus]->text());
    }
}

// The rule acts on the second digit, so a lone "7" waits in its edit while "07" counts as complete
// and keeps its zero. In the last case "60" is out of range and empties the start minute with the
// focus still there, then "45" is accepted and the focus goes to edit 2, the end hour.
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
                      TimeEditCase{"StartMinuteAfterEmptyingTakesNewDigits", 1, "6045", "45", 2}),
    [](const auto& info) { return std::string(info.param.szName); });

// Without a day there is no date to work out, so the label holds dashes and sending is off.
TEST_F(EditorTest, StartsWithNothingChosenAndSendDisabled) {
    EXPECT_EQ(Dlg().m_pTabVariant->GetCurSel(), 0);
    EXPECT_EQ(Dlg().m_pComboWeeks->currentText(), QStringLiteral("今週"));
    EXPECT_EQ(Dlg().m_pComboWeeks->count(), 2);
    EXPECT_TRUE(Dlg().m_pBtnCodeA->isChecked());
    EXPECT_FALSE(Dlg().m_pBtnCodeB->isChecked());
    EXPECT_EQ(DateText(), QStringLiteral("日時(--/--)"));
    EXPECT_FALSE(SendEnabled());
}

// The fixture's entry is a Monday at 21:00. Seen from Wednesday 4 March, the next Monday is 9
// March, hence 03/09.
TEST_F(EditorTest, ValidEntryShowsDateAndEmptyingFieldsDisablesSend) {
    TypeValidEntry();
    EXPECT_TRUE(SendEnabled());
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/09)"));
    ClearEdit(Dlg().m_pEditChannel);
    EXPECT_FALSE(SendEnabled());
    // The date depends on the day and the start time but not on the channel, so it outlives the
    // emptied channel and goes only with the start minute.
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/09)"));
    ClearEdit(Dlg().m_pEditStartMinute);
    EXPECT_EQ(DateText(), QStringLiteral("日時(--/--)"));
}

TEST_F(EditorTest, BsChannelMustBeABsChannel) {
    TypeValidEntry();
    Click(Dlg().m_pCheckBs);
    // The valid entry left "12" in the edit, which must go before a single-digit channel can be
    // typed.
    ClearEdit(Dlg().m_pEditChannel);
    Type(Dlg().m_pEditChannel, "3");
    EXPECT_TRUE(SendEnabled());
    ClearEdit(Dlg().m_pEditChannel);
    Type(Dlg().m_pEditChannel, "4");
    EXPECT_FALSE(SendEnabled());
}

TEST_F(EditorTest, DayPatternLocksWeeklyAndWeeksButStaysSendable) {
    TypeValidEntry();
    // Starting one week ahead makes the reset visible: if the list already stood at "今週", the
    // check after the pattern click would prove nothing.
    StepWeeks(1);
    ASSERT_EQ(Dlg().m_nWeeksAhead, 1);
    Click(Dlg().m_pBtnSunSat);
    EXPECT_TRUE(Dlg().m_pBtnSunSat->isChecked());
    EXPECT_FALSE(Dlg().m_pBtnMon->isChecked());
    EXPECT_TRUE(Dlg().m_pCheckWeekly->isChecked());
    EXPECT_FALSE(Dlg().m_pCheckWeekly->isEnabled());
    EXPECT_EQ(Dlg().m_pComboWeeks->currentText(), QStringLiteral("今週"));
    EXPECT_FALSE(Dlg().m_pComboWeeks->isEnabled());
    // A pattern covers several days, so there is no single date to show, yet the entry is complete
    // enough to send.
    EXPECT_EQ(DateText(), QStringLiteral("日時(--/--)"));
    EXPECT_TRUE(SendEnabled());

    // A single day again: weekly usable and still ticked, the weeks list stays locked.
    Click(Dlg().m_pBtnMon);
    EXPECT_FALSE(Dlg().m_pBtnSunSat->isChecked());
    EXPECT_TRUE(Dlg().m_pBtnMon->isChecked());
    EXPECT_TRUE(Dlg().m_pCheckWeekly->isEnabled());
    EXPECT_TRUE(Dlg().m_pCheckWeekly->isChecked());
    // The list is no longer locked by the pattern but by the tick that the pattern left on "毎週",
    // which locks the weeks in the first variant.
    EXPECT_FALSE(Dlg().m_pComboWeeks->isEnabled());
    EXPECT_EQ(Dlg().m_nDay, 1);
}

// The second variant has no day patterns. Switching to it with one pressed must drop the day, and
// with it the right to send, while the tick and lock on "毎週" remain until a single day is clicked.
TEST_F(EditorTest, SecondVariantDropsDayPatternAndOffersFourWeeks) {
    TypeValidEntry();
    Click(Dlg().m_pBtnMonFri);
    ClickTab(1);
    EXPECT_EQ(Dlg().m_nVariant, 1);
    EXPECT_FALSE(Dlg().m_pBtnMonFri->isVisible());
    EXPECT_FALSE(Dlg().m_pBtnSunSat->isVisible());
    EXPECT_EQ(Dlg().m_nDay, DayCode::kNone);
    EXPECT_FALSE(SendEnabled());
    EXPECT_TRUE(Dlg().m_pCheckWeekly->isChecked());
    EXPECT_FALSE(Dlg().m_pCheckWeekly->isEnabled());
    EXPECT_EQ(Dlg().m_pComboWeeks->count(), 4);

    // A day button frees "毎週" again.
    Click(Dlg().m_pBtnTue);
    EXPECT_TRUE(Dlg().m_pCheckWeekly->isEnabled());
    EXPECT_TRUE(SendEnabled());

    ClickTab(0);
    EXPECT_EQ(Dlg().m_pComboWeeks->count(), 2);
    EXPECT_TRUE(Dlg().m_pBtnMonFri->isVisible());
    // The pattern buttons come back with the first variant, but the earlier choice must not come
    // back with them.
    EXPECT_FALSE(Dlg().m_pBtnMonFri->isChecked());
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
    // The second variant has to be chosen before the steps, because two and three weeks ahead are
    // on offer only there.
    ClickTab(1);
    TypeValidEntry();
    StepWeeks(c.nSteps);
    ASSERT_EQ(Dlg().m_nWeeksAhead, c.nSteps);
    ClickTab(0);
    EXPECT_EQ(Dlg().m_nWeeksAhead, c.nWantWeeks);
    EXPECT_EQ(Dlg().m_pComboWeeks->currentText(), QString::fromUtf8(c.szWantItem));
    EXPECT_EQ(DateText(), QString::fromUtf8(c.szWantDate));
    EXPECT_TRUE(SendEnabled());
}

// A value the first variant lacks falls back to 0 and is not cut to the nearest one. Two weeks
// ahead therefore gives 9 March again, not 16 March, and the date label must follow the reset.
INSTANTIATE_TEST_SUITE_P(
    Weeks, WeeksBackOnFirstVariant,
    ::testing::Values(WeeksBackCase{"ThisWeekStays", 0, 0, "今週", "日時(03/09)"},
                      WeeksBackCase{"OneWeekStays", 1, 1, "一週間後", "日時(03/16)"},
                      WeeksBackCase{"TwoWeeksBecomeThisWeek", 2, 0, "今週", "日時(03/09)"},
                      WeeksBackCase{"ThreeWeeksBecomeThisWeek", 3, 0, "今週", "日時(03/09)"}),
    [](const auto& info) { return std::string(info.param.szName); });

// In the first variant "毎週" and weeks ahead exclude each other: the tick takes the date back from
// 16 to 9 March and locks the list, and removing the tick unlocks it.
TEST_F(EditorTest, WeeklyInFirstVariantResetsWeeksAheadAndDate) {
    TypeValidEntry();
    StepWeeks(1);
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/16)"));
    Click(Dlg().m_pCheckWeekly);
    EXPECT_EQ(Dlg().m_nWeeksAhead, 0);
    EXPECT_EQ(Dlg().m_pComboWeeks->currentText(), QStringLiteral("今週"));
    EXPECT_FALSE(Dlg().m_pComboWeeks->isEnabled());
    EXPECT_EQ(DateText(), QStringLiteral("日時(03/09)"));
    Click(Dlg().m_pCheckWeekly);
    EXPECT_TRUE(Dlg().m_pComboWeeks->isEnabled());
}

// In the second variant both settings may be combined, so 9 March plus 14 days, 23 March, stays as
// it was after the tick.
TEST_F(EditorTest, WeeklyInSecondVariantKeepsWeeksAheadAndDate) {
    ClickTab(1);
    TypeValidEntry();
    StepWeeks(2);
    const QString szDate = DateText();
    EXPECT_EQ(szDate, QStringLiteral("日時(03/23)"));
    Click(Dlg().m_pCheckWeekly);
    EXPECT_EQ(Dlg().m_nWeeksAhead, 2);
    EXPECT_TRUE(Dlg().m_pComboWeeks->isEnabled());
    EXPECT_EQ(DateText(), szDate);
}

TEST_F(EditorTest, DayButtonIsIgnoredWhileTheWindowStarts) {
    // The state of a window still starting is set by hand. The marker text shows whether the click
    // handler got as far as rewriting the date.
    Dlg().m_nDay = DayCode::kNotReady;
    Dlg().m_pStaticDate->setText("untouched");
    Click(Dlg().m_pBtnWed);
    EXPECT_EQ(Dlg().m_nDay, DayCode::kNotReady);
    EXPECT_EQ(Dlg().m_pDayButton, nullptr);
    EXPECT_EQ(DateText(), QStringLiteral("untouched"));
}

TEST_F(EditorTest, AbButtonsAreExclusiveAndStayPressedWhenClickedAgain) {
    Click(Dlg().m_pBtnCodeB);
    EXPECT_TRUE(Dlg().m_pBtnCodeB->isChecked());
    EXPECT_FALSE(Dlg().m_pBtnCodeA->isChecked());
    EXPECT_EQ(Dlg().m_nAbCode, 1);
    // A second click on a pressed button must not release it, or the group would be left with no
    // choice at all. The two clicks on Monday check the same for the day buttons.
    Click(Dlg().m_pBtnCodeB);
    EXPECT_TRUE(Dlg().m_pBtnCodeB->isChecked());
    Click(Dlg().m_pBtnMon);
    Click(Dlg().m_pBtnMon);
    EXPECT_TRUE(Dlg().m_pBtnMon->isChecked());
}

TEST_F(EditorTest, EnterSendsOnlyWhileSendIsEnabledAndKeepsTheWindow) {
    // No entry has been made yet, so Return must build no code: the length stays 0.
    QTest::keyClick(Dlg().m_pEditComment, Qt::Key_Return);
    EXPECT_EQ(Dlg().m_scheduler.GetCodeLength(), 0);
    TypeValidEntry();
    Dlg().m_pEditComment->setFocus();
    QTest::keyClick(Dlg().m_pEditComment, Qt::Key_Return);
    EXPECT_EQ(Dlg().m_scheduler.GetCodeLength(), 290);
    EXPECT_EQ(Dlg().m_scheduler.GetSendState(), SendStateCode::kWaiting);
    // Return in a dialog commonly ends in accept(), which would hide the window and set the result
    // to 1. Neither may happen here.
    EXPECT_TRUE(Dlg().isVisible());
    EXPECT_EQ(Dlg().result(), 0);
}

TEST_F(EditorTest, EnterOnAFocusedPushButtonClicksThatButtonNotSend) {
    TypeValidEntry();
    // A push button with the focus takes Enter itself; a day button passes it on to "送信".
    Dlg().m_pBtnSeparator->setFocus();
    QTest::keyClick(Dlg().m_pBtnSeparator, Qt::Key_Return);
    // The new row proves that Return clicked the separator button, and the code length of 0 that
    // it did not send as well.
    EXPECT_EQ(Dlg().m_pListTimer->GetRowCount(), 1);
    EXPECT_EQ(Dlg().m_scheduler.GetCodeLength(), 0);
    Dlg().m_pBtnTue->setFocus();
    QTest::keyClick(Dlg().m_pBtnTue, Qt::Key_Return);
    EXPECT_EQ(Dlg().m_scheduler.GetCodeLength(), 290);
    // Still one row: the second Return went to sending and did not click the separator button
    // again.
    EXPECT_EQ(Dlg().m_pListTimer->GetRowCount(), 1);
}

}  // namespace
}  // namespace pelkam
