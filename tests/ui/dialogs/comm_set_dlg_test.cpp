// The port settings dialog: its two lists, their items and the selection rules; the device of each
// port, chosen from the devices of a fake /dev and /sys or typed.
#include "ui/dialogs/comm_set_dlg.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <functional>
#include <memory>
#include <vector>

#include "res/resource.h"
#include "tests/support/fake_device_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/ui/ui_fixture.h"

namespace pelkam {
namespace {

QStringList Items(const QComboBox* p) {
    QStringList items;
    for (int i = 0; i < p->count(); ++i) items << p->itemText(i);
    return items;
}

// Runs the dialog; once it is shown, act() does what the user would, then a button is clicked.
int RunWith(CCommSetDlg& dlg, const std::function<void()>& act, int nButton) {
    // Queued before DoModal blocks, so it fires inside the dialog's own event loop. The captures
    // by reference stay valid because RunWith does not return until DoModal does.
    QTimer::singleShot(0, &dlg, [&] {
        // An ASSERT that fails inside act returns from act alone; the click below still follows,
        // and without that click DoModal would keep waiting.
        act();
        QTest::mouseClick(dlg.GetBuiltDialog().Get<QPushButton>(nButton), Qt::LeftButton);
    });
    return dlg.DoModal();
}

// Neither DoModal nor DoDataExchange is called here: the items and the title have to be there as
// soon as the dialog object is used.
TEST(CommSetDlgTest, ListsHoldTheirItemsInOrder) {
    CCommSetDlg dlg;
    EXPECT_EQ(Items(dlg.GetPortCombo()), (QStringList{"COM1", "COM2", "COM3", "COM4"}));
    EXPECT_EQ(Items(dlg.GetSpeedCombo()), (QStringList{"19200", "28800", "38400"}));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("設定"));
}

// Ports and speeds are zero-based list indexes, so 0 is COM1 and 19200. The two shown values serve
// twice: as the index expected while the dialog is open and as the member expected after OK. -1
// means nothing selected.
struct SelectionCase {
    int nPortIn, nSpeedIn;  // members before the dialog opens
    int nPortShown;         // selected index while it is open
    int nSpeedShown;
};

class CommSetSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(CommSetSelectionTest, OkWithoutChangesGivesBackWhatWasSelected) {
    const SelectionCase c = GetParam();
    CCommSetDlg dlg;
    dlg.m_nPort = c.nPortIn;
    dlg.m_nSpeed = c.nSpeedIn;
    // -9 is neither a list index nor the -1 a combo box reports for no selection, so a callback
    // that never ran cannot pass for a case that expects nothing selected.
    int nPortShown = -9, nSpeedShown = -9;
    const int nResult = RunWith(
        dlg,
        [&] {
            nPortShown = dlg.GetPortCombo()->currentIndex();
            nSpeedShown = dlg.GetSpeedCombo()->currentIndex();
        },
        IDOK);
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(nPortShown, c.nPortShown);
    EXPECT_EQ(nSpeedShown, c.nSpeedShown);
    // The comparison is with the shown index, not with the one passed in: an index outside the
    // list is not preserved by OK. With {4, 2, -1, 2} the port goes in as 4 and comes back as -1.
    EXPECT_EQ(dlg.m_nPort, c.nPortShown);
    EXPECT_EQ(dlg.m_nSpeed, c.nSpeedShown);
}

// Valid indexes are 0 to 3 for the port and 0 to 2 for the speed. The cases step just outside each
// end: 4 and -1 for the port, 3 and -1 for the speed, each beside a valid partner that must come
// through unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, CommSetSelectionTest,
                         ::testing::Values(SelectionCase{1, 1, 1, 1},  // COM2 and 28800
                                           SelectionCase{0, 2, 0, 2},  // the defaults
                                           SelectionCase{4, 2, -1,
                                                         2},  // port number 5: nothing selected
                                           SelectionCase{-1, 2, -1, 2},  // port number 0
                                           SelectionCase{2, 3, 2, -1},   // speed beyond the list
                                           SelectionCase{3, -1, 3, -1}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so a minus sign cannot appear: {-1, 2} becomes
                             // PortNoneSpeed2. Names must also be unique, so two cases that differ
                             // only in which negative number they use would collide.
                             auto name = [](int n) { return n < 0 ? "None" : std::to_string(n); };
                             return "Port" + name(info.param.nPortIn) + "Speed" +
                                    name(info.param.nSpeedIn);
                         });

