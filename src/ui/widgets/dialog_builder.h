// Builds a window's controls from a dialog template, in dialog units converted to pixels.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QFont>
#include <functional>
#include <vector>

#include "res/dialog_templates.h"

class QWidget;

namespace pelkam {

// The dialog base units of a font: the average width of a Latin letter and the character height.
struct DialogUnits {
    int nBaseX = 0;
    int nBaseY = 0;
    int X(int nDlu) const;  // rounded as the platform's MulDiv rounds
    int Y(int nDlu) const;
    QRect Rect(int x, int y, int cx, int cy) const;
};

// The template's font if installed, else an installed Japanese UI font, else the application's
// font; at the template's point size.
QFont DialogFont(const DlgTemplate& tpl);
DialogUnits MeasureDialogUnits(const QFont& font);

struct DlgControl {
    const DlgItem* pItem;
    QWidget* pWidget;
};

struct BuiltDialog {
    DialogUnits units;
    std::vector<DlgControl> controls;  // template order
    QWidget* Get(int nId) const;       // the first control with that id, or nullptr
    template <class T>
    T* Get(int nId) const {
        return qobject_cast<T*>(Get(nId));
    }
};

// Makes the control of a template item itself; returns nullptr to let the builder make it.
using DlgControlFactory = std::function<QWidget*(const DlgItem& item, QWidget* pParent)>;

// Sets the window's font, caption, flags and client size from the template, then creates every
// control at its place in template order, with its name for a screen reader (a label whose text
// is a control's name is that control's label), and chains the tab stops in that order. The
// controls act for a screen reader as they do for the mouse and the keyboard
// (InstallAccessibleControls, TakeAccessibleChoice).
BuiltDialog BuildDialog(QWidget* pWindow, const DlgTemplate& tpl,
                        const DlgControlFactory& factory = {});

}  // namespace pelkam
