// How failures of the window tests show Qt's values: texts as texts, sizes and rectangles in
// pixels. Every file of the window tests is compiled with it (tests/ui/CMakeLists.txt).
#pragma once

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <ostream>

inline void PrintTo(const QString& sz, std::ostream* pOut) {
    *pOut << '"' << sz.toStdString() << '"';
}

inline void PrintTo(const QSize& size, std::ostream* pOut) {
    *pOut << size.width() << "x" << size.height();
}

inline void PrintTo(const QRect& rc, std::ostream* pOut) {
    *pOut << rc.width() << "x" << rc.height() << " at " << rc.x() << "," << rc.y();
}
