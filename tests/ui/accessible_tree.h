// Helpers of the window tests that look at a window as a screen reader does, through Qt's
// accessibility interfaces: the controls it meets, their names, their actions.
#pragma once

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtWidgets/QWidget>
#include <string>
#include <vector>

namespace pelkam::testing {

// The interface Qt gives a screen reader for the widget.
inline QAccessibleInterface* Accessible(QObject* p) {
    QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(p);
    EXPECT_NE(pIface, nullptr);
    return pIface;
}

inline QString AccName(QObject* p) { return Accessible(p)->text(QAccessible::Name); }
inline QString AccDescription(QObject* p) { return Accessible(p)->text(QAccessible::Description); }

// Every control of the window that is shown: each widget in the window's tree, the window's own
// windows (menus, lists) left out. A list's rows and cells are the list's, not controls; a plain
// box that holds controls (a scroll area's inside) says nothing itself, its controls do.
inline void CollectControls(QAccessibleInterface* pIface, QWidget* pWindow,
                            std::vector<QAccessibleInterface*>* pOut) {
    for (int i = 0; i < pIface->childCount(); ++i) {
        QAccessibleInterface* pChild = pIface->child(i);
        if (pChild == nullptr) continue;
        auto* pWidget = qobject_cast<QWidget*>(pChild->object());
        if (pWidget == nullptr || pWidget->window() != pWindow || !pWidget->isVisibleTo(pWindow))
            continue;
        const QAccessible::Role role = pChild->role();
        if (role != QAccessible::Client || pChild->childCount() == 0) pOut->push_back(pChild);
        if (role != QAccessible::Tree && role != QAccessible::Table && role != QAccessible::List)
            CollectControls(pChild, pWindow, pOut);
    }
}

inline std::vector<QAccessibleInterface*> ShownControls(QWidget* pWindow) {
    std::vector<QAccessibleInterface*> controls;
    CollectControls(Accessible(pWindow), pWindow, &controls);
    return controls;
}

// "QLineEdit ctl1022" for a failure message.
inline std::string Describe(const QAccessibleInterface* pIface) {
    const QObject* p = pIface->object();
    return std::string(p->metaObject()->className()) + " " + p->objectName().toStdString() +
           " role " + std::to_string(pIface->role());
}

// Runs the control's first action, the one a screen reader runs on it ("Press", "Toggle").
inline void RunDefaultAction(QObject* p) {
    QAccessibleActionInterface* pAction = Accessible(p)->actionInterface();
    ASSERT_NE(pAction, nullptr);
    ASSERT_FALSE(pAction->actionNames().isEmpty());
    pAction->doAction(pAction->actionNames().front());
}

}  // namespace pelkam::testing
