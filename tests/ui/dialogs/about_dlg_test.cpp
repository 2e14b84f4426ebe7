// The device information dialog against the simulated device: splash, port change, tooltip.
#include "ui/dialogs/about_dlg.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <unistd.h>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/cp932.h"
#include "res/resource.h"
#include "serial/serial_ports.h"
#include "serial/tcomm_sio.h"
#include "sim/device_model.h"
#include "sim/simulated_device_adapter.h"
#include "sim/simulated_serial_line.h"
#include "tests/device/line_fixture.h"
#include "tests/support/pty.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/dialogs/denied_line.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dialogs/comm_set_dlg.h"

namespace pelkam {
namespace {

using testing::AboutField;
using testing::AboutPortProblem;
using testing::CAboutWatcher;
using testing::CDeniedLine;
using testing::WindowTest;

class AboutDlgTest : public WindowTest {
  protected:
    AboutDlgTest() : m_device(m_line, m_model) {
        m_line.SetDevice(&m_device);
        // The device's answers fall due on the real clock; the line hands them over when asked.
        m_pump.setInterval(5);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { m_line.DeliverDue(); });
        m_pump.start();
    }

    // The simulated device answers on port nPort; the other ports cannot be opened.
    void PlugInto(CTcommSio& sio, int nPort) {
        PlugIntoPath(sio, ResolveSerialPortPath(nPort, {}));
    }

    // The simulated device answers on the device szPath; no other path can be opened.
    void PlugIntoPath(CTcommSio& sio, const std::string& szPath) {
        m_dead.Vanish();
        sio.SetDeviceFactory([this, szPath](const std::string& szAsked) {
            return szAsked == szPath ? m_line.NewHandle() : m_dead.NewHandle();
        });
    }

    CSimulatedSerialLine m_line;
    CSimulatedSerialLine m_dead;
    sim::CDeviceModel m_model;
    sim::CSimulatedDeviceAdapter m_device;
    QTimer m_pump;
};

TEST_F(AboutDlgTest, SplashClosesItselfOnceTheDeviceHasAnswered) {
    CAboutWatcher splash(-1);
    // Safety net: a splash that never closes itself is closed after 20 s, and the test fails.
    QTimer guard;
    guard.setSingleShot(true);
    bool bGuardFired = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        bGuardFired = true;
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
    });
    guard.start(20000);
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    PlugInto(dlg.GetPort(), 1);
    Start(dlg);
    EXPECT_FALSE(bGuardFired);
    EXPECT_EQ(splash.nDialogs, 1);
    EXPECT_EQ(splash.seen.szPort, QStringLiteral("COM1:"));
    EXPECT_EQ(splash.seen.szConnect, QStringLiteral("OK"));
    EXPECT_EQ(splash.seen.szProduct, QString::fromStdString(m_model.GetConfig().szProduct));
    EXPECT_EQ(splash.seen.szRomVersion, QString::fromStdString(m_model.GetConfig().szRomVersion));
    EXPECT_TRUE(dlg.GetPort().IsOpen());
    dlg.reject();
    EXPECT_FALSE(dlg.GetPort().IsOpen());
}

TEST_F(AboutDlgTest, SplashWithoutAPortStaysWithNotConnected) {
    CAboutWatcher splash(1500);
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    QElapsedTimer t;
    t.start();
    Start(dlg);
    EXPECT_GE(t.elapsed(), 1400);  // it waited for the watcher, not for a probe
    EXPECT_EQ(splash.seen.szConnect, QStringLiteral("未接続"));
    EXPECT_EQ(splash.seen.szProduct, QString());
    EXPECT_TRUE(splash.seen.szPortTip.contains(QStringLiteral("/nonexistent/pelkam-com1")))
        << splash.seen.szPortTip.toStdString();
    dlg.reject();
}

