// The serial devices on this machine, found through /dev and sysfs without opening any of them,
// and the COMn -> device path rule.
//
// Order: the stable names of /dev/serial/by-id first, then /dev/ttyUSB*, /dev/ttyACM*, and the
// /dev/ttyS* that have a UART behind them; each group sorted by name with numbers compared as
// numbers (ttyUSB2 before ttyUSB10). A node that a by-id name already leads to is not listed a
// second time under its kernel name: the user sees each adapter once, under the name that
// survives re-plugging (the entry still says which node it is). A by-id name whose link leads
// nowhere (the adapter was pulled) is left out. ttyUSB and ttyACM nodes count whenever they are
// in /dev, which the kernel fills only while the device is there; sysfs adds their description.
//
// A ttyS port counts when sysfs shows a UART behind it: its "type" attribute (the port type that
// TIOCGSERIAL reports, exposed without opening the device) is not 0, "unknown". The 8250 driver
// registers a fixed number of ports whether or not the hardware exists, and those phantom ports
// have type 0. Where the attribute is missing the port counts when it has a device and is not
// one of the 8250 driver's.
//
// szRoot is put in front of every path read ("/tmp/tree" reads /tmp/tree/dev and
// /tmp/tree/sys), so tests run the listing on a fake tree; the paths reported never carry it.
// Absolute link targets are taken inside szRoot as well.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace pelkam {

enum class SerialPortKind {
    kById,   // a name in /dev/serial/by-id
    kUsb,    // /dev/ttyUSBn, a USB serial adapter
    kAcm,    // /dev/ttyACMn, a USB modem-class device
    kUart,   // /dev/ttySn (listed only with a UART behind it)
    kOther,  // anything else a path may name (a pseudo-terminal, a file)
};

struct SerialPortInfo {
    std::string szPath;  // what to put under [Ports]: the by-id name or the node
    std::string szNode;  // the device node the path leads to ("/dev/ttyUSB0")
    std::string szById;  // a /dev/serial/by-id name of the node, when it has one
    SerialPortKind kind = SerialPortKind::kOther;
    // One line for a list ("FTDI FT232R USB UART"); a window adds the ids in its own brackets.
    std::string szDescription;
    std::string szManufacturer;  // USB strings and ids as sysfs gives them; ids as 4 hex digits
    std::string szProduct;
    std::string szSerial;
    std::string szVendorId;
    std::string szProductId;
    std::string szDriver;    // the kernel driver of the device ("ftdi_sio", "cdc_acm")
    std::string szUartType;  // "16550A"; empty for ports that are not UARTs
    bool bHardware = false;  // sysfs shows a device (for ttyS: a UART) behind the node
    bool bConsole = false;   // the kernel's console writes to this port
};

std::vector<SerialPortInfo> ListSerialPorts(const std::string& szRoot = "");

// What a path that the user typed or configured stands for.
struct SerialPathInfo {
    bool bExists = false;      // something is there once links are followed
    bool bCharDevice = false;  // ... and it is a character device
    SerialPortInfo port;       // szPath as given; kind, node, by-id name and description
};

// A relative path is taken from the working directory (when szRoot is empty).
SerialPathInfo DescribeSerialPath(const std::string& szPath, const std::string& szRoot = "");

// The environment variable that names port nPort's device ("PELKAM_COM1") when it is set and not
// empty, so that it decides the port's device; empty otherwise.
std::string PortPathVariable(int nPort);

// The device path of port nPort ("COMn:"): the environment variable PELKAM_COM<n> if set, else
// ports[n] (the settings file's "Ports" section) if present, else the platform's n-th serial
// port. Empty when there is none: n below 1 with nothing configured, or the platform's ports
// switched off (SystemSerialPortsOff).
std::string ResolveSerialPortPath(int nPort, const std::map<int, std::string>& ports);

// PELKAM_NO_SYSTEM_PORTS set (to anything but "" or "0"): a port without PELKAM_COM<n> or a
// "Ports" entry has no device, so nothing (a test above all) can reach /dev/ttyS<n-1> by chance.
bool SystemSerialPortsOff();

}  // namespace pelkam
