// The serial device listing and path description on fake /dev and /sys trees laid out as the
// kernel and udev lay them out.
#include "serial/serial_ports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fake_device_tree.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

using testing::CFakeTree;
using testing::COpenWatch;
using testing::kArduino;
using testing::kCh340;
using testing::kCp2102;
using testing::kFtdi;
using testing::kPico;
using testing::kProlific;

// These paths are written as seen inside the fake tree, without its root. The builders make the
// links from them and the expected lines and calls reuse them, so a changed name stays in step on
// both sides.
const char kFtdiById[] = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
const char kArduinoById[] = "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_7523-if00";

// There is no default label, so a compiler with switch warnings on can point out a kind added
// later; at run time such a kind would show as "?" in the listing.
const char* KindName(SerialPortKind kind) {
    switch (kind) {
        case SerialPortKind::kById:
            return "by-id";
        case SerialPortKind::kUsb:
            return "usb";
        case SerialPortKind::kAcm:
            return "acm";
        case SerialPortKind::kUart:
            return "uart";
        case SerialPortKind::kOther:
            return "other";
    }
    return "?";
}

// One line per port, so a failure shows the whole listing; a USB device's ids follow its name.
std::vector<std::string> Lines(const std::vector<SerialPortInfo>& ports) {
    std::vector<std::string> lines;
    for (const auto& port : ports) {
        // The space after "]" is written even when the description is empty, so expected lines
        // such as "/dev/ttyS2 -> /dev/ttyS2 [uart] " must keep their trailing space.
        std::string szLine = port.szPath + " -> " + port.szNode + " [" + KindName(port.kind) +
                             "] " + port.szDescription;
        if (!port.szVendorId.empty())
            szLine += " (" + port.szVendorId + ":" + port.szProductId + ")";
        lines.push_back(szLine);
    }
    return lines;
}

// Several tests share this tree and rely on its six listed ports and their positions, so a device
// added here changes the expected listing, the indexes and the counts further down.
void BuildDesktop(CFakeTree& tree) {
    tree.UsbSerial("ttyUSB0", "1-2", kFtdi);
    tree.UsbSerial("ttyUSB2", "1-4", kProlific);
    tree.UsbSerial("ttyUSB10", "1-5.3", kCp2102);
    tree.UsbAcm("ttyACM0", "1-3", kArduino);
    tree.UsbAcm("ttyACM1", "1-6", kPico);
    // A relative target counts from the link's own folder: two levels up from /dev/serial/by-id is
    // /dev. The two linked nodes are expected once each, under their by-id path and not again as
    // plain nodes.
    tree.Link(kFtdiById, "../../ttyUSB0");
    tree.Link(kArduinoById, "../../ttyACM0");
    tree.Uart("ttyS0", "/sys/devices/pnp0/00:00/00:00:0/00:00:0.0", 4, "0x3F8", "4", true);
    for (int n = 1; n < 4; ++n) tree.PhantomUart(n);
    tree.Node("ttyUSB");  // names the kernel does not give a serial node
    tree.Node("ttyS0.bak");
    tree.Node("tty1");
}

// With no by-id links at all, each adapter has to be found by its node.
void BuildWithoutDevSerial(CFakeTree& tree) {
    tree.UsbSerial("ttyUSB0", "1-2", kFtdi);
    tree.UsbAcm("ttyACM0", "1-3", kArduino);
}

void BuildDanglingById(CFakeTree& tree) {
    tree.UsbSerial("ttyUSB0", "1-2", kFtdi);
    tree.Link(kFtdiById, "../../ttyUSB0");
    // No ttyUSB7 node is made, so this link leads nowhere and its name must not appear in the
    // listing.
    tree.Link("/dev/serial/by-id/usb-Gone_Adapter-if00-port0", "../../ttyUSB7");
}

