// pelkam: programs the recording timer of a video cassette recorder through a serial device.
#include <QtWidgets/QApplication>

#include "ui/main_app.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelkam"));
    QApplication::setDesktopFileName(QStringLiteral("pelkam"));
    pelkam::CMainApp theApp;
    return theApp.InitInstance();
}