TEST(CommSetDlgTest, OkTakesTheUsersChoice) {
    CCommSetDlg dlg;
    dlg.m_nPort = 0;
    dlg.m_nSpeed = 2;
    RunWith(
        dlg,
        [&] {
            // Both choices differ from the values passed in (0 and 2), so a dialog that left its
            // members alone would fail.
            dlg.GetPortCombo()->setCurrentIndex(3);
            dlg.GetSpeedCombo()->setCurrentIndex(0);
        },
        IDOK);
    EXPECT_EQ(dlg.m_nPort, 3);
    EXPECT_EQ(dlg.m_nSpeed, 0);
}

TEST(CommSetDlgTest, CancelAfterChangesPassesNothingBack) {
    CCommSetDlg dlg;
    dlg.m_nPort = 1;
    dlg.m_nSpeed = 1;
    const int nResult = RunWith(
        dlg,
        [&] {
            dlg.GetPortCombo()->setCurrentIndex(3);
            dlg.GetSpeedCombo()->setCurrentIndex(2);
        },
        IDCANCEL);
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(dlg.m_nPort, 1);
    EXPECT_EQ(dlg.m_nSpeed, 1);
}

// The dialog over the fake devices, with no PELKAM_COM<n> of the test program's in the way.
class CommSetDeviceTest : public ::testing::Test {
  public:
    // The fixture has already constructed m_dlg when this runs. The tree and the environment must
    // be ready before a test fills the dialog through DoDataExchange or DoModal, since the device
    // texts depend on both.
    void SetUp() override {
        testing::BuildDesktopDevices(m_tree);
        for (const char* szName : {"PELKAM_COM1", "PELKAM_COM2", "PELKAM_COM3", "PELKAM_COM4"})
            m_unset.push_back(std::make_unique<testing::CScopedEnv>(szName, nullptr));
        m_dlg.SetDeviceTreeRoot(m_tree.Root());
    }
    QComboBox* Device() { return m_dlg.GetDeviceCombo(); }
    QString Info() { return m_dlg.GetDeviceInfo()->text(); }
    // Types into the device box as a keyboard does.
    void TypeDevice(const char* szKeys) {
        // Selecting everything first makes the keys replace what the box holds, such as the saved
        // /dev/ttyS1 in the CancelGivesNothingBack case, instead of adding to it.
        Device()->lineEdit()->selectAll();
        QTest::keyClicks(Device()->lineEdit(), QString::fromUtf8(szKeys));
    }

    // These members are public because the act callbacks of DeviceChoiceCase reach them from
    // outside the class. Members are destroyed in reverse order, so the dialog goes first, while
    // the tree and the scoped variables still exist.
    testing::CFakeTree m_tree;
    std::vector<std::unique_ptr<testing::CScopedEnv>> m_unset;
    CCommSetDlg m_dlg;
};

