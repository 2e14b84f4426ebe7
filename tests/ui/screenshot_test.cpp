// Screenshots of the program's windows, written into the build folder for a person to look at.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/serial_device.h"
#include "res/resource.h"
#include "serial/tcomm_sio.h"
#include "sim/device_model.h"
#include "sim/simulated_device_adapter.h"
#include "sim/simulated_serial_line.h"
#include "tests/ui/ui_fixture.h"
#include "ui/about_dlg.h"
#include "ui/comm_set_dlg.h"
#include "ui/timer_list_ctrl.h"

namespace pelkam {
namespace {

// The path "." makes the screenshots folder itself with its parents, and an existing folder is no
// failure, so the save finds its folder on a first run too.
QString ShotPath(const char* szName) {
    QDir dir(QStringLiteral(PELKAM_TEST_OUTPUT_DIR "/screenshots"));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(QString::fromUtf8(szName));
}

// A failed ASSERT leaves only this function: the calling test goes on and still closes its dialog
// and port.
void Save(QWidget& w, const char* szName) {
    w.show();
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    ASSERT_FALSE(shot.isNull());
    // The pixmap counts device pixels and the widget logical ones, so this holds at a scale of 1;
    // at 2, a 400x300 window would give 800x600.
    EXPECT_EQ(shot.size(), w.size());
    ASSERT_TRUE(shot.save(ShotPath(szName)));
}

class ScreenshotTest : public testing::WindowTest {};

TEST_F(ScreenshotTest, PortSettingsDialog) {
    CCommSetDlg dlg;
    dlg.m_nPort = 1;
    dlg.m_nSpeed = 2;
    dlg.DoDataExchange(false);
    Save(dlg, "comm_set_dlg.png");
}

TEST_F(ScreenshotTest, DeviceInformationDialogAfterAProbe) {
    SimulatedSerialLine line;
    sim::CDeviceModel model;
    sim::CSimulatedDeviceAdapter device(line, model);
    line.SetDevice(&device);
    QTimer pump;
    pump.setInterval(5);
    // The timer fires only while events are processed, so the simulated line delivers during the
    // qWait calls below.
    QObject::connect(&pump, &QTimer::timeout, [&] { line.DeliverDue(); });
    pump.start();
    CTcommSio sio;
    // Set before Open, and the name asked for is ignored: port 1 is the simulated line here.
    sio.SetDeviceFactory([&](const std::string&) { return line.NewHandle(); });
    sio.Open(1, 9600, 'n', 8, 1, 1);
    CAboutDlg dlg(&sio, false);
    dlg.OnInitDialog();
    dlg.show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && dlg.m_editRomVersion->text().isEmpty()) QTest::qWait(20);
    // The wait ends on a filled field or after 10 s; this tells the two apart.
    EXPECT_FALSE(dlg.m_editRomVersion->text().isEmpty());
    Save(dlg, "about_dlg.png");
    dlg.reject();
    sio.Close();
}

TEST_F(ScreenshotTest, MainWindowWithRows) {
    // Made before Start, so that it is already watching while start-up runs.
    testing::AboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    testing::AddSampleRows(testing::TimerList(dlg));
    Save(dlg, "main_dlg.png");
    dlg.reject();
}

}  // namespace
}  // namespace pelkam
