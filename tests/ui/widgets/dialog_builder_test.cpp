// Windows built from the templates: positions in dialog units, tab order, control kinds.
#include "ui/widgets/dialog_builder.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "res/resource.h"

namespace pelkam {
namespace {

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height, so 354 becomes 354 * 7 / 4 = 619.5 and 381 becomes 381 * 17 / 8 = 809.625. Dropping the
// fraction would give 619 and 809.
TEST(DialogUnitsTest, ConvertsWithTheBaseUnitsAndRoundsHalfAway) {
    const DialogUnits u{7, 17};
    EXPECT_EQ(u.X(4), 7);
    EXPECT_EQ(u.X(354), 620);  // 619.5
    EXPECT_EQ(u.Y(8), 17);
    EXPECT_EQ(u.Y(381), 810);  // 809.6
    // By the same sums 9 gives 15.75, 24 gives 51, 243 gives 425.25 and 108 gives 229.5 before
    // rounding.
    EXPECT_EQ(u.Rect(9, 24, 243, 108), QRect(16, 51, 425, 230));
}

TEST(DialogBuilderTest, ControlsStandWhereTheTemplateSaysInItsTabOrder) {
    const DlgTemplate& tpl = *FindDialogTemplate(IDD_PELKAM_DIALOG);
    QDialog dlg;
    const BuiltDialog built = BuildDialog(&dlg, tpl);
    ASSERT_EQ(built.controls.size(), tpl.items.size());
    // The expected places are computed with the units that the build returned, so the test is not
    // tied to one set of base units.
    const DialogUnits& u = built.units;
    EXPECT_EQ(dlg.size(), QSize(u.X(354), u.Y(381)));
    EXPECT_EQ(built.Get(IDC_COMMENT)->geometry(), u.Rect(48, 108, 198, 14));
    EXPECT_EQ(built.Get(IDC_TIMER_LIST)->geometry(), u.Rect(9, 156, 339, 216));

    // Tab stops follow one another in template order; labels, the frame, the tab strip and
    // the up-down control are not among them.
    std::vector<QWidget*> stops;
    for (const DlgControl& c : built.controls) {
        if (c.pItem->nStyle & DlgStyle::kTabStop) stops.push_back(c.pWidget);
        if (c.pItem->nId == -1 || c.pItem->nId == IDC_LIST_BAND || c.pItem->nId == IDC_MOVE ||
            c.pItem->nId == IDC_TAB_VARIANT) {
            EXPECT_EQ(c.pWidget->focusPolicy(), Qt::NoFocus) << c.pItem->szText;
        }
    }
    // The loop below compares only neighbours, so the first stop needs a check of its own.
    ASSERT_EQ(stops.front(), built.Get(IDC_START_HOUR));
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        // The focus chain also runs through widgets that take no focus; they are stepped over
        // before the comparison.
        QWidget* pNext = stops[i]->nextInFocusChain();
        while (pNext->focusPolicy() == Qt::NoFocus) pNext = pNext->nextInFocusChain();
        EXPECT_EQ(pNext, stops[i + 1]) << i;
    }
}

TEST(DialogBuilderTest, NumberEditsTakeDigitsOnlyAndDayButtonsStayPressed) {
    QDialog dlg;
    const BuiltDialog built = BuildDialog(&dlg, *FindDialogTemplate(IDD_PELKAM_DIALOG));
    auto* pHour = built.Get<QLineEdit>(IDC_START_HOUR);
    // The letter is dropped, and the digits on both sides of it stay.
    QTest::keyClicks(pHour, "1a2");
    EXPECT_EQ(pHour->text(), QStringLiteral("12"));
    auto* pComment = built.Get<QLineEdit>(IDC_COMMENT);
    QTest::keyClicks(pComment, "a1");
    EXPECT_EQ(pComment->text(), QStringLiteral("a1"));
    auto* pSun = built.Get<QPushButton>(IDC_DAY_SUN);
    EXPECT_TRUE(pSun->isCheckable());
    // Several days can be down at once, so pressing one must not release another.
    EXPECT_FALSE(pSun->autoExclusive());
    EXPECT_TRUE(built.Get<QPushButton>(IDOK)->isDefault());
    auto* pWeeks = built.Get<QComboBox>(IDC_WEEKS_AHEAD);
    ASSERT_EQ(pWeeks->count(), 4);
    EXPECT_EQ(pWeeks->itemText(3), QStringLiteral("三週間後"));
}

}  // namespace
}  // namespace pelkam