// The splash ends with its probe; one that failed is seen to end on "エラー": it stays for 3 s on
// the program's clock, unless the user closes it first, and not under the port settings opened
// from it.
TEST_F(AboutDlgTest, SplashOfAFailedProbeStaysOnErrorForThreeSeconds) {
    struct Case {
        const char* szName;
        sim::Behaviour behaviour;
        const char* szConnect;
        bool bHeld;
        bool bSettingsMeanwhile;  // "設定" pressed on "エラー", cancelled after more than 3 s
    };
    const Case cases[] = {
        {"silent device", sim::Behaviour::kSilent, "エラー", true, false},
        {"wrong connection answer", sim::Behaviour::kWrongConnect, "エラー", true, false},
        {"settings opened meanwhile", sim::Behaviour::kSilent, "エラー", true, true},
        {"device that answers", sim::Behaviour::kPrompt, "OK", false, false},
    };
    constexpr int kHoldTicks = CAboutDlg::kFailedSplashMs / 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        testing::CSettlingClock clock;
        SetClock(&clock);
        CSimulatedSerialLine line(&clock);
        clock.SetLine(&line);
        sim::CDeviceModel model(sim::DeviceConfig::ForBehaviour(c.behaviour));
        sim::CSimulatedDeviceAdapter device(line, model);
        line.SetDevice(&device);
        CTcommSio sio;
        sio.SetDeviceFactory([&](const std::string&) { return line.NewHandle(); });
        sio.Open(1, 9600, 'n', 8, 1, 1);
        ASSERT_TRUE(sio.IsOpen());
        {
            CAboutDlg dlg(&sio, true);
            dlg.show();
            dlg.GetProbe().Start();
            const auto tick = [&] {
                clock.Advance(std::chrono::milliseconds(100));
                line.DeliverDue();
                line.WaitUntilDrained();
                dlg.OnTimer();
                QCoreApplication::processEvents();
            };
            for (int i = 0; i < 2 * kProbeAnswerTicks && dlg.GetProbe().IsRunning(); ++i) tick();
            ASSERT_FALSE(dlg.GetProbe().IsRunning());
            EXPECT_EQ(AboutField(dlg, IDC_CONNECT)->text(), QString::fromUtf8(c.szConnect));
            EXPECT_EQ(dlg.isVisible(), c.bHeld);
            if (c.bSettingsMeanwhile) {
                bool bShownUnder = false;
                QTimer::singleShot(0, &dlg, [&] {
                    for (int i = 0; i < 2 * kHoldTicks; ++i) tick();
                    bShownUnder = dlg.isVisible();
                    QApplication::activeModalWidget()->close();
                });
                dlg.OnSettings();
                EXPECT_TRUE(bShownUnder);
                EXPECT_TRUE(dlg.isVisible());
            }
            if (c.bHeld) {
                // Ticks of 100 ms: the last one reaches the 3 s.
                for (int i = 1; i < kHoldTicks; ++i) tick();
                EXPECT_TRUE(dlg.isVisible());
                tick();
                EXPECT_FALSE(dlg.isVisible());
            }
        }
        sio.Close();
        SetClock(nullptr);
    }
}

