// The controls through the accessibility interface: a button's action is its click, text put in
// is typed text, a list item chosen is the box's choice, a message box is read whole.
#include "ui/widgets/accessible_controls.h"

#include <gtest/gtest.h>
#include <QtGui/QIntValidator>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <functional>
#include <memory>

#include "tests/ui/accessible_tree.h"

namespace pelkam {
namespace {

using testing::Accessible;

class AccessibleControls : public ::testing::Test {
  protected:
    void SetUp() override { InstallAccessibleControls(); }
};

// What a button's click does, counted: the windows listen for clicked, not for toggled.
struct ClickCount {
    int nClicked = 0;
    int nToggled = 0;
};

void Count(QAbstractButton* p, ClickCount* pCount) {
    QObject::connect(p, &QAbstractButton::clicked, [pCount] { ++pCount->nClicked; });
    QObject::connect(p, &QAbstractButton::toggled, [pCount] { ++pCount->nToggled; });
}

TEST_F(AccessibleControls, AButtonThatStaysPressedIsClickedByItsToggle) {
    QWidget window;
    auto* pPushLike = new QPushButton(QStringLiteral("水"), &window);
    pPushLike->setCheckable(true);  // after the button was made, as the dialog builder does
    auto* pCheck = new QCheckBox(QStringLiteral("毎週"), &window);
    window.show();
    const struct {
        QAbstractButton* pButton;
        QAccessible::Role role;
    } cases[] = {{pPushLike, QAccessible::RadioButton}, {pCheck, QAccessible::CheckBox}};
    for (const auto& c : cases) {
        ClickCount count;
        Count(c.pButton, &count);
        QAccessibleInterface* pIface = Accessible(c.pButton);
        EXPECT_EQ(pIface->role(), c.role);
        ASSERT_EQ(pIface->actionInterface()->actionNames().front(),
                  QAccessibleActionInterface::toggleAction());
        testing::RunDefaultAction(c.pButton);
        EXPECT_EQ(count.nClicked, 1) << c.pButton->text().toStdString();
        EXPECT_EQ(count.nToggled, 1);
        EXPECT_TRUE(c.pButton->isChecked());
        EXPECT_TRUE(pIface->state().checked);
        // A greyed button is not clicked by a screen reader either.
        c.pButton->setEnabled(false);
        pIface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(count.nClicked, 1);
        EXPECT_TRUE(c.pButton->isChecked());
    }
}

// A press may open a window with a loop of its own: the screen reader's call returns before the
// click, which follows as Qt's own press makes it.
TEST_F(AccessibleControls, APressClicksOnceAfterTheCallHasReturned) {
    QPushButton button(QStringLiteral("About..."));
    button.setAccessibleName(QStringLiteral("バージョン情報"));
    button.show();
    ClickCount count;
    Count(&button, &count);
    EXPECT_EQ(Accessible(&button)->role(), QAccessible::Button);
    EXPECT_EQ(testing::AccName(&button), QStringLiteral("バージョン情報"));
    testing::RunDefaultAction(&button);
    EXPECT_EQ(count.nClicked, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.nClicked > 0; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(count.nClicked, 1);
}

// Each change through the editable-text interface, as typing or a paste at that place makes it.
struct EditCase {
    const char* szName;
    const char* szBefore;
    std::function<void(QAccessibleEditableTextInterface*)> change;
    const char* szAfter;
};

TEST_F(AccessibleControls, TextPutInGoesThroughTheValidatorAndTheLimit) {
    const EditCase cases[] = {
        {"refused", "12", [](auto* p) { p->insertText(1, QStringLiteral("x")); }, "12"},
        {"at its place", "13", [](auto* p) { p->insertText(1, QStringLiteral("2")); }, "123"},
        {"past the limit", "", [](auto* p) { p->insertText(0, QStringLiteral("12345")); }, "1234"},
        {"replaced", "1234", [](auto* p) { p->replaceText(1, 3, QStringLiteral("9")); }, "194"},
        {"replaced refused", "1234", [](auto* p) { p->replaceText(0, 4, QStringLiteral("a")); },
         "1234"},
        {"deleted", "1234", [](auto* p) { p->deleteText(0, 2); }, "34"},
    };
    for (const EditCase& c : cases) {
        QLineEdit edit;
        edit.setValidator(new QIntValidator(0, 9999, &edit));
        edit.setMaxLength(4);
        edit.setText(QString::fromUtf8(c.szBefore));
        QAccessibleEditableTextInterface* pEditable = Accessible(&edit)->editableTextInterface();
        ASSERT_NE(pEditable, nullptr);
        c.change(pEditable);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.szAfter)) << c.szName;
    }
}

TEST_F(AccessibleControls, TheValueSetIsTypedOverTheWholeText) {
    QLineEdit edit;
    edit.setValidator(new QIntValidator(0, 99, &edit));
    edit.setText(QStringLiteral("12"));
    QAccessibleInterface* pIface = Accessible(&edit);
    pIface->setText(QAccessible::Value, QStringLiteral("ab"));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    pIface->setText(QAccessible::Value, QStringLiteral("34"));
    EXPECT_EQ(edit.text(), QStringLiteral("34"));
    EXPECT_EQ(pIface->text(QAccessible::Value), QStringLiteral("34"));
}

// A field that shows a result takes no typing, nor anything a screen reader puts in.
TEST_F(AccessibleControls, AReadOnlyOrGreyedEditTakesNothing) {
    for (const bool bReadOnly : {true, false}) {
        QLineEdit edit(QStringLiteral("未接続"));
        edit.setReadOnly(bReadOnly);
        edit.setEnabled(bReadOnly);
        QAccessibleInterface* pIface = Accessible(&edit);
        pIface->editableTextInterface()->insertText(0, QStringLiteral("x"));
        pIface->editableTextInterface()->deleteText(0, 1);
        pIface->setText(QAccessible::Value, QStringLiteral("y"));
        EXPECT_EQ(edit.text(), QStringLiteral("未接続")) << bReadOnly;
        EXPECT_EQ(pIface->state().readOnly, bReadOnly);
    }
}

TEST_F(AccessibleControls, TheTextIsReadAsTheEditHoldsIt) {
    QLineEdit edit(QStringLiteral("ニュース 7"));
    edit.show();
    QAccessibleTextInterface* pText = Accessible(&edit)->textInterface();
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->characterCount(), 6);
    EXPECT_EQ(pText->text(0, 4), QStringLiteral("ニュース"));
    pText->setSelection(0, 1, 3);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("ュー"));
    int nStart = -1, nEnd = -1;
    pText->selection(0, &nStart, &nEnd);
    EXPECT_EQ(nStart, 1);
    EXPECT_EQ(nEnd, 3);
    // Characters lie one after the other along the line.
    const QRect rc0 = pText->characterRect(0);
    const QRect rc1 = pText->characterRect(1);
    EXPECT_GT(rc0.width(), 0);
    EXPECT_EQ(rc1.left(), rc0.left() + rc0.width());
    EXPECT_EQ(pText->offsetAtPoint(rc1.center()), 1);
}