TEST_F(CommSetDeviceTest, OffersTheSystemsDevicesInOrderWithWhatTheyAreOpeningNone) {
    // Has to be in place before DoDataExchange, or files opened while the list is being built
    // would go unnoticed.
    testing::COpenWatch watch({m_tree.Root() + "/dev", m_tree.Root() + "/dev/serial/by-id"});
    // An empty list of opened files proves something only if the watch is really running, hence
    // the ASSERT.
    ASSERT_TRUE(watch.Ready());
    m_dlg.m_nPort = 0;
    m_dlg.DoDataExchange(false);
    QStringList paths, shown;
    for (int i = 0; i < Device()->count(); ++i) {
        // Each item carries two texts: the bare path under EditRole, which is what lands in the
        // box, and the path, two blanks and a description under DisplayRole. The paths are those
        // of a real system, without the root of the fake tree.
        paths << Device()->itemData(i, Qt::EditRole).toString();
        shown << Device()->itemData(i, Qt::DisplayRole).toString();
    }
    // by-id names first, then ttyUSB, ttyACM, and the ttyS with a UART; the adapter that has a
    // by-id name is not listed again under its node.
    EXPECT_EQ(paths, (QStringList{testing::kDesktopFtdiById, "/dev/ttyUSB1", "/dev/ttyACM0",
                                  "/dev/ttyS0", "/dev/ttyS1"}));
    EXPECT_EQ(
        shown,
        (QStringList{QString(testing::kDesktopFtdiById) +
                         "  FTDI FT232R USB UART（0403:6001）, /dev/ttyUSB0",
                     "/dev/ttyUSB1  Prolific Technology Inc. USB-Serial Controller（067b:2303）",
                     "/dev/ttyACM0  Raspberry Pi Pico（2e8a:000a）",
                     QStringLiteral("/dev/ttyS0  16550A UART, I/O 0x3F8, IRQ 4（コンソール）"),
                     "/dev/ttyS1  16550A UART, I/O 0x2F8, IRQ 3"}));
    // An item chosen puts its path alone into the box.
    Device()->setCurrentIndex(0);
    EXPECT_EQ(Device()->currentText(), QString(testing::kDesktopFtdiById));
    EXPECT_EQ(Info(), QStringLiteral("FTDI FT232R USB UART（0403:6001）, /dev/ttyUSB0"));
    Device()->setCurrentIndex(3);
    EXPECT_EQ(Info(), QStringLiteral("16550A UART, I/O 0x3F8, IRQ 4（コンソール）"));
    // Taken last, so it covers filling the list as well as choosing two devices and describing
    // them.
    EXPECT_EQ(watch.TakeOpenedFiles(), std::vector<std::string>{});
}

TEST_F(CommSetDeviceTest, AnEmptyChoiceShowsTheDefaultDevice) {
    // Index 1 is port number 2, whose default is /dev/ttyS1: the ttyS number equals the index, one
    // less than the port number.
    m_dlg.m_nPort = 1;
    {
        // Cleared for this block only. The checks after the block expect the variable to be set,
        // so this scope has to end before the second dialog is filled.
        testing::CScopedEnv systemPorts("PELKAM_NO_SYSTEM_PORTS", nullptr);
        m_dlg.DoDataExchange(false);
        EXPECT_TRUE(Device()->isEnabled());
        EXPECT_EQ(Device()->currentText(), QString());
        EXPECT_EQ(Device()->lineEdit()->placeholderText(), QStringLiteral("既定: /dev/ttyS1"));
        EXPECT_EQ(Info(), QStringLiteral("既定の /dev/ttyS1: 16550A UART, I/O 0x2F8, IRQ 3"));
        m_dlg.GetPortCombo()->setCurrentIndex(2);  // COM3: ttyS2 has no UART
        // Changing the port alone refreshes the line; no second DoDataExchange is needed.
        EXPECT_EQ(Info(), QStringLiteral("既定の /dev/ttyS2: UART のないポートです"));
    }
    // Where the system's ports are switched off, a port without a device has none, and the
    // system's devices are not offered.
    CCommSetDlg dlg;
    dlg.m_nPort = 0;
    dlg.DoDataExchange(false);
    EXPECT_EQ(dlg.GetDeviceCombo()->count(), 0);
    EXPECT_EQ(dlg.GetDeviceCombo()->lineEdit()->placeholderText(), QStringLiteral("なし"));
    EXPECT_EQ(
        dlg.GetDeviceInfo()->text(),
        QStringLiteral("PELKAM_NO_SYSTEM_PORTS が設定されているので、既定のデバイスはありません"));
}

