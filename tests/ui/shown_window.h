// Helpers of the window tests for windows that a call opens and waits on (a message box, a
// context menu): looking at each while it is shown; and the one way a test saves a picture into
// the build folder.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <functional>

namespace pelkam::testing {

// Saves the picture as szName in the build folder's screenshots (made if missing), for a person
// to look at.
inline void SaveShot(const QImage& img, const char* szName) {
    QDir dir(QStringLiteral(PELKAM_TEST_OUTPUT_DIR "/screenshots"));
    dir.mkpath(QStringLiteral("."));
    ASSERT_FALSE(img.isNull()) << szName;
    ASSERT_TRUE(img.save(dir.filePath(QString::fromUtf8(szName)))) << szName;
}

// The window as it is drawn now.
inline void SaveShot(QWidget& w, const char* szName) { SaveShot(w.grab().toImage(), szName); }

// Runs fn on each popup or modal window of the kind that opens while show() runs, then closes
// it; gives how many there were.
template <class Window>
int WhileShown(const std::function<void()>& show, const std::function<void(Window&)>& fn) {
    int nSeen = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* p = QApplication::activePopupWidget();
        if (p == nullptr) p = QApplication::activeModalWidget();
        auto* pWindow = qobject_cast<Window*>(p);
        if (pWindow == nullptr || !pWindow->isVisible()) return;
        ++nSeen;
        fn(*pWindow);
        pWindow->close();
    });
    poll.start();
    show();
    return nSeen;
}

}  // namespace pelkam::testing
