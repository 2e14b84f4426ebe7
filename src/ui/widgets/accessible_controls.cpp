// The controls as a screen reader uses them: buttons that click, edits that type, lists that
// choose, message boxes read whole.
#include "ui/widgets/accessible_controls.h"

#include <QtGui/QAccessible>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace pelkam {

namespace {

// "&Retry" is read "Retry"; "&&" stands for an "&" of the text.
QString StripMnemonic(const QString& szText) {
    QString sz;
    for (int i = 0; i < szText.size(); ++i) {
        if (szText[i] == QLatin1Char('&') && i + 1 < szText.size()) ++i;
        sz += szText[i];
    }
    return sz;
}

// A button whose action is its click. Whether it stays pressed is asked each time: a button's
// interface is made when it is first asked for, which may be before it has been made checkable.
class CAccessibleButton : public QAccessibleWidget {
  public:
    explicit CAccessibleButton(QAbstractButton* pButton)
        : QAccessibleWidget(pButton, QAccessible::Button) {}

    QAccessible::Role role() const override {
        if (qobject_cast<QCheckBox*>(Button())) return QAccessible::CheckBox;
        // A push button that stays pressed is a push-like radio button of a template: one of a
        // group that the window keeps exclusive.
        if (qobject_cast<QRadioButton*>(Button()) || Button()->isCheckable())
            return QAccessible::RadioButton;
        return QAccessible::Button;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QAbstractButton* p = Button();
        state.checkable = p->isCheckable();
        state.checked = p->isChecked();
        state.pressed = p->isDown();
        if (const auto* pPush = qobject_cast<const QPushButton*>(p)) {
            state.defaultButton = pPush->isDefault();
            state.hasPopup = pPush->menu() != nullptr;
        }
        return state;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString sz = widget()->accessibleName();
            return sz.isEmpty() ? StripMnemonic(Button()->text()) : sz;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled())
            names << (Button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& szAction) override {
        if (szAction != toggleAction() && szAction != pressAction()) {
            QAccessibleWidget::doAction(szAction);
            return;
        }
        if (!widget()->isEnabled()) return;
        QAbstractButton* p = Button();
        if (p->isCheckable()) {
            p->click();
            return;
        }
        // A press may open a window that runs its own loop (About..., a message); the screen
        // reader's call returns first, as Qt's own press does it.
        auto* pPush = qobject_cast<QPushButton*>(p);
        if (pPush != nullptr && pPush->menu() != nullptr) {
            pPush->showMenu();
        } else {
            p->animateClick();
        }
    }