// nPortIn and nPortOut are zero-based indexes, while the map keys are port numbers counted from 1.
// In ListedDevice, a choice made at index 0 is stored under key 1.
struct DeviceChoiceCase {
    const char* szName;
    int nPortIn;
    std::map<int, std::string> portsIn;
    // Runs while the dialog is open, before nButton is clicked.
    std::function<void(CommSetDeviceTest&)> act;
    // Also the result expected from DoModal.
    int nButton;
    int nPortOut;
    std::map<int, std::string> portsOut;
    const char* szInfo;  // the line under the box at the end
};

// The parameter interface is added here rather than in the base, so the plain TEST_F tests can
// share the same fixture without a parameter.
class CommSetDeviceChoice : public CommSetDeviceTest,
                            public ::testing::WithParamInterface<DeviceChoiceCase> {};

TEST_P(CommSetDeviceChoice, GivesTheDeviceOfEachPortBack) {
    const DeviceChoiceCase& c = GetParam();
    m_dlg.m_nPort = c.nPortIn;
    m_dlg.m_nSpeed = 2;
    m_dlg.m_ports = c.portsIn;
    QString szInfo;
    EXPECT_EQ(RunWith(
                  m_dlg,
                  [&] {
                      c.act(*this);
                      // Read before the click, so it describes the edited state. That is why the
                      // cancel case expects the Prolific text although its map still holds
                      // /dev/ttyS1.
                      szInfo = Info();
                  },
                  c.nButton),
              c.nButton);
    EXPECT_EQ(m_dlg.m_nPort, c.nPortOut);
    EXPECT_EQ(m_dlg.m_ports, c.portsOut);
    EXPECT_EQ(szInfo, QString::fromUtf8(c.szInfo));
}

// No case clears PELKAM_NO_SYSTEM_PORTS, and EmptiedChoiceGoes relies on it being set: the default
// is gone then, yet the fake tree's devices are still offered, so index 2 is /dev/ttyACM0. A typed
// path is kept even if no such device exists, and surrounding blanks are dropped. An emptied box
// removes the port's entry instead of storing an empty string. With port index 5 nothing is
// selected, the box is disabled and the entry under key 6 passes through untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommSetDeviceChoice,
    ::testing::Values(
        DeviceChoiceCase{"ListedDevice",
                         0,
                         {{2, "/dev/ttyUSB1"}},
                         [](CommSetDeviceTest& t) { t.Device()->setCurrentIndex(2); },
                         IDOK,
                         0,
                         {{1, "/dev/ttyACM0"}, {2, "/dev/ttyUSB1"}},
                         "Raspberry Pi Pico（2e8a:000a）"},
        DeviceChoiceCase{"TypedPath",
                         1,
                         {},
                         [](CommSetDeviceTest& t) { t.TypeDevice("/dev/pts/7"); },
                         IDOK,
                         1,
                         {{2, "/dev/pts/7"}},
                         "デバイスが見つかりません"},
        DeviceChoiceCase{"TypedPathWithBlanks",
                         0,
                         {},
                         [](CommSetDeviceTest& t) { t.TypeDevice(" /dev/ttyUSB1 "); },
                         IDOK,
                         0,
                         {{1, "/dev/ttyUSB1"}},
                         "Prolific Technology Inc. USB-Serial Controller（067b:2303）"},
        DeviceChoiceCase{"EmptiedChoiceGoes",
                         2,
                         {{3, "/dev/ttyUSB1"}, {4, "/dev/ttyS1"}},
                         [](CommSetDeviceTest& t) {
                             // Shows that the box was filled from key 3, the entry of port index
                             // 2, so that clearing it is a real change.
                             EXPECT_EQ(t.Device()->currentText(), QString("/dev/ttyUSB1"));
                             t.Device()->lineEdit()->clear();
                         },
                         IDOK,
                         2,
                         {{4, "/dev/ttyS1"}},
                         "PELKAM_NO_SYSTEM_PORTS が設定されているので、既定のデバイスはありません"},
        DeviceChoiceCase{"EachPortKeepsItsChoice",
                         0,
                         {},
                         [](CommSetDeviceTest& t) {
                             // Index 1 is /dev/ttyUSB1, chosen for COM1. Moving to COM4 and back
                             // must bring it up again, so choices are held per port before OK is
                             // pressed. The last switch leaves COM4 selected, which gives nPortOut
                             // 3 and the info line of the typed path.
                             t.Device()->setCurrentIndex(1);
                             t.m_dlg.GetPortCombo()->setCurrentIndex(3);
                             t.TypeDevice("/tmp/pelkam-link");
                             t.m_dlg.GetPortCombo()->setCurrentIndex(0);
                             EXPECT_EQ(t.Device()->currentText(), QString("/dev/ttyUSB1"));
                             t.m_dlg.GetPortCombo()->setCurrentIndex(3);
                         },
                         IDOK,
                         3,
                         {{1, "/dev/ttyUSB1"}, {4, "/tmp/pelkam-link"}},
                         "デバイスが見つかりません"},
        DeviceChoiceCase{"CancelGivesNothingBack",
                         0,
                         {{1, "/dev/ttyS1"}},
                         [](CommSetDeviceTest& t) { t.TypeDevice("/dev/ttyUSB1"); },
                         IDCANCEL,
                         0,
                         {{1, "/dev/ttyS1"}},
                         "Prolific Technology Inc. USB-Serial Controller（067b:2303）"},
        DeviceChoiceCase{"NoPortSelectedNoDevice",
                         5,
                         {{6, "/dev/ttyS1"}},
                         [](CommSetDeviceTest& t) { EXPECT_FALSE(t.Device()->isEnabled()); },
                         IDOK,
                         -1,
                         {{6, "/dev/ttyS1"}},
                         ""}),
    [](const auto& info) { return std::string(info.param.szName); });

