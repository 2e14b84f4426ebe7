// Serial device listing from /dev and sysfs: directory reads, lstat/stat, readlink and sysfs
// attribute files only, so no device is ever opened (opening a tty can raise DTR or take over
// the console); and the COMn -> device path rule.
#include "serial/serial_ports.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>

namespace pelkam {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByIdDir = "/dev/serial/by-id";
constexpr int kMaxLinks = 40;  // as the kernel's limit on links followed in one lookup
// The USB device (idVendor, idProduct, strings) is the tty's device or a few levels above it:
// the interface for ttyACM, the usb-serial port below the interface for ttyUSB.
constexpr int kUsbLevelsUp = 4;

bool StartsWith(std::string_view sz, std::string_view szPrefix) {
    return sz.substr(0, szPrefix.size()) == szPrefix;
}

std::string JoinPath(const std::vector<std::string>& parts) {
    std::string sz;
    for (const auto& part : parts) sz += "/" + part;
    return sz.empty() ? "/" : sz;
}

// Pushes the components of szPath so that the first one is popped first.
void PushComponents(std::string_view szPath, std::vector<std::string>* pPending) {
    std::vector<std::string> parts;
    std::size_t nBegin = 0;
    while (nBegin <= szPath.size()) {
        std::size_t nEnd = std::min(szPath.find('/', nBegin), szPath.size());
        if (nEnd > nBegin) parts.emplace_back(szPath.substr(nBegin, nEnd - nBegin));
        nBegin = nEnd + 1;
    }
    pPending->insert(pPending->end(), parts.rbegin(), parts.rend());
}

// The absolute path szPath leads to once every symbolic link in it is followed, as the kernel
// would, except that absolute targets start at szRoot. Names that do not exist are kept as
// they are; empty when the links loop.
std::string ResolveLinks(const std::string& szRoot, std::string_view szPath) {
    std::vector<std::string> pending;
    std::vector<std::string> resolved;
    PushComponents(szPath, &pending);
    int nLinks = 0;
    while (!pending.empty()) {
        std::string szPart = std::move(pending.back());
        pending.pop_back();
        if (szPart == ".") continue;
        if (szPart == "..") {
            if (!resolved.empty()) resolved.pop_back();
            continue;
        }
        resolved.push_back(std::move(szPart));
        char szTarget[PATH_MAX];
        ssize_t nLength =
            ::readlink((szRoot + JoinPath(resolved)).c_str(), szTarget, sizeof szTarget);
        if (nLength <= 0) continue;  // not a link, or not there
        if (nLength >= static_cast<ssize_t>(sizeof szTarget) || ++nLinks > kMaxLinks) return {};
        resolved.pop_back();
        std::string_view target(szTarget, static_cast<std::size_t>(nLength));
        if (target.front() == '/') resolved.clear();
        PushComponents(target, &pending);
    }
    return JoinPath(resolved);
}

bool PathExists(const std::string& szRoot, const std::string& szPath,
                struct stat* pStat = nullptr) {
    struct stat st {};
    return ::stat((szRoot + szPath).c_str(), pStat ? pStat : &st) == 0;
}

std::string BaseName(std::string_view szPath) {
    std::size_t nSlash = szPath.rfind('/');
    return std::string(nSlash == std::string_view::npos ? szPath : szPath.substr(nSlash + 1));
}

std::string ParentPath(std::string_view szPath) {
    std::size_t nSlash = szPath.rfind('/');
    return nSlash == std::string_view::npos || nSlash == 0 ? "/"
                                                           : std::string(szPath.substr(0, nSlash));
}

// The one place that reads a file: only below /sys, so no listing step can reach a device
// node. The value without its line end; control characters (a device's strings are its own)
// become blanks.
std::string ReadSysfsAttribute(const std::string& szRoot, const std::string& szSysPath) {
    if (!StartsWith(szSysPath, "/sys/")) return {};
    std::ifstream in(szRoot + szSysPath, std::ios::binary);
    if (!in) return {};
    char szBuffer[256];
    in.read(szBuffer, sizeof szBuffer);
    std::string szValue(szBuffer, static_cast<std::size_t>(in.gcount()));
    for (char& c : szValue) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    std::size_t nBegin = szValue.find_first_not_of(' ');
    if (nBegin == std::string::npos) return {};
    return szValue.substr(nBegin, szValue.find_last_not_of(' ') - nBegin + 1);
}

// Names compared with each run of digits taken as a number: ttyUSB2 < ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        bool bDigitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        bool bDigitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (bDigitA && bDigitB) {
            std::size_t nEndA = a.find_first_not_of("0123456789", i);
            std::size_t nEndB = b.find_first_not_of("0123456789", j);
            if (nEndA == std::string::npos) nEndA = a.size();
            if (nEndB == std::string::npos) nEndB = b.size();
            std::string_view numA = std::string_view(a).substr(i, nEndA - i);
            std::string_view numB = std::string_view(b).substr(j, nEndB - j);
            numA.remove_prefix(std::min(numA.find_first_not_of('0'), numA.size()));
            numB.remove_prefix(std::min(numB.find_first_not_of('0'), numB.size()));
            if (numA.size() != numB.size()) return numA.size() < numB.size();
            if (numA != numB) return numA < numB;
            i = nEndA;
            j = nEndB;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;  // equal as numbers ("ttyS01", "ttyS1"): still a fixed order
}

