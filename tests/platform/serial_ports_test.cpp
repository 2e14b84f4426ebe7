// The serial device listing and path description on fake /dev and /sys trees laid out as the
// kernel and udev lay them out.
#include "platform/serial_ports.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

namespace fs = std::filesystem;

// Builds throwaway /dev and /sys trees in a temporary folder, passes that folder as the root to
// the port listing and the path description, and compares the results as lines of text. CFakeTree
// writes the links, attributes and nodes; the Build functions combine its helpers into whole
// machines; kListingCases pairs each of them with the lines expected, in order. The later tests
// reuse BuildDesktop to check single fields, typed paths and, through an inotify watch, that no
// node is opened. Only the character device test looks at the real /dev.
const char kPciUsb[] = "/sys/devices/pci0000:00/0000:00:14.0/usb1";
// Paths are written as seen from inside the tree, without the temporary root, and the results are
// expected in the same form.
const char kFtdiById[] = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
const char kArduinoById[] = "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_7523-if00";

// What UsbStrings and the Usb helpers write to sysfs for one device. The vendor, product and
// driver texts become std::string values, so they must not be null.
struct UsbDevice {
    const char* szVendor;
    const char* szProduct;
    const char* szManufacturerString;  // nullptr: the device has none
    // May be nullptr as well, as for kArduino and kCh340.
    const char* szProductString;
    const char* szDriver;
};

// A /dev and /sys under a temporary folder; every link relative, as in the real ones.
class CFakeTree {
  public:
    const std::string& Root() const { return m_szRoot; }

    // A target starting with '/' is a path inside the tree and is rewritten relative to the link's
    // folder; any other target is stored as given. For example, /sys/class/tty/ttyS0 pointing to
    // /sys/devices/x/tty/ttyS0 is stored as ../../devices/x/tty/ttyS0. The target must not be
    // empty, since its first character is read.
    void Link(const std::string& szPath, const std::string& szTarget) {
        fs::path link = m_szRoot + szPath;
        fs::create_directories(link.parent_path());
        fs::path target = szTarget.front() == '/'
                              ? fs::path(m_szRoot + szTarget).lexically_relative(link.parent_path())
                              : fs::path(szTarget);
        // The target need not exist, which is how the dangling links are made; a link that already
        // exists makes this throw.
        fs::create_symlink(target, link);
    }
    // A link whose target is written as given, absolute or not.
    void RawLink(const std::string& szPath, const std::string& szTarget) {
        fs::create_directories(fs::path(m_szRoot + szPath).parent_path());
        fs::create_symlink(szTarget, m_szRoot + szPath);
    }
    // Makes the parent folders itself, so attributes can be written before or after the links
    // around them. The value gets a newline, as in sysfs, and the expected texts have none, so the
    // reader has to strip it.
    void Attr(const std::string& szPath, const std::string& szValue) {
        fs::create_directories(fs::path(m_szRoot + szPath).parent_path());
        testing::WriteFileBytes(m_szRoot + szPath, szValue + "\n");
    }
    // A device node; a plain file, since a test cannot make character devices.
    void Node(const std::string& szName) { Attr("/dev/" + szName, ""); }