// PELKAM_COM<n> wins over the settings file: the dialog shows it as such and does not edit it.
TEST_F(CommSetDeviceTest, PortNamedByTheEnvironmentIsShownAndNotEditable) {
    // Set after the fixture has built m_dlg, so the dialog must look the variable up when it is
    // filled, not when it is constructed.
    testing::CScopedEnv variable("PELKAM_COM2", "/dev/ttyUSB1");
    m_dlg.m_nPort = 1;
    // A different device is saved for the same port, so the checks can tell which of the two wins.
    m_dlg.m_ports = {{2, "/dev/ttyS1"}};
    RunWith(
        m_dlg,
        [&] {
            EXPECT_FALSE(Device()->isEnabled());
            EXPECT_EQ(Device()->currentText(), QStringLiteral("/dev/ttyUSB1"));
            EXPECT_EQ(Info(), QStringLiteral("環境変数 PELKAM_COM2 で指定\n"
                                             "Prolific Technology Inc. USB-Serial Controller"
                                             "（067b:2303）"));
            // A box that accepted these keys would no longer hold exactly /dev/ttyUSB1.
            QTest::keyClicks(Device()->lineEdit(), "/dev/ttyACM0");
            EXPECT_EQ(Device()->currentText(), QStringLiteral("/dev/ttyUSB1"));
            // The other ports stay the user's to choose.
            m_dlg.GetPortCombo()->setCurrentIndex(0);
            EXPECT_TRUE(Device()->isEnabled());
            EXPECT_EQ(Device()->currentText(), QString());
            // Returning must lock the box again after a port that could be edited; it also makes
            // index 1 the selection that OK gives back.
            m_dlg.GetPortCombo()->setCurrentIndex(1);
            EXPECT_FALSE(Device()->isEnabled());
        },
        IDOK);
    EXPECT_EQ(m_dlg.m_nPort, 1);
    // The device from the environment is only displayed: OK leaves the saved /dev/ttyS1 in the
    // map, neither replaced nor removed.
    EXPECT_EQ(m_dlg.m_ports, (std::map<int, std::string>{{2, "/dev/ttyS1"}}));
}

}  // namespace
}  // namespace pelkam