// The names in a directory (not following them), naturally sorted; empty when it is missing.
std::vector<std::string> ListNames(const std::string& szDir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(szDir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

// "ttyUSB" + digits, as the kernel names its nodes.
bool IsNumberedNode(std::string_view szName, std::string_view szPrefix) {
    if (!StartsWith(szName, szPrefix) || szName.size() == szPrefix.size()) return false;
    return std::all_of(szName.begin() + static_cast<std::ptrdiff_t>(szPrefix.size()), szName.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

struct NodeGroup {
    const char* szPrefix;
    SerialPortKind kind;
};
constexpr NodeGroup kNodeGroups[] = {
    {"ttyUSB", SerialPortKind::kUsb},
    {"ttyACM", SerialPortKind::kAcm},
    {"ttyS", SerialPortKind::kUart},
};

SerialPortKind KindOfNode(const std::string& szNode) {
    if (ParentPath(szNode) != "/dev") return SerialPortKind::kOther;
    std::string szName = BaseName(szNode);
    for (const auto& group : kNodeGroups) {
        if (IsNumberedNode(szName, group.szPrefix)) return group.kind;
    }
    return SerialPortKind::kOther;
}

// The kernel's port types (linux/serial.h, serial_core.h) up to the common 16550 variants.
std::string UartTypeName(int nType) {
    static const char* const kNames[] = {"",       "8250",  "16450",   "16550", "16550A",
                                         "Cirrus", "16650", "16650V2", "16750", "Startech",
                                         "16C950", "16654", "16850",   "RSA",   "NS16550A"};
    if (nType > 0 && nType < static_cast<int>(std::size(kNames))) return kNames[nType];
    return "type " + std::to_string(nType);
}

void ReadUsbDevice(const std::string& szRoot, const std::string& szDevice, SerialPortInfo* pInfo) {
    std::string szDir = szDevice;
    for (int n = 0; n < kUsbLevelsUp && StartsWith(szDir, "/sys/devices/"); ++n) {
        std::string szVendor = ReadSysfsAttribute(szRoot, szDir + "/idVendor");
        if (!szVendor.empty()) {
            pInfo->szVendorId = szVendor;
            pInfo->szProductId = ReadSysfsAttribute(szRoot, szDir + "/idProduct");
            pInfo->szManufacturer = ReadSysfsAttribute(szRoot, szDir + "/manufacturer");
            pInfo->szProduct = ReadSysfsAttribute(szRoot, szDir + "/product");
            pInfo->szSerial = ReadSysfsAttribute(szRoot, szDir + "/serial");
            return;
        }
        szDir = ParentPath(szDir);
    }
}

// ttyS: the port type, where the port sits, and whether it is the console.
void ReadUart(const std::string& szRoot, const std::string& szTty, bool bDevice,
              SerialPortInfo* pInfo, std::string* pWhere) {
    std::string szType = ReadSysfsAttribute(szRoot, szTty + "/type");
    if (szType.empty()) {
        pInfo->bHardware = bDevice && szTty.find("serial8250") == std::string::npos;
        return;
    }
    int nType = std::atoi(szType.c_str());
    pInfo->bHardware = nType != 0;
    if (!pInfo->bHardware) return;
    pInfo->szUartType = UartTypeName(nType);
    pInfo->bConsole = ReadSysfsAttribute(szRoot, szTty + "/console") == "Y";
    std::string szPort = ReadSysfsAttribute(szRoot, szTty + "/port");
    std::string szMemory = ReadSysfsAttribute(szRoot, szTty + "/iomem_base");
    std::string szIrq = ReadSysfsAttribute(szRoot, szTty + "/irq");
    if (std::strtoul(szPort.c_str(), nullptr, 0) != 0) {
        *pWhere += ", I/O " + szPort;
    } else if (std::strtoul(szMemory.c_str(), nullptr, 0) != 0) {
        *pWhere += ", MMIO " + szMemory;
    }
    if (std::atoi(szIrq.c_str()) != 0) *pWhere += ", IRQ " + szIrq;
}

std::string DescribeUsb(const SerialPortInfo& info) {
    // Many products already begin with the maker's name ("Prolific USB-Serial Controller").
    std::string szText = info.szProduct;
    if (!info.szManufacturer.empty() && !StartsWith(szText, info.szManufacturer)) {
        szText = szText.empty() ? info.szManufacturer : info.szManufacturer + " " + szText;
    }
    if (szText.empty()) szText = info.szDriver.empty() ? "USB" : info.szDriver;
    return szText;
}

// Fills in what sysfs knows about the tty behind szNode ("/dev/ttyUSB0").
void ReadNode(const std::string& szRoot, const std::string& szNode, SerialPortInfo* pInfo) {
    pInfo->szNode = szNode;
    pInfo->kind = KindOfNode(szNode);
    if (ParentPath(szNode) != "/dev") return;
    const std::string szClass = "/sys/class/tty/" + BaseName(szNode);
    struct stat st {};
    if (::lstat((szRoot + szClass).c_str(), &st) != 0) return;
    const std::string szTty = ResolveLinks(szRoot, szClass);
    const std::string szDevice = ResolveLinks(szRoot, szTty + "/device");
    const bool bDevice = PathExists(szRoot, szDevice);
    if (bDevice) {
        std::string szDriver = ResolveLinks(szRoot, szDevice + "/driver");
        if (PathExists(szRoot, szDriver)) pInfo->szDriver = BaseName(szDriver);
        ReadUsbDevice(szRoot, szDevice, pInfo);
    }
    std::string szWhere;
    if (pInfo->kind == SerialPortKind::kUart) {
        ReadUart(szRoot, szTty, bDevice, pInfo, &szWhere);
    } else {
        pInfo->bHardware = bDevice;
    }
    if (!pInfo->szVendorId.empty()) {
        pInfo->szDescription = DescribeUsb(*pInfo);
    } else if (!pInfo->szUartType.empty()) {
        pInfo->szDescription = pInfo->szUartType + " UART" + szWhere;
    } else {
        pInfo->szDescription = pInfo->szDriver;
    }
}

// The by-id names whose links lead to a node that exists, with that node.
std::vector<std::pair<std::string, std::string>> ListByIdLinks(const std::string& szRoot) {
    std::vector<std::pair<std::string, std::string>> links;
    for (const auto& szName : ListNames(szRoot + std::string(kByIdDir))) {
        std::string szLink = std::string(kByIdDir) + "/" + szName;
        std::string szNode = ResolveLinks(szRoot, szLink);
        if (!szNode.empty() && PathExists(szRoot, szNode)) {
            links.emplace_back(std::move(szLink), std::move(szNode));
        }
    }
    return links;
}

}  // namespace

std::vector<SerialPortInfo> ListSerialPorts(const std::string& szRoot) {
    std::vector<SerialPortInfo> ports;
    std::set<std::string> nodesListed;
    for (auto& [szLink, szNode] : ListByIdLinks(szRoot)) {
        SerialPortInfo info;
        ReadNode(szRoot, szNode, &info);
        info.szPath = szLink;
        info.szById = szLink;
        info.kind = SerialPortKind::kById;
        nodesListed.insert(szNode);
        ports.push_back(std::move(info));
    }
    const std::vector<std::string> devNames = ListNames(szRoot + "/dev");
    for (const auto& group : kNodeGroups) {
        for (const auto& szName : devNames) {
            std::string szNode = "/dev/" + szName;
            if (!IsNumberedNode(szName, group.szPrefix) || nodesListed.count(szNode)) continue;
            SerialPortInfo info;
            ReadNode(szRoot, szNode, &info);
            if (group.kind == SerialPortKind::kUart && !info.bHardware) continue;
            info.szPath = szNode;
            ports.push_back(std::move(info));
        }
    }
    return ports;
}

SerialPathInfo DescribeSerialPath(const std::string& szPath, const std::string& szRoot) {
    SerialPathInfo result;
    result.port.szPath = szPath;
    if (szPath.empty()) return result;
    std::string szAbsolute = szPath;
    if (szPath.front() != '/') {
        std::error_code ec;
        szAbsolute = szRoot.empty() ? fs::absolute(szPath, ec).string() : "/" + szPath;
    }
    std::string szNode = ResolveLinks(szRoot, szAbsolute);
    if (szNode.empty()) return result;  // a loop of links
    struct stat st {};
    result.bExists = PathExists(szRoot, szNode, &st);
    result.bCharDevice = result.bExists && S_ISCHR(st.st_mode);
    ReadNode(szRoot, szNode, &result.port);
    for (const auto& [szLink, szLinkNode] : ListByIdLinks(szRoot)) {
        if (szLinkNode == szNode) {
            result.port.szById = szLink;
            break;
        }
    }
    if (ParentPath(szAbsolute) == kByIdDir) {
        result.port.kind = SerialPortKind::kById;
        result.port.szById = szAbsolute;
    }
    return result;
}

bool SystemSerialPortsOff() {
    const char* szOff = std::getenv("PELKAM_NO_SYSTEM_PORTS");
    return szOff && *szOff && std::string_view(szOff) != "0";
}

std::string PortPathVariable(int nPort) {
    std::string szVar = "PELKAM_COM" + std::to_string(nPort);
    const char* szEnv = std::getenv(szVar.c_str());
    return szEnv && *szEnv ? szVar : std::string();
}

std::string ResolveSerialPortPath(int nPort, const std::map<int, std::string>& ports) {
    if (const std::string szVar = PortPathVariable(nPort); !szVar.empty())
        return std::getenv(szVar.c_str());
    if (auto it = ports.find(nPort); it != ports.end() && !it->second.empty()) return it->second;
    if (nPort < 1 || SystemSerialPortsOff()) return {};
    return "/dev/ttyS" + std::to_string(nPort - 1);
}

}  // namespace pelkam