// Of these six nodes three are expected: ttyS0 and ttyS12 through their type, and ttyS4, which has
// no type, through its driver's name. The phantom ttyS1, the bare ttyS2 and the undecidable ttyS3
// must drop out.
void BuildUarts(CFakeTree& tree) {
    tree.Uart("ttyS0", "/sys/devices/pnp0/00:00/00:00:0/00:00:0.0", 4, "0x3F8", "4");
    tree.PhantomUart(1);
    tree.Node("ttyS2");  // a node with nothing in sysfs
    // Without a type attribute: an 8250 port cannot be told from a phantom, another driver's can.
    tree.Tty("ttyS3", "/sys/devices/platform/serial8250/serial8250:0/serial8250:0.3");
    std::string szSoc = "/sys/devices/platform/soc/fe201000.serial";
    tree.Tty("ttyS4", szSoc);
    tree.Driver(szSoc, "amba", "uart-pl011");
    std::string szMmio = "/sys/devices/platform/soc/fe215040.serial";
    tree.Uart("ttyS12", szMmio, 14);
    tree.Attr(szMmio + "/tty/ttyS12/iomem_base", "0xFE215040");
}

// The nodes are made in falling order, so neither creation order nor plain text order gives the
// expected result: as text, ttyUSB10 sorts before ttyUSB2. The by-id names 9 and 10 ask the same
// of the links. Except for ttyUSB3 nothing here has device details, hence the empty descriptions.
void BuildNaturalOrder(CFakeTree& tree) {
    for (const char* szName : {"ttyUSB10", "ttyUSB2", "ttyUSB1", "ttyUSB0"}) tree.Node(szName);
    tree.UsbSerial("ttyUSB3", "1-7", kCh340);
    tree.Node("ttyACM9");
    tree.Node("ttyACM10");
    tree.Link("/dev/serial/by-id/usb-Maker_Dev_10-if00", "../../ttyACM10");
    tree.Link("/dev/serial/by-id/usb-Maker_Dev_9-if00", "../../ttyACM9");
}

void BuildAbsoluteLink(CFakeTree& tree) {
    tree.UsbSerial("ttyUSB0", "1-2", kFtdi);
    // The target has no tree root in front of it. It must be resolved below the root all the same;
    // followed as it stands, it would reach the /dev of the machine running the test.
    tree.RawLink(kFtdiById, "/dev/ttyUSB0");
}

// The test calls the builder of each case without a check, so the empty tree needs a function too,
// not a null pointer.
void BuildNothing(CFakeTree&) {}

struct ListingCase {
    const char* szName;
    void (*build)(CFakeTree&);
    std::vector<std::string> expected;
};

// Expected lines hold paths without the tree's root, in listing order: by-id links, then USB, ACM
// and UART nodes.
const ListingCase kListingCases[] = {
    {"ByIdThenUsbThenAcmThenUarts",
     BuildDesktop,
     {std::string(kArduinoById) + " -> /dev/ttyACM0 [by-id] Arduino (www.arduino.cc) (2341:0043)",
      std::string(kFtdiById) + " -> /dev/ttyUSB0 [by-id] FTDI FT232R USB UART (0403:6001)",
      "/dev/ttyUSB2 -> /dev/ttyUSB2 [usb] Prolific Technology Inc. USB-Serial Controller "
      "(067b:2303)",
      "/dev/ttyUSB10 -> /dev/ttyUSB10 [usb] Silicon Labs CP2102 USB to UART Bridge Controller "
      "(10c4:ea60)",
      "/dev/ttyACM1 -> /dev/ttyACM1 [acm] Raspberry Pi Pico (2e8a:000a)",
      "/dev/ttyS0 -> /dev/ttyS0 [uart] 16550A UART, I/O 0x3F8, IRQ 4"}},
    {"NoDevSerialListsTheNodes",
     BuildWithoutDevSerial,
     {"/dev/ttyUSB0 -> /dev/ttyUSB0 [usb] FTDI FT232R USB UART (0403:6001)",
      "/dev/ttyACM0 -> /dev/ttyACM0 [acm] Arduino (www.arduino.cc) (2341:0043)"}},
    {"DanglingByIdLinkLeftOut",
     BuildDanglingById,
     {std::string(kFtdiById) + " -> /dev/ttyUSB0 [by-id] FTDI FT232R USB UART (0403:6001)"}},
    {"OnlyUartsWithHardware",
     BuildUarts,
     {"/dev/ttyS0 -> /dev/ttyS0 [uart] 16550A UART, I/O 0x3F8, IRQ 4",
      "/dev/ttyS4 -> /dev/ttyS4 [uart] uart-pl011",
      "/dev/ttyS12 -> /dev/ttyS12 [uart] NS16550A UART, MMIO 0xFE215040"}},
    {"NumbersSortAsNumbers",
     BuildNaturalOrder,
     {"/dev/serial/by-id/usb-Maker_Dev_9-if00 -> /dev/ttyACM9 [by-id] ",
      "/dev/serial/by-id/usb-Maker_Dev_10-if00 -> /dev/ttyACM10 [by-id] ",
      "/dev/ttyUSB0 -> /dev/ttyUSB0 [usb] ", "/dev/ttyUSB1 -> /dev/ttyUSB1 [usb] ",
      "/dev/ttyUSB2 -> /dev/ttyUSB2 [usb] ", "/dev/ttyUSB3 -> /dev/ttyUSB3 [usb] ch341 (1a86:7523)",
      "/dev/ttyUSB10 -> /dev/ttyUSB10 [usb] "}},
    {"AbsoluteLinkStaysInTheTree",
     BuildAbsoluteLink,
     {std::string(kFtdiById) + " -> /dev/ttyUSB0 [by-id] FTDI FT232R USB UART (0403:6001)"}},
    {"EmptyTree", BuildNothing, {}},
};

