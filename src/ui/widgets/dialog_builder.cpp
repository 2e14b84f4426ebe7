// Builds a window's controls from a dialog template.
#include "ui/widgets/dialog_builder.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include "ui/widgets/accessible_controls.h"
#include "ui/widgets/app_icon.h"
#include "ui/widgets/number_edit.h"
#include "ui/widgets/tab_ctrl.h"

namespace pelkam {

namespace {

// Rounds to the nearest integer, halves away from zero, and multiplies in 64 bits so the product
// cannot overflow. With c = 4, 7 * 7 = 49 gives 51 / 4 = 12, and -5 * 6 = -30 gives -32 / 4 = -8.
// c must be positive.
int MulDiv(int a, int b, int c) {
    long long n = static_cast<long long>(a) * b;
    return static_cast<int>(n >= 0 ? (n + c / 2) / c : (n - c / 2) / c);
}

// The wanted family wins if it is installed, otherwise the first installed one of the table, so
// the table's order is its preference. An empty result tells DialogFont to keep the application's
// family.
QString PickFamily(const QString& szWanted) {
    static const char* const kJapaneseFamilies[] = {
        "IPAPGothic",       "IPA Pゴシック", "VL PGothic",         "TakaoPGothic",
        "Noto Sans CJK JP", "Noto Sans JP",  "Source Han Sans JP", "IPAexGothic",
    };
    const QStringList families = QFontDatabase::families();
    if (families.contains(szWanted, Qt::CaseInsensitive)) return szWanted;
    for (const char* sz : kJapaneseFamilies) {
        QString name = QString::fromUtf8(sz);
        if (families.contains(name, Qt::CaseInsensitive)) return name;
    }
    return {};
}

// Without kTabStop a control takes focus neither by Tab nor by a click. BuildDialog calls this for
// factory-made widgets too, so it replaces whatever policy they came with.
void SetFocusStop(QWidget* pWidget, const DlgItem& item) {
    pWidget->setFocusPolicy((item.nStyle & DlgStyle::kTabStop) ? Qt::StrongFocus : Qt::NoFocus);
}

// The parent owns the new control. BuildDialog uses the result without a null test, so a kind
// added to DlgKind needs a case here or a factory that makes it.
QWidget* MakeControl(const DlgItem& item, QWidget* pParent, const DialogUnits& units) {
    const QString szText = QString::fromUtf8(item.szText);
    switch (item.kind) {
        case DlgKind::kPushButton: {
            // A push button that has the focus takes Enter itself; from any other control Enter
            // goes to the default button.
            auto* p = new QPushButton(szText, pParent);
            p->setAutoDefault(true);
            if (item.nStyle & DlgStyle::kDefault) p->setDefault(true);
            return p;
        }
        case DlgKind::kCheckBox:
            return new QCheckBox(szText, pParent);
        case DlgKind::kRadioButton: {
            // Each push-like button is a group of its own; whoever uses them keeps them
            // exclusive.
            auto* p = new QPushButton(szText, pParent);
            // Being checkable is also what makes CAccessibleButton report this push button as a
            // radio button.
            p->setCheckable(true);
            p->setAutoExclusive(false);
            p->setAutoDefault(false);
            return p;
        }
        case DlgKind::kEdit: {
            auto* p = new QLineEdit(pParent);
            if (item.nStyle & DlgStyle::kDigitsOnly) MakeNumberEdit(p);
            p->setReadOnly(item.nStyle & DlgStyle::kReadOnly);
            p->setFrame(item.nStyle & DlgStyle::kBorder);
            p->setTextMargins(1, 0, 1, 0);
            return p;
        }
        case DlgKind::kLabel: {
            auto* p = new QLabel(szText, pParent);
            p->setAlignment(((item.nStyle & DlgStyle::kCenter) ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
            // Left to itself a QLabel guesses the format, and text that looks like markup would be
            // rendered as rich text.
            p->setTextFormat(Qt::PlainText);
            return p;
        }
        case DlgKind::kIcon: {
            auto* p = new QLabel(pParent);
            p->setPixmap(AppIcon().pixmap(32, 32));
            return p;
        }
        case DlgKind::kComboBox: {
            auto* p = new QComboBox(pParent);
            if (item.nStyle & DlgStyle::kEditable) {
                // What is typed stays the box's text; it is not added to the list.
                p->setEditable(true);
                p->setInsertPolicy(QComboBox::NoInsert);
            }
            for (const char* sz : item.items) p->addItem(QString::fromUtf8(sz));
            // Must follow the loop: adding the first item to an empty box makes that item current,
            // and the box is to start with no choice.
            p->setCurrentIndex(-1);
            // The template height covers the closed box and its list, so one line is taken off.
            // With cy = 80 and nBaseY = 16 that is 160 / 16 - 1 = 9 rows; a small height still
            // gives one.
            p->setMaxVisibleItems(std::max(1, (units.Y(item.cy) / std::max(1, units.nBaseY)) - 1));
            // Connects to the selection model the list has now. Giving the box another model or
            // view later would need this call again.
            TakeAccessibleChoice(p);
            return p;
        }
        case DlgKind::kTabControl:
            return new CTabCtrl(pParent);
        case DlgKind::kFrame: {
            auto* p = new QFrame(pParent);
            if (item.nStyle & DlgStyle::kHorzLine) {
                p->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            } else {
                p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            }
            return p;
        }
        case DlgKind::kUpDown:
        case DlgKind::kListView: {
            // Just a bordered box. A window that needs a working control here supplies it through
            // the factory, which BuildDialog asks first.
            auto* p = new QFrame(pParent);
            p->setFrameStyle(QFrame::Box | QFrame::Plain);
            return p;
        }
    }
    return nullptr;
}

QRect ControlRect(const DlgItem& item, QWidget* pWidget, const DialogUnits& units) {
    QRect rect = units.Rect(item.x, item.y, item.cx, item.cy);
    switch (item.kind) {
        case DlgKind::kComboBox:
            // The template height is that of the dropped-down list; closed, the box is one
            // line high.
            rect.setHeight(std::max(pWidget->sizeHint().height(), units.Y(12)));
            break;
        case DlgKind::kIcon:
            // Fixed pixels, not dialog units, to match the 32 by 32 pixmap that MakeControl sets.
            rect.setSize(QSize(32, 32));
            break;
        case DlgKind::kFrame:
            if (item.nStyle & DlgStyle::kHorzLine) rect.setHeight(std::max(rect.height(), 2));
            break;
        default:
            break;
    }
    return rect;
}

void NameForScreenReader(QWidget* pWidget, const QString& szName) {
    pWidget->setAccessibleName(szName);
    auto* pCombo = qobject_cast<QComboBox*>(pWidget);
    if (pCombo == nullptr) return;
    // On Linux Qt reads a box by its current item, not by its name: the name goes into the
    // description, which is read after it.
    pCombo->setAccessibleDescription(szName);
    // The text part of a box whose text can be typed is a control of its own.
    if (pCombo->lineEdit() != nullptr) pCombo->lineEdit()->setAccessibleName(szName);
}

// A label that says what a control is, "ポート" before its box, is that control's label for a
// screen reader too (its buddy, told as the label-for relation).
void LabelNamedControls(const BuiltDialog& built) {
    for (const DlgControl& label : built.controls) {
        auto* pLabel = qobject_cast<QLabel*>(label.pWidget);
        // Icons are QLabels as well; their empty text keeps them out.
        if (pLabel == nullptr || pLabel->text().isEmpty()) continue;
        for (const DlgControl& named : built.controls) {
            if (named.pItem->szName != nullptr &&
                QString::fromUtf8(named.pItem->szName) == pLabel->text()) {
                // The match is exact, and the first control in template order wins when two share
                // a name.
                pLabel->setBuddy(named.pWidget);
                break;
            }
        }
    }
}

}  // namespace

int DialogUnits::X(int nDlu) const { return MulDiv(nDlu, nBaseX, 4); }
int DialogUnits::Y(int nDlu) const { return MulDiv(nDlu, nBaseY, 8); }
QRect DialogUnits::Rect(int x, int y, int cx, int cy) const {
    // Size and position are rounded separately, so the right edge can differ from X(x + cx). With
    // nBaseX = 6, X(1) + X(1) is 4 while X(2) is 3.
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

QFont DialogFont(const DlgTemplate& tpl) {
    QFont font = QApplication::font();
    QString family = PickFamily(QString::fromUtf8(tpl.szFontName));
    if (!family.isEmpty()) font.setFamily(family);
    font.setPointSize(tpl.nPointSize);
    return font;
}

DialogUnits MeasureDialogUnits(const QFont& font) {
    QFontMetrics fm(font);
    int nWidth = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    // The mean width of the 52 letters, rounded to nearest: 390 pixels give 390 / 26 = 15, then 16
    // / 2 = 8. The floor of 1 keeps controls from collapsing to nothing.
    units.nBaseX = std::max(1, (nWidth / 26 + 1) / 2);
    units.nBaseY = std::max(1, fm.height());
    return units;
}

QWidget* BuiltDialog::Get(int nId) const {
    for (const DlgControl& c : controls) {
        // The first match is returned. Items with id -1 are not told apart, so look up only
        // controls that have an id of their own.
        if (c.pItem->nId == nId) return c.pWidget;
    }
    return nullptr;
}

BuiltDialog BuildDialog(QWidget* pWindow, const DlgTemplate& tpl,
                        const DlgControlFactory& factory) {
    InstallAccessibleControls();
    BuiltDialog built;
    QFont font = DialogFont(tpl);
    // Set before the controls are made, so they inherit it and their size hints agree with the
    // units measured from the same font.
    pWindow->setFont(font);
    built.units = MeasureDialogUnits(font);
    pWindow->setWindowTitle(QString::fromUtf8(tpl.szCaption));
    pWindow->setWindowIcon(AppIcon());

    Qt::WindowFlags flags = (tpl.nStyle & DlgWindowStyle::kAppWindow) ? Qt::Window : Qt::Dialog;
    // Turns off the default title bar hints, so the caption, system menu and close button appear
    // only as the template's style asks.
    flags |= Qt::CustomizeWindowHint;
    if (tpl.nStyle & DlgWindowStyle::kCaption) flags |= Qt::WindowTitleHint;
    if (tpl.nStyle & DlgWindowStyle::kSysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Changing the flags hides a window that is already shown, so build the dialog before showing
    // it.
    pWindow->setWindowFlags(flags);

    QSize client(built.units.X(tpl.cx), built.units.Y(tpl.cy));
    if (tpl.nStyle & DlgWindowStyle::kSizingBorder) {
        pWindow->resize(client);
    } else {
        pWindow->setFixedSize(client);
    }

    QWidget* pPrevStop = nullptr;
    for (const DlgItem& item : tpl.items) {
        // The factory may be empty, or return null for an item it leaves to MakeControl.
        QWidget* pWidget = factory ? factory(item, pWindow) : nullptr;
        if (!pWidget) pWidget = MakeControl(item, pWindow, built.units);
        // A factory may have made its widget with another parent or none. Geometry, inherited font
        // and tab order below all rely on this one.
        pWidget->setParent(pWindow);
        SetFocusStop(pWidget, item);
        if (item.nId != -1) pWidget->setObjectName(QStringLiteral("ctl%1").arg(item.nId));
        if (item.szName != nullptr) NameForScreenReader(pWidget, QString::fromUtf8(item.szName));
        pWidget->setGeometry(ControlRect(item, pWidget, built.units));
        if (item.nStyle & DlgStyle::kTabStop) {
            // Links each stop to the one before it, so Tab follows template order. Both widgets
            // must already be in the same window.
            if (pPrevStop) QWidget::setTabOrder(pPrevStop, pWidget);
            pPrevStop = pWidget;
        }
        // Keeps a pointer to the template's item, not a copy: the template must outlive the
        // BuiltDialog, since Get reads ids through it.
        built.controls.push_back({&item, pWidget});
    }
    // Waits until all controls exist, because a label usually comes before the control it names.
    LabelNamedControls(built);
    return built;
}

}  // namespace pelkam
