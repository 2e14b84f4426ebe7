// Test helper: a /dev and /sys under a temporary folder, laid out as the kernel and udev lay them
// out, for the serial device listing (which reads them under a root folder), and a watch that
// sees every file opened in a folder.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pelkam::testing {

inline constexpr char kPciUsb[] = "/sys/devices/pci0000:00/0000:00:14.0/usb1";

struct UsbDevice {
    const char* szVendor;
    const char* szProduct;
    const char* szManufacturerString;  // nullptr: the device has none
    const char* szProductString;
    const char* szDriver;
};

// A /dev and /sys under a temporary folder; every link relative, as in the real ones.
class CFakeTree {
  public:
    const std::string& Root() const { return m_szRoot; }

    void Link(const std::string& szPath, const std::string& szTarget) {
        std::filesystem::path link = m_szRoot + szPath;
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::path target =
            szTarget.front() == '/'
                ? std::filesystem::path(m_szRoot + szTarget).lexically_relative(link.parent_path())
                : std::filesystem::path(szTarget);
        std::filesystem::create_symlink(target, link);
    }
    // A link whose target is written as given, absolute or not.
    void RawLink(const std::string& szPath, const std::string& szTarget) {
        std::filesystem::create_directories(std::filesystem::path(m_szRoot + szPath).parent_path());
        std::filesystem::create_symlink(szTarget, m_szRoot + szPath);
    }
    void Attr(const std::string& szPath, const std::string& szValue) {
        std::filesystem::create_directories(std::filesystem::path(m_szRoot + szPath).parent_path());
        WriteFileBytes(m_szRoot + szPath, szValue + "\n");
    }
    // A device node; a plain file, since a test cannot make character devices.
    void Node(const std::string& szName) { Attr("/dev/" + szName, ""); }

    // The tty's class entry and its device link, under szDeviceDir.
    void Tty(const std::string& szName, const std::string& szDeviceDir) {
        std::string szTty = szDeviceDir + "/tty/" + szName;
        std::filesystem::create_directories(m_szRoot + szTty);
        Link(szTty + "/device", szDeviceDir);
        Link("/sys/class/tty/" + szName, szTty);
        Node(szName);
    }
    void Driver(const std::string& szDeviceDir, const std::string& szBus,
                const std::string& szDriver) {
        std::string szDir = "/sys/bus/" + szBus + "/drivers/" + szDriver;
        std::filesystem::create_directories(m_szRoot + szDir);
        Link(szDeviceDir + "/driver", szDir);
    }
    void UsbStrings(const std::string& szDir, const UsbDevice& usb) {
        Attr(szDir + "/idVendor", usb.szVendor);
        Attr(szDir + "/idProduct", usb.szProduct);
        if (usb.szManufacturerString) Attr(szDir + "/manufacturer", usb.szManufacturerString);
        if (usb.szProductString) Attr(szDir + "/product", usb.szProductString);
    }
    // ttyUSBn: a usb-serial port device below the interface, below the USB device szBusPort.
    void UsbSerial(const std::string& szName, const std::string& szBusPort, const UsbDevice& usb) {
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
        std::string szDevice = std::string(kPciUsb) + "/" + szBusPort;
        std::string szInterface = szDevice + "/" + szBusPort + ":1.0";
        UsbStrings(szDevice, usb);
        Driver(szInterface, "usb", usb.szDriver);
        Tty(szName, szInterface);
    }
    // ttySn of a serial_core driver: its sysfs attributes, type 0 for a port with no UART.
    void Uart(const std::string& szName, const std::string& szDeviceDir, int nType,
              const char* szPort = "0x0", const char* szIrq = "0", bool bConsole = false) {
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
        std::string szDevice =
            "/sys/devices/platform/serial8250/serial8250:0/serial8250:0." + std::to_string(nLine);
        Uart("ttyS" + std::to_string(nLine), szDevice, 0);
    }

  private:
    CTempDir m_dir{"pelkam-ports"};
    std::string m_szRoot = m_dir.Path();
};

inline constexpr UsbDevice kFtdi = {"0403", "6001", "FTDI", "FT232R USB UART", "ftdi_sio"};
inline constexpr UsbDevice kProlific = {"067b", "2303", "Prolific Technology Inc.",
                                        "USB-Serial Controller", "pl2303"};
inline constexpr UsbDevice kCp2102 = {"10c4", "ea60", "Silicon Labs",
                                      "CP2102 USB to UART Bridge Controller", "cp210x"};
inline constexpr UsbDevice kCh340 = {"1a86", "7523", nullptr, nullptr, "ch341"};
inline constexpr UsbDevice kArduino = {"2341", "0043", "Arduino (www.arduino.cc)", nullptr,
                                       "cdc_acm"};
inline constexpr UsbDevice kPico = {"2e8a", "000a", "Raspberry Pi", "Raspberry Pi Pico", "cdc_acm"};

inline constexpr char kDesktopFtdiById[] =
    "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// A desktop's serial devices for the windows' tests: an FTDI adapter with its by-id name, a
// Prolific adapter and a Pico without one, the UART that is the console, a second UART and one of
// the 8250 driver's ports with no UART behind it.
inline void BuildDesktopDevices(CFakeTree& tree) {
    tree.UsbSerial("ttyUSB0", "1-2", kFtdi);
    tree.UsbSerial("ttyUSB1", "1-4", kProlific);
    tree.UsbAcm("ttyACM0", "1-3", kPico);
    tree.Link(kDesktopFtdiById, "../../ttyUSB0");
    tree.Uart("ttyS0", "/sys/devices/pnp0/00:00/00:00:0/00:00:0.0", 4, "0x3F8", "4", true);
    tree.Uart("ttyS1", "/sys/devices/pnp0/00:00/00:00:1/00:00:1.0", 4, "0x2F8", "3");
    tree.PhantomUart(2);
}

// Every open of a file in the watched folders, as inotify reports it.
class COpenWatch {
  public:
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
        alignas(inotify_event) char buffer[4096];
        ssize_t nRead;
        while ((nRead = read(m_nFd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + nRead;) {
                auto* pEvent = reinterpret_cast<inotify_event*>(p);
                if (pEvent->len > 0 && !(pEvent->mask & IN_ISDIR)) names.emplace_back(pEvent->name);
                p += sizeof(inotify_event) + pEvent->len;
            }
        }
        return names;
    }

  private:
    int m_nFd;
};

}  // namespace pelkam::testing