    // The tty's class entry and its device link, under szDeviceDir.
    void Tty(const std::string& szName, const std::string& szDeviceDir) {
        // For device folder D and name ttyUSB0 this is D/tty/ttyUSB0. Its device link then reads
        // ../.. and leads back to D, where the driver link is found.
        std::string szTty = szDeviceDir + "/tty/" + szName;
        fs::create_directories(m_szRoot + szTty);
        Link(szTty + "/device", szDeviceDir);
        // As in the real sysfs, the class entry is itself a link into the device tree, so finding
        // the parent devices takes resolving it first.
        Link("/sys/class/tty/" + szName, szTty);
        Node(szName);
    }
    void Driver(const std::string& szDeviceDir, const std::string& szBus,
                const std::string& szDriver) {
        // The driver's name appears only as the last part of the link's target:
        // /sys/bus/usb/drivers/ftdi_sio stands for ftdi_sio.
        std::string szDir = "/sys/bus/" + szBus + "/drivers/" + szDriver;
        fs::create_directories(m_szRoot + szDir);
        Link(szDeviceDir + "/driver", szDir);
    }
    void UsbStrings(const std::string& szDir, const UsbDevice& usb) {
        Attr(szDir + "/idVendor", usb.szVendor);
        Attr(szDir + "/idProduct", usb.szProduct);
        // A missing string leaves the file out altogether instead of writing an empty one.
        if (usb.szManufacturerString) Attr(szDir + "/manufacturer", usb.szManufacturerString);
        if (usb.szProductString) Attr(szDir + "/product", usb.szProductString);
    }
    // ttyUSBn: a usb-serial port device below the interface, below the USB device szBusPort.
    void UsbSerial(const std::string& szName, const std::string& szBusPort, const UsbDevice& usb) {
        // For ttyUSB10 on 1-5.3 the folders nest as 1-5.3, then 1-5.3:1.0, then ttyUSB10. The ID
        // files are in the outermost, two levels above the tty's device, so a reader must climb to
        // find them.
        std::string szDevice = std::string(kPciUsb) + "/" + szBusPort;
        std::string szInterface = szDevice + "/" + szBusPort + ":1.0";
        std::string szPort = szInterface + "/" + szName;
        UsbStrings(szDevice, usb);
        Driver(szInterface, "usb", usb.szDriver);
        Driver(szPort, "usb-serial", usb.szDriver);
        Tty(szName, szPort);
    }
    // ttyACMn: the tty hangs off the interface itself.
    void UsbAcm(const std::string& szName, const std::string& szBusPort, const UsbDevice& usb) {
        // Here the ID files are one level above the tty's device, against two for UsbSerial, so a
        // fixed number of steps up would not serve both.
        std::string szDevice = std::string(kPciUsb) + "/" + szBusPort;
        std::string szInterface = szDevice + "/" + szBusPort + ":1.0";
        UsbStrings(szDevice, usb);
        Driver(szInterface, "usb", usb.szDriver);
        Tty(szName, szInterface);
    }
    // ttySn of a serial_core driver: its sysfs attributes, type 0 for a port with no UART.
    void Uart(const std::string& szName, const std::string& szDeviceDir, int nType,
              const char* szPort = "0x0", const char* szIrq = "0", bool bConsole = false) {
        // The attributes below go into the tty's own folder, not the device folder. The expected
        // lines show types 4 and 14 as 16550A and NS16550A, and show no address or IRQ that was
        // left at its zero default.
        Tty(szName, szDeviceDir);
        std::string szTty = szDeviceDir + "/tty/" + szName;
        Attr(szTty + "/type", std::to_string(nType));
        Attr(szTty + "/port", szPort);
        Attr(szTty + "/irq", szIrq);
        Attr(szTty + "/iomem_base", "0x0");
        Attr(szTty + "/console", bConsole ? "Y" : "N");
    }
    // The 8250 driver's ports past the ones found: in sysfs, with no UART behind them.
    void PhantomUart(int nLine) {
        // Tty still makes a /dev node for such a port, so the node's presence does not prove
        // hardware; only type 0 gives it away.
        std::string szDevice =
            "/sys/devices/platform/serial8250/serial8250:0/serial8250:0." + std::to_string(nLine);
        Uart("ttyS" + std::to_string(nLine), szDevice, 0);
    }

  private:
    // Must stay declared before m_szRoot, which is initialized from it; members are initialized in
    // order of declaration. Its lifetime also spans every use of the root path.
    testing::CTempDir m_dir{"pelkam-ports"};
    std::string m_szRoot = m_dir.Path();
};

const UsbDevice kFtdi = {"0403", "6001", "FTDI", "FT232R USB UART", "ftdi_sio"};
const UsbDevice kProlific = {"067b", "2303", "Prolific Technology Inc.", "USB-Serial Controller",
                             "pl2303"};
const UsbDevice kCp2102 = {"10c4", "ea60", "Silicon Labs", "CP2102 USB to UART Bridge Controller",
                           "cp210x"};
// With neither string, the description falls back to the driver's name: "ch341 (1a86:7523)".
const UsbDevice kCh340 = {"1a86", "7523", nullptr, nullptr, "ch341"};
// With no product string, the manufacturer alone makes the description.
const UsbDevice kArduino = {"2341", "0043", "Arduino (www.arduino.cc)", nullptr, "cdc_acm"};
// The product string already begins with the manufacturer's name, so the expected description is
// "Raspberry Pi Pico" and does not say "Raspberry Pi" twice.
const UsbDevice kPico = {"2e8a", "000a", "Raspberry Pi", "Raspberry Pi Pico", "cdc_acm"};