TEST_F(AboutDlgTest, PortChangeReopensAndProbesAgain) {
    CTcommSio sio;
    PlugInto(sio, 2);
    sio.Open(1, 9600, 'n', 8, 1, 1);
    CAboutDlg dlg(&sio, false);
    dlg.SetCommSpeed(2);
    int nPortShown = -9;
    // Once the first probe has found nothing, the user picks COM2 and 19200 in the settings.
    QTimer::singleShot(300, &dlg, [&] {
        QTimer::singleShot(0, &dlg, [&] {
            auto* pSet = qobject_cast<CCommSetDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(pSet, nullptr);
            nPortShown = pSet->GetPortCombo()->currentIndex();
            pSet->GetPortCombo()->setCurrentIndex(1);
            pSet->GetSpeedCombo()->setCurrentIndex(0);
            QTest::mouseClick(pSet->GetBuiltDialog().Get<QPushButton>(IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(dlg.GetBuiltDialog().Get<QPushButton>(IDC_SETTINGS), Qt::LeftButton);
    });
    QTimer::singleShot(0, &dlg, [&] {
        // Wait for the ROM version (the last answer), at most 10 s.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && AboutField(dlg, IDC_ROMVERSION)->text().isEmpty())
            QTest::qWait(20);
        dlg.accept();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(nPortShown, 0);
    EXPECT_EQ(sio.GetPortNo(), 2);
    EXPECT_TRUE(sio.IsOpen());
    EXPECT_EQ(AboutField(dlg, IDC_PORTNAME)->text(), QStringLiteral("COM2:"));
    EXPECT_EQ(AboutField(dlg, IDC_CONNECT)->text(), QStringLiteral("OK"));
    EXPECT_EQ(AboutField(dlg, IDC_PRODUCT)->text(),
              QString::fromStdString(m_model.GetConfig().szProduct));
    EXPECT_EQ(AboutField(dlg, IDC_ROMVERSION)->text(),
              QString::fromStdString(m_model.GetConfig().szRomVersion));
    EXPECT_EQ(dlg.GetCommSpeed(), 0);
    sio.Close();
}

TEST_F(AboutDlgTest, TooltipNamesTheDeviceAndWhyItCouldNotBeOpened) {
    CTcommSio sio;
    sio.SetDeviceFactory([](const std::string&) { return std::make_unique<CDeniedLine>(); });
    sio.Open(1, 9600, 'n', 8, 1, 1);
    ASSERT_FALSE(sio.IsOpen());
    const QString tip = CAboutDlg::PortToolTip(sio);
    EXPECT_TRUE(tip.contains(QStringLiteral("/nonexistent/pelkam-com1"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("dialout"))) << tip.toStdString();

    PlugInto(sio, 1);
    sio.Open(1, 9600, 'n', 8, 1, 1);
    ASSERT_TRUE(sio.IsOpen());
    EXPECT_FALSE(CAboutDlg::PortToolTip(sio).contains(QStringLiteral("dialout")));
    sio.Close();
}

// The user types a device for COM1 in the port settings: the settings file gets it under [Ports]
// at once, the port is reopened on it and probed. A file that cannot be written is told, and the
// device is still used; one that another program changed meanwhile is asked about first (and
// written over here, its other lines kept).
struct SettingsFileCase {
    const char* szName;
    bool bWritable;
    const char* szOther;  // what another program writes while the window runs, or nullptr
};

// Each case is a run of the program of its own, so each gets a device of its own: the one a run
// leaves still answering its last request would answer into the next run's probe.
class DeviceChoiceTest : public AboutDlgTest,
                         public ::testing::WithParamInterface<SettingsFileCase> {};

TEST_P(DeviceChoiceTest, DeviceChosenForAPortIsSavedAndThePortReopenedOnIt) {
    const SettingsFileCase& c = GetParam();
    const std::string szTyped = "/nonexistent/pelkam-typed-port";
    int nQuestions = 0;
    CMainFiles::SetChangedFileBox([&](QWidget*, const QString&) {
        ++nQuestions;
        return CMainFiles::ChangedFileChoice::kOverwrite;
    });
    testing::CTempDir dir;
    const std::string szIni = dir.Path() + "/Pelkam.ini";
    const std::string szBefore = "; kept\r\n[Pelkam]\r\nCommPort=1\r\nCommSpeed=1\r\n";
    if (c.bWritable) {
        testing::WriteFileBytes(szIni, szBefore);
    } else {
        std::filesystem::create_directory(szIni);
    }
    testing::CScopedEnv noVariable("PELKAM_COM1", nullptr);  // COM1 has no device yet
    CMainDlg dlg(nullptr, MainFiles{dir.Path()});
    PlugIntoPath(dlg.GetPort(), szTyped);
    CAboutWatcher watcher(-1);
    QString szInfo;
    watcher.onOpen = [&](CAboutDlg& about) {
        if (watcher.nDialogs == 1) {  // the splash, which stays with no device
            QMetaObject::invokeMethod(&about, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        QTimer::singleShot(0, &about, [&] {
            QTimer::singleShot(0, &about, [&] {
                auto* pSet = qobject_cast<CCommSetDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(pSet, nullptr);
                QTest::keyClicks(pSet->GetDeviceCombo()->lineEdit(),
                                 QString::fromStdString(szTyped));
                szInfo = pSet->GetDeviceInfo()->text();
                QTest::mouseClick(pSet->GetBuiltDialog().Get<QPushButton>(IDOK), Qt::LeftButton);
            });
            QTest::mouseClick(about.GetBuiltDialog().Get<QPushButton>(IDC_SETTINGS),
                              Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return AboutField(about, IDC_CONNECT)->text() == "OK"; }, 10000));
            watcher.seen = testing::Look(about);
            about.accept();
        });
    };
    Start(dlg);
    ASSERT_FALSE(dlg.GetPort().IsOpen());
    nQuestions = 0;
    if (c.szOther != nullptr) testing::WriteFileBytes(szIni, c.szOther);
    QTest::mouseClick(testing::Button(dlg, IDC_ABOUT), Qt::LeftButton);
    EXPECT_EQ(watcher.nDialogs, 2);
    EXPECT_EQ(szInfo, QStringLiteral("デバイスが見つかりません"));
    EXPECT_EQ(watcher.seen.szPort, QStringLiteral("COM1:"));
    EXPECT_EQ(watcher.seen.szConnect, QStringLiteral("OK"));
    EXPECT_TRUE(dlg.GetPort().IsOpen());
    EXPECT_EQ(dlg.GetPort().GetDevicePath(), szTyped);
    EXPECT_EQ(nQuestions, c.szOther != nullptr ? 1 : 0);
    if (c.bWritable) {
        EXPECT_EQ(testing::ReadFileBytes(szIni),
                  (c.szOther ? c.szOther : szBefore) + "\r\n[Ports]\r\nCOM1=" + szTyped + "\r\n");
        EXPECT_TRUE(m_messages.empty());
    } else {
        ASSERT_EQ(m_messages.size(), 2u);  // the start-up's and the save's
        EXPECT_TRUE(m_messages[1].startsWith(QStringLiteral(
            "ポートのデバイスを設定ファイルに保存できませんでした。選んだデバイスはペルカムを"
            "終了するまで使われます。")))
            << m_messages[1].toStdString();
        EXPECT_TRUE(std::filesystem::is_directory(szIni));
    }
    dlg.reject();
    CMainFiles::SetChangedFileBox({});
    // The end of the program keeps the choice; the next start opens COM1 on it.
    Settings next;
    LoadSettings(dir.Path(), &next);
    EXPECT_EQ(next.ports[1], c.bWritable ? szTyped : "");
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, DeviceChoiceTest,
                         ::testing::Values(SettingsFileCase{"writable", true, nullptr},
                                           SettingsFileCase{"unreadable_at_start_up", false,
                                                            nullptr},
                                           SettingsFileCase{"changed_by_another_program", true,
                                                            "[Pelkam]\r\nCommPort=1\r\n"
                                                            "DataWait=9\r\n"}),
                         [](const ::testing::TestParamInfo<SettingsFileCase>& info) {
                             return std::string(info.param.szName);
                         });

// For a user in Japan the reason is Japanese: the program's own words, and the system's reason in
// the user's language.
TEST_F(AboutDlgTest, TooltipReasonIsJapanese) {
    testing::CScopedLocale japanese("ja_JP.UTF-8");
    ASSERT_TRUE(japanese.IsActive()) << "localedef could not build ja_JP.UTF-8 (package locales)";
    CTcommSio sio;
    sio.Open(5, 9600, 'n', 8, 1, 1);  // no PELKAM_COM5, no [Ports], the system's ports off
    ASSERT_FALSE(sio.IsOpen());
    EXPECT_EQ(
        CAboutDlg::PortToolTip(sio).toStdString(),
        QStringLiteral("デバイス: (なし)\n開けませんでした: COM5 に割り当てられたデバイスがありま"
                       "せん。"
                       "環境変数 PELKAM_COM5 か、Pelkam.ini の [Ports] の COM5 にデバイスを"
                       "書いてください (PELKAM_NO_SYSTEM_PORTS=1 のため /dev/ttyS4 は使い"
                       "ません)")
            .toStdString());

    sio.SetDeviceFactory([](const std::string&) { return std::make_unique<CDeniedLine>(); });
    sio.Open(1, 9600, 'n', 8, 1, 1);
    ASSERT_FALSE(sio.IsOpen());
    const QString tip = CAboutDlg::PortToolTip(sio);
    EXPECT_TRUE(
        tip.startsWith(QStringLiteral("デバイス: /nonexistent/pelkam-com1\n開けませんでした: "
                                      "許可がありません")))
        << tip.toStdString();
    // The refused permission is recognised in the user's language too.
    EXPECT_TRUE(tip.contains(QStringLiteral("sudo usermod -aG dialout"))) << tip.toStdString();
}

// A process's name as the system shows it.
std::string ProcessName(long nPid) {
    std::ifstream in("/proc/" + std::to_string(nPid) + "/comm");
    std::string szName;
    std::getline(in, szName);
    return szName;
}

// What the device information dialog says beside the port once the probe has started.
QString PortProblemShown(CTcommSio& sio) {
    CAboutDlg dlg(&sio, false);
    dlg.GetProbe().Start();
    const QLabel* pProblem = AboutPortProblem(dlg);
    EXPECT_EQ(pProblem->isHidden(), pProblem->text().isEmpty());
    return pProblem->text();
}

// A port that does not open: the dialog says why next to the port field, in words, with what to
// do. Real paths of this machine's kind (a missing file, a pseudo-terminal that something holds),
// never a real serial device.
TEST_F(AboutDlgTest, PortThatDoesNotOpenIsExplainedNextToThePortField) {
    testing::CTempDir dir;
    testing::CScopedEnv lockDir("PELKAM_LOCK_DIR", dir.Path().c_str());
    std::string szSlave;
    const int nMaster = testing::OpenPtyMaster(&szSlave);
    ASSERT_GE(nMaster, 0);
    const std::string szLockFile = dir.Path() + "/LCK.." + szSlave.substr(5).replace(3, 1, "_");
    const std::string szMissing = dir.Path() + "/ttyUSB7";
    const std::string szDenied = dir.Path() + "/ttyUSB0";
    testing::WriteFileBytes(szDenied, "");
    const struct group* pGroup = ::getgrgid(::getegid());
    ASSERT_NE(pGroup, nullptr);
    const QString szGroup = QString::fromLocal8Bit(pGroup->gr_name);
    const long nOther = ::getppid();  // a live process that is not this one

    struct Case {
        const char* szName;
        std::string szDevice;
        std::function<int()> hold;  // makes the port busy; gives a descriptor to close after
        int nRefused;               // the errno of a device that refuses to open; 0: the real one
        QString szShown;
        bool bInSettings = false;  // the device from [Ports], not from PELKAM_COM1
    };
    const QString szBusyEnd = QStringLiteral(
        "。使っているプログラムを終了してから、「設定」の「OK」で開き直してください。");
    const QString szNoSuchDevice =
        QStringLiteral("デバイスがありません: %1 (%2)。")
            .arg(QString::fromStdString(szMissing), QString::fromLocal8Bit(std::strerror(ENOENT)));
    const Case cases[] = {
        {"no such device, chosen in the settings", szMissing, nullptr, 0,
         szNoSuchDevice +
             QStringLiteral("アダプターを差し込むか、「設定」でこのポートのデバイスを選んで"
                            "ください。"),
         true},
        // The settings window shows that device locked: the advice is the variable.
        {"no such device, named by the variable", szMissing, nullptr, 0,
         szNoSuchDevice +
             QStringLiteral("アダプターを差し込むか、このポートのデバイスを決めている環境変数 "
                            "PELKAM_COM1 を変えるか外してから、起動し直してください。")},
        {"busy by a lock file naming a process", szSlave,
         [&] {
             char szPid[16];
             std::snprintf(szPid, sizeof szPid, "%10ld\n", nOther);
             testing::WriteFileBytes(szLockFile, szPid);
             return -1;
         },
         0,
         QStringLiteral("使用中です: %1 (ロックファイル %2、プロセス %3 %4)")
                 .arg(QString::fromStdString(szSlave), QString::fromStdString(szLockFile))
                 .arg(nOther)
                 .arg(QString::fromStdString(ProcessName(nOther))) +
             szBusyEnd},
        {"busy by a process that holds the device", szSlave,
         [&] {
             const int fd = ::open(szSlave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
             EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
             return fd;
         },
         0,
         QStringLiteral("使用中です: %1 (プロセス %2 %3)")
                 .arg(QString::fromStdString(szSlave))
                 .arg(::getpid())
                 .arg(QString::fromStdString(ProcessName(::getpid()))) +
             szBusyEnd},
        {"busy with nothing known of the holder", szSlave,
         [&] {
             std::filesystem::create_directory(szLockFile);  // no lock a program made
             return -1;
         },
         0,
         QStringLiteral("使用中です: %1 (ロックファイル %2 の持ち主がわかりません)")
                 .arg(QString::fromStdString(szSlave), QString::fromStdString(szLockFile)) +
             szBusyEnd},
        // The device's own lock refused it, and no lock file or flock names a holder.
        {"busy with no holder found", szSlave, nullptr, EBUSY,
         QStringLiteral("使用中です: %1 (%2)")
                 .arg(QString::fromStdString(szSlave),
                      QString::fromLocal8Bit(std::strerror(EBUSY))) +
             szBusyEnd},
        {"permission denied", szDenied, nullptr, EACCES,
         QStringLiteral("許可がありません: %1 (%2)。グループ「%3」のメンバーが開けます。"
                        "次のコマンドでこのユーザーを加えてから、ログインし直してください:\n"
                        "sudo usermod -aG %3 $USER")
             .arg(QString::fromStdString(szDenied), QString::fromLocal8Bit(std::strerror(EACCES)),
                  szGroup)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        testing::CScopedEnv device("PELKAM_COM1", c.bInSettings ? nullptr : c.szDevice.c_str());
        const int fdHeld = c.hold ? c.hold() : -1;
        CTcommSio sio;
        if (c.bInSettings) sio.SetPortMap({{1, c.szDevice}});
        if (c.nRefused != 0) {
            sio.SetDeviceFactory([nRefused = c.nRefused](const std::string&) {
                return std::make_unique<CDeniedLine>(nRefused);
            });
        }
        sio.Open(1, 9600, 'n', 8, 1, 1);
        EXPECT_FALSE(sio.IsOpen());
        EXPECT_EQ(PortProblemShown(sio), c.szShown);
        sio.Close();
        if (fdHeld >= 0) ::close(fdHeld);
        std::error_code ec;
        std::filesystem::remove(szLockFile, ec);
    }
    // Once the port opens, nothing is said.
    testing::CScopedEnv device("PELKAM_COM1", szSlave.c_str());
    CTcommSio sio;
    sio.Open(1, 9600, 'n', 8, 1, 1);
    EXPECT_TRUE(sio.IsOpen());
    EXPECT_EQ(PortProblemShown(sio), QString());
    sio.Close();
    ::close(nMaster);
}

// The port opens but the probe gets no answer: while the driver reports CTS off, the device is
// not ready (the line waits for CTS), and the dialog says so; with CTS on it does not guess.
TEST_F(AboutDlgTest, UnansweredProbeWithCtsOffSaysTheDeviceIsNotReady) {
    for (const bool bCts : {false, true}) {
        SCOPED_TRACE(bCts ? "CTS on" : "CTS off");
        CSimulatedSerialLine line;
        sim::CDeviceModel model(sim::DeviceConfig::ForBehaviour(sim::Behaviour::kSilent));
        sim::CSimulatedDeviceAdapter device(line, model);
        line.SetDevice(&device);
        line.SetCts(bCts);
        CTcommSio sio;
        sio.SetDeviceFactory([&](const std::string&) { return line.NewHandle(); });
        sio.Open(1, 9600, 'n', 8, 1, 1);
        ASSERT_TRUE(sio.IsOpen());
        CAboutDlg dlg(&sio, false);
        dlg.GetProbe().Start();
        EXPECT_EQ(AboutPortProblem(dlg)->text(), QString());  // not before the probe ends
        for (int i = 0; i <= kProbeAnswerTicks + 1; ++i) dlg.GetProbe().Tick();
        EXPECT_EQ(AboutField(dlg, IDC_CONNECT)->text(), QStringLiteral("エラー"));
        EXPECT_EQ(AboutPortProblem(dlg)->text(),
                  bCts
                      ? QString()
                      : QStringLiteral("デバイスから準備完了の信号 (CTS) が来ません。ケーブルの"
                                       "接続と、デバイスの電源が入っているかを確かめてください。"));
        sio.Close();
    }
}

// Bytes that are no cp932 are shown as the list shows them: each as its private-use character,
// never as an empty field.
TEST_F(AboutDlgTest, AnswersThatAreNoCp932AreShownByteForByte) {
    struct Case {
        const char* szName;
        std::string szBytes;
        QString szShown;
    };
    const Case cases[] = {
        {"bytes no cp932 knows", "PK\x80\xA0\xFD\xFE\xFF",
         QStringLiteral("PK\uF780\uF7A0\uF7FD\uF7FE\uF7FF")},
        {"nothing but such bytes", "\xFF\x80", QStringLiteral("\uF7FF\uF780")},
        {"a lead byte at the end", "ROM \x82", QStringLiteral("ROM \uF782")},
        {"a pair cp932 has not assigned", "\x85\x40 1.0", QStringLiteral("\uF785\uF740 1.0")},
        {"a valid name around a bad byte", "\x83\x79\x83\x8B\xFF\x83\x4A\x83\x80",
         QStringLiteral("ペル\uF7FFカム")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        sim::DeviceConfig config;
        config.szProduct = c.szBytes;
        config.szRomVersion = c.szBytes;
        m_model = sim::CDeviceModel(config);
        CTcommSio sio;
        PlugInto(sio, 1);
        sio.Open(1, 9600, 'n', 8, 1, 1);
        ASSERT_TRUE(sio.IsOpen());
        CAboutDlg dlg(&sio, false);
        QTimer::singleShot(0, &dlg, [&] {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000 && dlg.GetProbe().IsRunning()) QTest::qWait(20);
            dlg.accept();
        });
        dlg.DoModal();
        EXPECT_EQ(AboutField(dlg, IDC_CONNECT)->text(), QStringLiteral("OK"));
        EXPECT_EQ(AboutField(dlg, IDC_PRODUCT)->text(), c.szShown);
        EXPECT_EQ(AboutField(dlg, IDC_ROMVERSION)->text(), c.szShown);
        // The list shows such a cell with the same characters.
        EXPECT_EQ(QString::fromStdString(Cp932ToUtf8(c.szBytes)), c.szShown);
        sio.Close();
    }
}

TEST_F(AboutDlgTest, EndOfTheProgramLetsTheLastBytesLeaveBeforeThePortCloses) {
    CAboutWatcher splash(-1);
    CMainDlg dlg(nullptr, MainFiles{Dir()});
    PlugInto(dlg.GetPort(), 1);
    Start(dlg);
    ASSERT_TRUE(dlg.GetPort().IsOpen());
    m_line.ClearLog();
    dlg.GetPort().PutChar(0x01);  // as the end of a transfer leaves it
    dlg.reject();
    // Close's purge throws away what is still queued: the wait for the bytes comes first.
    std::vector<std::string> calls;
    for (const SimulatedCall& c : m_line.Log()) {
        if (c.szName == "Write" || c.szName == "WaitUntilSent" || c.szName == "Purge" ||
            c.szName == "Close")
            calls.push_back(c.szName);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"Write", "WaitUntilSent", "Purge", "Close"}));
}

}  // namespace
}  // namespace pelkam