class AccessibleChoice : public AccessibleControls {
  protected:
    void SetUp() override {
        AccessibleControls::SetUp();
        m_combo.addItems(
            {QStringLiteral("今週"), QStringLiteral("一週間後"), QStringLiteral("二週間後")});
        TakeAccessibleChoice(&m_combo);
        QObject::connect(&m_combo, &QComboBox::currentIndexChanged,
                         [this](int n) { m_changes.push_back(n); });
        m_combo.show();
    }
    // The item's own action, as a screen reader runs it on an item of the list.
    void ToggleItem(int nRow) {
        QAccessibleInterface* pList = Accessible(m_combo.view());
        ASSERT_NE(pList, nullptr);
        QAccessibleInterface* pItem = pList->child(nRow);
        ASSERT_NE(pItem, nullptr);
        ASSERT_EQ(pItem->text(QAccessible::Name), m_combo.itemText(nRow));
        pItem->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }

    QComboBox m_combo;
    std::vector<int> m_changes;
};

TEST_F(AccessibleChoice, AnItemChosenInTheClosedListIsTheBoxsChoice) {
    ToggleItem(2);
    EXPECT_EQ(m_combo.currentIndex(), 2);
    EXPECT_EQ(m_changes, std::vector<int>{2});
    m_combo.setEnabled(false);
    ToggleItem(1);
    EXPECT_EQ(m_combo.currentIndex(), 2);
}

// In the open list the keys move through the items as they always did; the box takes one when
// it is chosen, by Enter or through the accessibility interface, and the list closes.
TEST_F(AccessibleChoice, InTheOpenListKeysMoveAndAChosenItemIsTaken) {
    m_combo.showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_combo.view()->window()));
    QTest::keyClick(m_combo.view(), Qt::Key_Down);
    EXPECT_EQ(m_combo.currentIndex(), 0);
    ToggleItem(2);
    EXPECT_EQ(m_combo.currentIndex(), 2);
    EXPECT_EQ(m_changes, std::vector<int>{2});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_combo.view()->isVisible(); }, 2000));
}

TEST_F(AccessibleControls, AMessageBoxIsDescribedWhole) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ペルカム"),
                    QStringLiteral("タイマーリストを保存できませんでした。\n理由"),
                    QMessageBox::Retry | QMessageBox::Cancel);
    box.setInformativeText(QStringLiteral("再試行しますか"));
    ReadWhole(&box);
    QAccessibleInterface* pIface = Accessible(&box);
    EXPECT_EQ(pIface->role(), QAccessible::AlertMessage);
    EXPECT_EQ(pIface->text(QAccessible::Name), QStringLiteral("ペルカム"));
    EXPECT_EQ(pIface->text(QAccessible::Description),
              QStringLiteral("タイマーリストを保存できませんでした。\n理由\n再試行しますか"));
}

}  // namespace
}  // namespace pelkam
