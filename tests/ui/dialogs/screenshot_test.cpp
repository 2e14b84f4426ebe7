// Screenshots of the program's windows, written into the build folder for a person to look at.
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include "res/resource.h"
#include "serial/serial_device.h"
#include "serial/tcomm_sio.h"
#include "sim/device_model.h"
#include "sim/simulated_device_adapter.h"
#include "sim/simulated_serial_line.h"
#include "tests/support/fake_device_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/ui/dialogs/denied_line.h"
#include "tests/ui/shown_window.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dialogs/about_dlg.h"
#include "ui/dialogs/comm_set_dlg.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {
namespace {

using testing::AboutField;
using testing::AboutPortProblem;

// Shows the window, saves its picture and gives it for a look at what it shows.
QImage Save(QWidget& w, const char* szName) {
    w.show();
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.size(), w.size());
    testing::SaveShot(shot, szName);
    return shot;
}

class ScreenshotTest : public testing::WindowTest {};

// The port settings over a desktop's devices: COM1 stands for the FTDI adapter's by-id name;
// then the device list opened, drawn over the dialog where it opens.
TEST_F(ScreenshotTest, PortSettingsDialog) {
    testing::CFakeTree tree;
    testing::BuildDesktopDevices(tree);
    testing::CScopedEnv noVariable("PELKAM_COM1", nullptr);
    CCommSetDlg dlg;
    dlg.SetDeviceTreeRoot(tree.Root());
    dlg.m_nPort = 0;
    dlg.m_nSpeed = 2;
    dlg.m_ports = {{1, testing::kDesktopFtdiById}};
    dlg.DoDataExchange(false);
    Save(dlg, "comm_set_dlg.png");

    QComboBox* pDevice = dlg.GetDeviceCombo();
    pDevice->showPopup();
    QWidget* pPopup = pDevice->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pPopup));
    const QRect popup(dlg.mapFromGlobal(pPopup->mapToGlobal(QPoint(0, 0))), pPopup->size());
    QPixmap shot(dlg.rect().united(popup).size());
    shot.fill(Qt::white);
    QPainter painter(&shot);
    const QPoint origin = -dlg.rect().united(popup).topLeft();
    painter.drawPixmap(origin, dlg.grab());
    painter.drawPixmap(origin + popup.topLeft(), pPopup->grab());
    painter.end();
    pDevice->hidePopup();
    testing::SaveShot(shot.toImage(), "comm_set_dlg_devices.png");
}

TEST_F(ScreenshotTest, DeviceInformationDialogAfterAProbe) {
    CSimulatedSerialLine line;
    sim::CDeviceModel model;
    sim::CSimulatedDeviceAdapter device(line, model);
    line.SetDevice(&device);
    QTimer pump;
    pump.setInterval(5);
    QObject::connect(&pump, &QTimer::timeout, [&] { line.DeliverDue(); });
    pump.start();
    CTcommSio sio;
    sio.SetDeviceFactory([&](const std::string&) { return line.NewHandle(); });
    sio.Open(1, 9600, 'n', 8, 1, 1);
    CAboutDlg dlg(&sio, false);
    dlg.OnInitDialog();
    dlg.show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && AboutField(dlg, IDC_ROMVERSION)->text().isEmpty())
        QTest::qWait(20);
    EXPECT_FALSE(AboutField(dlg, IDC_ROMVERSION)->text().isEmpty());
    Save(dlg, "about_dlg.png");
    dlg.reject();
    sio.Close();
}

// The device information dialog telling why the port did not open and what to do. The path is
// only looked up (for its group), never opened: the port object opens CDeniedLine instead, which
// refuses as the device would.
TEST_F(ScreenshotTest, DeviceInformationDialogWithAPortProblem) {
    testing::CScopedEnv device("PELKAM_COM1", "/dev/ttyUSB0");
    CTcommSio sio;
    sio.SetDeviceFactory(
        [](const std::string&) { return std::make_unique<testing::CDeniedLine>(); });
    sio.Open(1, 9600, 'n', 8, 1, 1);
    ASSERT_FALSE(sio.IsOpen());
    CAboutDlg dlg(&sio, false);
    dlg.OnInitDialog();
    EXPECT_FALSE(AboutPortProblem(dlg)->isHidden());
    Save(dlg, "about_dlg_port_problem.png");
    dlg.reject();
}

TEST_F(ScreenshotTest, MainWindowWithRows) {
    testing::CAboutWatcher splash;
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    Start(dlg);
    CTimerListCtrl& list = testing::TimerList(dlg);
    testing::AddSampleRows(list);
    const QImage shot = Save(dlg, "main_dlg.png");

    // The picture shows the four rows (the separator's "-" too) and nothing below them.
    const QColor base = list.palette().color(QPalette::Active, QPalette::Base);
    const auto inked = [&](const QRect& rcInList) {
        const QRect rc(list.viewport()->mapTo(&dlg, rcInList.topLeft()), rcInList.size());
        int n = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x) n += shot.pixelColor(x, y) != base;
        return n;
    };
    ASSERT_EQ(list.GetRowCount(), 4);
    for (int nRow = 0; nRow < 4; ++nRow) EXPECT_GT(inked(list.GetRowBounds(nRow)), 0) << nRow;
    const QRect rcLast = list.GetRowBounds(3);
    EXPECT_EQ(inked(QRect(rcLast.left(), rcLast.bottom() + 2, rcLast.width(),
                          list.viewport()->height() - rcLast.bottom() - 4)),
              0);
    dlg.reject();
}

}  // namespace
}  // namespace pelkam