const char* KindName(SerialPortKind kind) {
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // newly added kind. The return after the switch covers values outside the enumeration.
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

// One line per port, so a failure shows the whole listing.
std::vector<std::string> Lines(const std::vector<SerialPortInfo>& ports) {
    std::vector<std::string> lines;
    for (const auto& port : ports) {
        // Empty fields keep their separators: a port without a description ends in "] " with a
        // trailing space, and an empty node leaves two spaces before the bracket. Expected lines
        // must match this exactly.
        lines.push_back(port.szPath + " -> " + port.szNode + " [" + KindName(port.kind) + "] " +
                        port.szDescription);
    }
    return lines;
}

// Makes nine ttys and three stray nodes, of which six ports are to be listed: the three phantom
// UARTs and the strays drop out, and the two by-id links stand in for their nodes instead of
// adding entries.
void BuildDesktop(CFakeTree& tree) {
    tree.UsbSerial("ttyUSB0", "1-2", kFtdi);
    tree.UsbSerial("ttyUSB2", "1-4", kProlific);
    tree.UsbSerial("ttyUSB10", "1-5.3", kCp2102);
    tree.UsbAcm("ttyACM0", "1-3", kArduino);
    tree.UsbAcm("ttyACM1", "1-6", kPico);
    tree.Link(kFtdiById, "../../ttyUSB0");
    tree.Link(kArduinoById, "../../ttyACM0");
    tree.Uart("ttyS0", "/sys/devices/pnp0/00:00/00:00:0/00:00:0.0", 4, "0x3F8", "4", true);
    for (int n = 1; n < 4; ++n) tree.PhantomUart(n);
    tree.Node("ttyUSB");  // names the kernel does not give a serial node
    tree.Node("ttyS0.bak");
    tree.Node("tty1");
}

// Creates no /dev/serial folder at all, so the listing must cope with its absence and fall back to
// the nodes.
void BuildWithoutDevSerial(CFakeTree& tree) {
    tree.UsbSerial("ttyUSB0", "1-2", kFtdi);
    tree.UsbAcm("ttyACM0", "1-3", kArduino);
}

void BuildDanglingById(CFakeTree& tree) {
    tree.UsbSerial("ttyUSB0", "1-2", kFtdi);
    tree.Link(kFtdiById, "../../ttyUSB0");
    // No ttyUSB7 is ever made, so this link leads nowhere.
    tree.Link("/dev/serial/by-id/usb-Gone_Adapter-if00-port0", "../../ttyUSB7");
}

// Covers the ways a ttyS node can have or lack hardware; ttyS0, ttyS4 and ttyS12 are the ones to
// be listed.
void BuildUarts(CFakeTree& tree) {
    tree.Uart("ttyS0", "/sys/devices/pnp0/00:00/00:00:0/00:00:0.0", 4, "0x3F8", "4");
    tree.PhantomUart(1);
    tree.Node("ttyS2");  // a node with nothing in sysfs
    // Without a type attribute: an 8250 port cannot be told from a phantom, another driver's can.
    tree.Tty("ttyS3", "/sys/devices/platform/serial8250/serial8250:0/serial8250:0.3");
    std::string szSoc = "/sys/devices/platform/soc/fe201000.serial";
    tree.Tty("ttyS4", szSoc);
    // With no type attribute to name the chip, the driver's name becomes the whole description,
    // "uart-pl011".
    tree.Driver(szSoc, "amba", "uart-pl011");
    std::string szMmio = "/sys/devices/platform/soc/fe215040.serial";
    tree.Uart("ttyS12", szMmio, 14);
    // Replaces the "0x0" that Uart has just written, so it has to come after that call.
    tree.Attr(szMmio + "/tty/ttyS12/iomem_base", "0xFE215040");
}

void BuildNaturalOrder(CFakeTree& tree) {
    // Made out of order on purpose; compared as text, ttyUSB10 would come before ttyUSB2. These
    // nodes have nothing in sysfs and are still listed with an empty description, unlike ttyS2 in
    // BuildUarts.
    for (const char* szName : {"ttyUSB10", "ttyUSB2", "ttyUSB1", "ttyUSB0"}) tree.Node(szName);
    tree.UsbSerial("ttyUSB3", "1-7", kCh340);
    tree.Node("ttyACM9");
    tree.Node("ttyACM10");
    // The same check for by-id names: the 9 has to come before the 10, though it is made later.
    tree.Link("/dev/serial/by-id/usb-Maker_Dev_10-if00", "../../ttyACM10");
    tree.Link("/dev/serial/by-id/usb-Maker_Dev_9-if00", "../../ttyACM9");
}

void BuildAbsoluteLink(CFakeTree& tree) {
    tree.UsbSerial("ttyUSB0", "1-2", kFtdi);
    // The system would follow this target to the machine's own /dev. The expected result still
    // describes the fake device, so the link has to be resolved against the given root.
    tree.RawLink(kFtdiById, "/dev/ttyUSB0");
}

// Leaves the root without even /dev or /sys; the listing must then be empty and must not fail.
void BuildNothing(CFakeTree&) {}

// One tree and the lines its listing must give. szName becomes part of the test's name, so it must
// be unique and hold only letters, digits or underscores.
struct ListingCase {
    const char* szName;
    void (*build)(CFakeTree&);
    std::vector<std::string> expected;
};

// Expected order is by kind first: by-id, usb, acm, uart, with names sorted inside each kind. A
// node reached by a by-id link appears only under that link, so ttyUSB0 has no line of its own in
// the first case.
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListingCase. Without it, a failure would print the struct's raw bytes.
void PrintTo(const ListingCase& c, std::ostream* pOut) { *pOut << c.szName; }

class SerialPortListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(SerialPortListingTest, ListsInOrder) {
    CFakeTree tree;
    // Must come before the build: the builders put the root in front of paths such as
    // /dev/ttyUSB0, and an empty root would aim them at the real system folders.
    ASSERT_FALSE(tree.Root().empty());
    GetParam().build(tree);
    EXPECT_EQ(Lines(ListSerialPorts(tree.Root())), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Trees, SerialPortListingTest, ::testing::ValuesIn(kListingCases),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(SerialPortsTest, EntriesCarryTheirSysfsDetails) {
    CFakeTree tree;
    BuildDesktop(tree);
    std::vector<SerialPortInfo> ports = ListSerialPorts(tree.Root());
    // Fatal on a mismatch, because the fixed indexes below would read past the end of a shorter
    // list. In the sorted order 1 is the FTDI link, 4 the Pico and 5 ttyS0.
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

// A path as a person might type it and what must be said of it. szById is the link that leads to
// the node, expected even when the node itself was typed.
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
    // The two links point at each other, so following them never reaches a node; the description
    // must still return, with an empty node and kind other.
    tree.RawLink("/dev/loop1", "loop2");
    tree.RawLink("/dev/loop2", "loop1");
    // Unlike the listing, a description also answers for what is not usable: ttyS2 exists but has
    // no hardware, and the dangling link still names the ttyUSB7 it points to. A typed node keeps
    // its own kind, so /dev/ttyUSB0 is usb although a by-id link is known for it.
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
    // An empty path must be reported as not existing, not taken for the root folder.
    EXPECT_FALSE(DescribeSerialPath("").bExists);
}

// Every open of a file in the watched folders, as inotify reports it.
class COpenWatch {
  public:
    // Watches do not reach into subfolders, so every folder of interest has to be passed. Opens
    // made before construction are not seen, so build the tree first.
    explicit COpenWatch(const std::vector<std::string>& dirs)
        : m_nFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const auto& szDir : dirs) inotify_add_watch(m_nFd, szDir.c_str(), IN_OPEN);
    }
    ~COpenWatch() {
        if (m_nFd >= 0) close(m_nFd);
    }
    bool Ready() const { return m_nFd >= 0; }
    // The names opened since the last call (opening a watched folder itself has no name).
    std::vector<std::string> TakeOpenedFiles() {
        std::vector<std::string> names;
        // Aligned for inotify_event because the records are read in place through a cast pointer.
        alignas(inotify_event) char buffer[4096];
        ssize_t nRead;
        // One read can return several events. The descriptor is non-blocking, so once the queue is
        // empty read fails and ends the loop instead of waiting.
        while ((nRead = read(m_nFd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + nRead;) {
                auto* pEvent = reinterpret_cast<inotify_event*>(p);
                // Opening a subfolder, such as serial inside /dev, does carry a name, so the
                // directory flag is needed to keep it out.
                if (pEvent->len > 0 && !(pEvent->mask & IN_ISDIR)) names.emplace_back(pEvent->name);
                // Records vary in length, and len counts the name with its padding. A 16-byte
                // header with "ttyUSB0" padded to 16 bytes moves on by 32.
                p += sizeof(inotify_event) + pEvent->len;
            }
        }
        return names;
    }

  private:
    int m_nFd;
};

TEST(SerialPortsTest, OpensNoDeviceNode) {
    CFakeTree tree;
    BuildDesktop(tree);
    // Created after BuildDesktop, whose own file writes would otherwise be reported as opens.
    COpenWatch watch({tree.Root() + "/dev", tree.Root() + "/dev/serial/by-id"});
    ASSERT_TRUE(watch.Ready());
    EXPECT_EQ(ListSerialPorts(tree.Root()).size(), 6u);
    EXPECT_TRUE(DescribeSerialPath(kFtdiById, tree.Root()).bExists);
    EXPECT_TRUE(DescribeSerialPath("/dev/ttyS0", tree.Root()).bExists);
    EXPECT_EQ(watch.TakeOpenedFiles(), std::vector<std::string>{});
    // The watch does see an open of a node, here through its by-id link.
    testing::ReadFileBytes(tree.Root() + kFtdiById);
    // Following a link does not open the link, so the event carries the node's name from the /dev
    // watch. Without this check, the empty result above could also come from a watch that sees
    // nothing.
    EXPECT_EQ(watch.TakeOpenedFiles(), std::vector<std::string>{"ttyUSB0"});
}

}  // namespace
}  // namespace pelkam