// GoogleTest finds this overload by argument lookup and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const ListingCase& c, std::ostream* pOut) { *pOut << c.szName; }

class SerialPortListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(SerialPortListingTest, ListsInOrder) {
    CFakeTree tree;
    // Checked before building, because with an empty root a path such as Root() + "/dev" would
    // name the system's own folder.
    ASSERT_FALSE(tree.Root().empty());
    GetParam().build(tree);
    EXPECT_EQ(Lines(ListSerialPorts(tree.Root())), GetParam().expected);
}

// The case name becomes part of the test name, so each szName must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Trees, SerialPortListingTest, ::testing::ValuesIn(kListingCases),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(SerialPortsTest, EntriesCarryTheirSysfsDetails) {
    CFakeTree tree;
    BuildDesktop(tree);
    std::vector<SerialPortInfo> ports = ListSerialPorts(tree.Root());
    // Stops the test before the fixed indexes below could run past the end. The order is two by-id
    // links (0 and 1), two USB nodes (2 and 3), the Pico (4) and ttyS0 (5).
    ASSERT_EQ(ports.size(), 6u);
    const SerialPortInfo& ftdi = ports[1];
    EXPECT_EQ(ftdi.szById, kFtdiById);
    EXPECT_EQ(ftdi.szManufacturer, "FTDI");
    EXPECT_EQ(ftdi.szProduct, "FT232R USB UART");
    EXPECT_EQ(ftdi.szVendorId, "0403");
    EXPECT_EQ(ftdi.szProductId, "6001");
    EXPECT_EQ(ftdi.szDriver, "ftdi_sio");
    EXPECT_TRUE(ftdi.bHardware);
    EXPECT_FALSE(ftdi.bConsole);
    EXPECT_EQ(ports[4].szDriver, "cdc_acm");
    const SerialPortInfo& uart = ports[5];
    EXPECT_EQ(uart.szUartType, "16550A");
    EXPECT_TRUE(uart.bConsole);
    EXPECT_TRUE(uart.szById.empty());
}

struct DescribeCase {
    const char* szPath;
    bool bExists;
    std::string szLine;  // as Lines() writes it
    const char* szById;
    bool bHardware;
};