  private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A line edit whose every change through the interface goes where typing goes: at the place
// given, through the validator (the digits of the number edits, the comment's filter and its
// room in the row) and the length limit, and not at all into an edit that takes no typing.
class CAccessibleEdit : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
  public:
    explicit CAccessibleEdit(QLineEdit* pEdit)
        : QAccessibleWidget(pEdit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Shown();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& szText) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, szText);
            return;
        }
        if (!TakesTyping()) return;
        Edit()->selectAll();
        Edit()->insert(szText);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Edit()->isReadOnly();
        state.editable = !Edit()->isReadOnly();
        state.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    // QAccessibleTextInterface.
    void selection(int nIndex, int* pStart, int* pEnd) const override {
        *pStart = *pEnd = 0;
        if (nIndex != 0 || !Edit()->hasSelectedText()) return;
        *pStart = Edit()->selectionStart();
        *pEnd = Edit()->selectionEnd();
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int nStart, int nEnd) override { setSelection(0, nStart, nEnd); }
    void removeSelection(int nIndex) override {
        if (nIndex == 0) Edit()->deselect();
    }
    void setSelection(int nIndex, int nStart, int nEnd) override {
        if (nIndex == 0) Edit()->setSelection(nStart, nEnd - nStart);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int nPos) override { Edit()->setCursorPosition(nPos); }
    QString text(int nStart, int nEnd) const override {
        if (nStart > nEnd) return {};
        return Shown().mid(nStart, nEnd - nStart);
    }
    QString textBeforeOffset(int nOffset, QAccessible::TextBoundaryType type, int* pStart,
                             int* pEnd) const override {
        return QAccessibleTextInterface::textBeforeOffset(AtCursor(nOffset), type, pStart, pEnd);
    }
    QString textAfterOffset(int nOffset, QAccessible::TextBoundaryType type, int* pStart,
                            int* pEnd) const override {
        return QAccessibleTextInterface::textAfterOffset(AtCursor(nOffset), type, pStart, pEnd);
    }
    QString textAtOffset(int nOffset, QAccessible::TextBoundaryType type, int* pStart,
                         int* pEnd) const override {
        return QAccessibleTextInterface::textAtOffset(AtCursor(nOffset), type, pStart, pEnd);
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
    QRect characterRect(int nOffset) const override {
        const QString sz = Shown();
        if (nOffset < 0 || nOffset >= sz.size()) return {};
        // The cursor's place is the one the edit tells; a character's follows from it along the
        // line.
        const QFontMetrics fm(Edit()->font());
        const QRect rcCursor = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = rcCursor.x() + fm.horizontalAdvance(sz.left(nOffset)) -
                      fm.horizontalAdvance(sz.left(Edit()->cursorPosition()));
        const QRect rc(Edit()->mapToGlobal(QPoint(x, rcCursor.y())),
                       QSize(fm.horizontalAdvance(sz.mid(nOffset, 1)), rcCursor.height()));
        return rc;
    }
    int offsetAtPoint(const QPoint& pt) const override {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(pt));
    }
    void scrollToSubstring(int nStart, int nEnd) override {
        Edit()->setCursorPosition(nEnd);
        Edit()->setCursorPosition(nStart);
    }
    QString attributes(int nOffset, int* pStart, int* pEnd) const override {
        *pStart = *pEnd = nOffset;
        return {};
    }

    // QAccessibleEditableTextInterface: what a selection and a key or a paste would do.
    void deleteText(int nStart, int nEnd) override {
        if (!TakesTyping() || nEnd <= nStart) return;
        Edit()->setSelection(nStart, nEnd - nStart);
        Edit()->del();
    }
    void insertText(int nOffset, const QString& szText) override {
        if (!TakesTyping()) return;
        Edit()->deselect();
        Edit()->setCursorPosition(nOffset);
        Edit()->insert(szText);
    }
    void replaceText(int nStart, int nEnd, const QString& szText) override {
        if (!TakesTyping()) return;
        if (nEnd > nStart) {
            Edit()->setSelection(nStart, nEnd - nStart);
        } else {
            Edit()->deselect();
            Edit()->setCursorPosition(nStart);
        }
        Edit()->insert(szText);
    }

  private:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    bool TakesTyping() const { return Edit()->isEnabled() && !Edit()->isReadOnly(); }
    // What the edit shows: a hidden text is not read out.
    QString Shown() const {
        return Edit()->echoMode() == QLineEdit::Normal ? Edit()->text() : QString();
    }
    int AtCursor(int nOffset) const { return nOffset == -2 ? Edit()->cursorPosition() : nOffset; }
};

QAccessibleInterface* MakeAccessibleControl(const QString& szClass, QObject* pObject) {
    if (szClass == QLatin1String("QLineEdit"))
        return new CAccessibleEdit(static_cast<QLineEdit*>(pObject));
    if (szClass == QLatin1String("QPushButton") || szClass == QLatin1String("QCheckBox") ||
        szClass == QLatin1String("QRadioButton"))
        return new CAccessibleButton(static_cast<QAbstractButton*>(pObject));
    return nullptr;
}

}  // namespace

void InstallAccessibleControls() {
    // Factories installed later are asked first, so these come before Qt's own.
    static const bool bInstalled = [] {
        QAccessible::installFactory(&MakeAccessibleControl);
        return true;
    }();
    (void)bInstalled;
}

void TakeAccessibleChoice(QComboBox* pCombo) {
    QAbstractItemView* pView = pCombo->view();
    QObject::connect(
        pView->selectionModel(), &QItemSelectionModel::selectionChanged, pCombo, [pCombo, pView] {
            const QModelIndexList selected = pView->selectionModel()->selectedIndexes();
            if (!pCombo->isEnabled() || selected.size() != 1) return;
            const int nRow = selected.front().row();
            if (nRow == pCombo->currentIndex()) return;
            // In the open list the mouse and the keys move the current item along with the
            // selection, and the box takes it when the list closes; the accessibility interface
            // selects an item and leaves the current one where it was.
            const bool bOpen = pView->isVisible();
            if (bOpen && nRow == pView->currentIndex().row()) return;
            pCombo->setCurrentIndex(nRow);
            if (bOpen) pCombo->hidePopup();
        });
}

void ReadWhole(QMessageBox* pBox) {
    QString sz = pBox->text();
    if (!pBox->informativeText().isEmpty()) sz += QLatin1Char('\n') + pBox->informativeText();
    pBox->setAccessibleDescription(sz);
}

}  // namespace pelkam
