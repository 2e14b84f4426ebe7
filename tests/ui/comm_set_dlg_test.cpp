// The port settings dialog: its two lists, their items and the selection rules.
#include "ui/comm_set_dlg.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <functional>

#include "res/resource.h"

namespace pelkam {
namespace {

// Checks how the port settings dialog carries values between m_nPort and m_nSpeed and its two
// combo boxes. The modal tests set the members first, let RunWith open the dialog, change or read
// the combos and click a button, then compare the members once it has returned. OK writes the
// selected indexes back, -1 included, while Cancel leaves the members as they were.
QStringList Items(const QComboBox* p) {
    QStringList items;
    for (int i = 0; i < p->count(); ++i) items << p->itemText(i);
    return items;
}

// Runs the dialog; once it is shown, act() does what the user would, then a button is clicked.
int RunWith(CCommSetDlg& dlg, const std::function<void()>& act, int nButton) {
    // Queued before DoModal blocks, so it fires from the dialog's own event loop. The captured
    // references stay valid because this function is still waiting in DoModal when the lambda
    // runs.
    QTimer::singleShot(0, &dlg, [&] {
        act();
        QTest::mouseClick(dlg.GetBuiltDialog().Get<QPushButton>(nButton), Qt::LeftButton);
    });
    return dlg.DoModal();
}

// DoModal is not called here, so the lists and the title must be ready once the constructor
// returns.
TEST(CommSetDlgTest, ListsHoldTheirItemsInOrder) {
    CCommSetDlg dlg;
    EXPECT_EQ(Items(dlg.GetPortCombo()), (QStringList{"COM1", "COM2", "COM3", "COM4"}));
    EXPECT_EQ(Items(dlg.GetSpeedCombo()), (QStringList{"19200", "28800", "38400"}));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("設定"));
}

struct SelectionCase {
    // Zero-based list indexes: 0 stands for COM1, so 4 is one past the last port.
    int nPortIn, nSpeedIn;  // members before the dialog opens
    int nPortShown;         // selected index while it is open
    int nSpeedShown;
};

class CommSetSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(CommSetSelectionTest, OkWithoutChangesGivesBackWhatWasSelected) {
    const SelectionCase c = GetParam();
    CCommSetDlg dlg;
    dlg.m_nPort = c.nPortIn;
    dlg.m_nSpeed = c.nSpeedIn;
    // -9 is no index and differs from -1, so a lambda that never ran cannot pass for "nothing
    // selected".
    int nPortShown = -9, nSpeedShown = -9;
    const int nResult = RunWith(
        dlg,
        [&] {
            nPortShown = dlg.GetPortCombo()->currentIndex();
            nSpeedShown = dlg.GetSpeedCombo()->currentIndex();
        },
        IDOK);
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(nPortShown, c.nPortShown);
    EXPECT_EQ(nSpeedShown, c.nSpeedShown);
    // Compared with the index shown, not the one put in: a port of 4 goes in and comes back as -1.
    EXPECT_EQ(dlg.m_nPort, c.nPortShown);
    EXPECT_EQ(dlg.m_nSpeed, c.nSpeedShown);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommSetSelectionTest,
                         ::testing::Values(SelectionCase{1, 1, 1, 1},  // COM2 and 28800
                                           SelectionCase{0, 2, 0, 2},  // the defaults
                                           SelectionCase{4, 2, -1,
                                                         2},  // port number 5: nothing selected
                                           SelectionCase{-1, 2, -1, 2},  // port number 0
                                           SelectionCase{2, 3, 2, -1},   // speed beyond the list
                                           SelectionCase{3, -1, 3, -1}),
                         [](const auto& info) {
                             // GoogleTest names may not hold a minus sign, so {3, -1} becomes
                             // Port3SpeedNone. Names must also be unique, so no two cases may
                             // share both inputs.
                             auto name = [](int n) { return n < 0 ? "None" : std::to_string(n); };
                             return "Port" + name(info.param.nPortIn) + "Speed" +
                                    name(info.param.nSpeedIn);
                         });

TEST(CommSetDlgTest, OkTakesTheUsersChoice) {
    CCommSetDlg dlg;
    // Both starting values differ from the choice made below, so members left untouched would fail
    // the test.
    dlg.m_nPort = 0;
    dlg.m_nSpeed = 2;
    RunWith(
        dlg,
        [&] {
            dlg.GetPortCombo()->setCurrentIndex(3);
            dlg.GetSpeedCombo()->setCurrentIndex(0);
        },
        IDOK);
    EXPECT_EQ(dlg.m_nPort, 3);
    EXPECT_EQ(dlg.m_nSpeed, 0);
}

TEST(CommSetDlgTest, CancelAfterChangesPassesNothingBack) {
    CCommSetDlg dlg;
    dlg.m_nPort = 1;
    dlg.m_nSpeed = 1;
    const int nResult = RunWith(
        dlg,
        [&] {
            dlg.GetPortCombo()->setCurrentIndex(3);
            dlg.GetSpeedCombo()->setCurrentIndex(2);
        },
        IDCANCEL);
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(dlg.m_nPort, 1);
    EXPECT_EQ(dlg.m_nSpeed, 1);
}

}  // namespace
}  // namespace pelkam