TEST(SerialPortsTest, DescribesTypedPaths) {
    CFakeTree tree;
    BuildDesktop(tree);
    tree.Link("/dev/serial/by-id/usb-Gone_Adapter-if00-port0", "../../ttyUSB7");
    // The two links point at each other, so no node can be reached: the expected line has nothing
    // between "->" and the kind.
    tree.RawLink("/dev/loop1", "loop2");
    tree.RawLink("/dev/loop2", "loop1");
    // Existence and hardware are separate answers: the phantom ttyS2 exists but has no hardware. A
    // node typed directly still reports its by-id link, and a dangling link still names the node
    // it points to, /dev/ttyUSB7.
    const DescribeCase cases[] = {
        {kFtdiById, true,
         std::string(kFtdiById) + " -> /dev/ttyUSB0 [by-id] FTDI FT232R USB UART (0403:6001)",
         kFtdiById, true},
        {"/dev/ttyUSB0", true,
         "/dev/ttyUSB0 -> /dev/ttyUSB0 [usb] FTDI FT232R USB UART (0403:6001)", kFtdiById, true},
        {"/dev/ttyS0", true, "/dev/ttyS0 -> /dev/ttyS0 [uart] 16550A UART, I/O 0x3F8, IRQ 4", "",
         true},
        {"/dev/ttyS2", true, "/dev/ttyS2 -> /dev/ttyS2 [uart] ", "", false},
        {"/dev/ttyUSB9", false, "/dev/ttyUSB9 -> /dev/ttyUSB9 [usb] ", "", false},
        {"/dev/serial/by-id/usb-Gone_Adapter-if00-port0", false,
         "/dev/serial/by-id/usb-Gone_Adapter-if00-port0 -> /dev/ttyUSB7 [by-id] ",
         "/dev/serial/by-id/usb-Gone_Adapter-if00-port0", false},
        {"/dev/loop1", false, "/dev/loop1 ->  [other] ", "", false},
        {"/tmp/pelkam-com1", false, "/tmp/pelkam-com1 -> /tmp/pelkam-com1 [other] ", "", false},
    };
    for (const auto& c : cases) {
        SerialPathInfo info = DescribeSerialPath(c.szPath, tree.Root());
        EXPECT_EQ(info.bExists, c.bExists) << c.szPath;
        EXPECT_FALSE(info.bCharDevice) << c.szPath;  // the fake nodes are plain files
        EXPECT_EQ(Lines({info.port}), std::vector<std::string>{c.szLine});
        EXPECT_EQ(info.port.szById, c.szById) << c.szPath;
        EXPECT_EQ(info.port.bHardware, c.bHardware) << c.szPath;
    }
}

TEST(SerialPortsTest, TellsACharacterDevice) {
    // /dev/null is looked at, never opened, like any node.
    SerialPathInfo info = DescribeSerialPath("/dev/null");
    EXPECT_TRUE(info.bExists);
    EXPECT_TRUE(info.bCharDevice);
    EXPECT_EQ(info.port.kind, SerialPortKind::kOther);
    // An empty path is answered as one that does not exist.
    EXPECT_FALSE(DescribeSerialPath("").bExists);
}

TEST(SerialPortsTest, OpensNoDeviceNode) {
    CFakeTree tree;
    BuildDesktop(tree);
    // The watch starts after the tree is built, so the files the builder writes are not counted as
    // opens.
    COpenWatch watch({tree.Root() + "/dev", tree.Root() + "/dev/serial/by-id"});
    ASSERT_TRUE(watch.Ready());
    EXPECT_EQ(ListSerialPorts(tree.Root()).size(), 6u);
    EXPECT_TRUE(DescribeSerialPath(kFtdiById, tree.Root()).bExists);
    EXPECT_TRUE(DescribeSerialPath("/dev/ttyS0", tree.Root()).bExists);
    EXPECT_EQ(watch.TakeOpenedFiles(), std::vector<std::string>{});
    // The watch does see an open of a node, here through its by-id link.
    testing::ReadFileBytes(tree.Root() + kFtdiById);
    // The open goes through the link to its target, so the name reported is the node's, not the
    // link's.
    EXPECT_EQ(watch.TakeOpenedFiles(), std::vector<std::string>{"ttyUSB0"});
}

}  // namespace
}  // namespace pelkam
