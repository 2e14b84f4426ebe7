// Screenshots of the program's windows, written into the build folder for a person to look at.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "device/comm_set_dlg.h"

namespace pelkam {
namespace {

QString ShotPath(const char* szName) {
    QDir dir(QStringLiteral(PELKAM_TEST_OUTPUT_DIR "/screenshots"));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(QString::fromUtf8(szName));
}

void Save(QWidget& w, const char* szName) {
    w.show();
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(ShotPath(szName)));
    w.hide();
}

TEST(ScreenshotTest, PortSettingsDialog) {
    CCommSetDlg dlg;
    dlg.m_nPort = 1;
    dlg.m_nSpeed = 2;
    dlg.DoDataExchange(false);
    Save(dlg, "comm_set_dlg.png");
}

}  // namespace
}  // namespace pelkam
