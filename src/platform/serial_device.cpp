// Line format checks, the COMn -> device path rule and what is known of a port that did not
// open.
#include "platform/serial_device.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/lock_holder.h"
#include "platform/uucp_lock.h"

namespace pelkam {

// The result is built in a local and copied out only once every value has passed, so a refused
// setting returns false and leaves *pSettings as it was. Parity is taken in either case and stored
// in lower case: 'E' becomes 'e'.
bool BuildLineSettings(int nBaud, char cParity, int nDataBits, int nStopBits,
                       SerialLineSettings* pSettings) {
    char cLower =
        (cParity >= 'A' && cParity <= 'Z') ? static_cast<char>(cParity - 'A' + 'a') : cParity;
    bool bParityOk =
        cLower == 'n' || cLower == 'o' || cLower == 'e' || cLower == 'm' || cLower == 's';
    if (nBaud <= 0 || !bParityOk || nDataBits < 5 || nDataBits > 8 ||
        (nStopBits != 1 && nStopBits != 2))
        return false;
    SerialLineSettings s;
    s.nBaud = nBaud;
    s.cParity = cLower;
    s.nDataBits = nDataBits;
    s.nStopBits = nStopBits;
    // Parity checking, DTR and RTS start disabled whatever the arguments; a caller that wants them
    // sets them after this returns.
    s.bParityCheck = false;
    s.dtrControl = DtrControl::kDisable;
    s.rtsControl = RtsControl::kDisable;
    *pSettings = s;
    return true;
}

std::string FormatLineSettings(const SerialLineSettings& settings) {
    // Three ints of at most 11 characters, the parity letter, three commas and the final zero make
    // 38 bytes, so 48 hold any settings.
    char szText[48];
    std::snprintf(szText, sizeof szText, "%d,%c,%d,%d", settings.nBaud, settings.cParity,
                  settings.nDataBits, settings.nStopBits);
    return szText;
}

bool SystemSerialPortsOff() {
    const char* szOff = std::getenv("PELKAM_NO_SYSTEM_PORTS");
    // Unset, empty and exactly "0" leave the system ports on; any other text, even "no", turns
    // them off.
    return szOff && *szOff && std::string_view(szOff) != "0";
}

// Gives the variable's name, not its value, and an empty text when it is unset or empty.
std::string PortPathVariable(int nPort) {
    std::string szVar = "PELKAM_COM" + std::to_string(nPort);
    const char* szEnv = std::getenv(szVar.c_str());
    return szEnv && *szEnv ? szVar : std::string();
}

// The environment wins over the ports map, and both are consulted before the range check and the
// switch for system ports, which limit only the built-in rule. That rule counts from zero: port 3
// gives /dev/ttyS2.
std::string ResolveSerialPortPath(int nPort, const std::map<int, std::string>& ports) {
    if (const std::string szVar = PortPathVariable(nPort); !szVar.empty())
        return std::getenv(szVar.c_str());
    if (auto it = ports.find(nPort); it != ports.end() && !it->second.empty()) return it->second;
    if (nPort < 1 || SystemSerialPortsOff()) return {};
    return "/dev/ttyS" + std::to_string(nPort - 1);
}

namespace {

// The group that owns a device file, or empty.
std::string DeviceGroup(const std::string& szPath) {
    struct stat st {};
    if (szPath.empty() || ::stat(szPath.c_str(), &st) != 0) return {};
    // A group id without an entry in the group database gives null, hence the empty result.
    const struct group* pGroup = ::getgrgid(st.st_gid);
    return pGroup ? pGroup->gr_name : std::string();
}

PortProblem::Kind KindOf(const std::string& szPath, const std::string& szReason, int nErrno) {
    // An empty path decides before the error number is looked at.
    if (szPath.empty()) return PortProblem::kNoDevice;
    switch (nErrno) {
        case 0:
            // Without an error number, a reason text alone still marks a problem.
            return szReason.empty() ? PortProblem::kNone : PortProblem::kOther;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return PortProblem::kMissing;
        case EBUSY:
            return PortProblem::kBusy;
        case EACCES:
            return PortProblem::kDenied;
        default:
            return PortProblem::kOther;
    }
}

}  // namespace

PortProblem DescribePortProblem(const std::string& szPath, const std::string& szReason,
                                int nErrno) {
    PortProblem problem;
    problem.kind = KindOf(szPath, szReason, nErrno);
    problem.szPath = szPath;
    problem.szReason = szReason;
    problem.nErrno = nErrno;
    if (problem.kind == PortProblem::kDenied) {
        problem.szGroup = DeviceGroup(szPath);
        // The message needs some group to name when the device's own cannot be found.
        if (problem.szGroup.empty()) problem.szGroup = "dialout";
    } else if (problem.kind == PortProblem::kBusy) {
        // The port's own lock is looked at again: what holds it now is what the user must end.
        const std::string szLockFile = UucpLockFile(DefaultLockDir(), szPath);
        const LockFileState lock = InspectLockFile(szLockFile);
        if (lock.kind == LockFileState::kHeld) {
            problem.szLockFile = szLockFile;
            problem.nHolderPid = lock.nPid;
        } else if (lock.kind == LockFileState::kUnreadable ||
                   lock.kind == LockFileState::kNotAFile) {
            // The lock file is in the way but yields no holder, so only its path is reported.
            problem.szLockFile = szLockFile;
        } else {
            // No lock file accounts for the busy port, so the holder of a flock on the device
            // itself is sought.
            problem.nHolderPid = FlockHolder(szPath);
        }
        if (problem.nHolderPid > 0) problem.szHolderName = ProcessName(problem.nHolderPid);
    }
    return problem;
}

}  // namespace pelkam
