// PortProblem: what to tell a person about a port that could not be opened.
#pragma once

#include <string>

namespace pelkam {

// What a person is told about a port that could not be opened: the device, why, and what the
// system knows that helps: the group whose members may open a refused device, and what holds a
// busy one.
struct PortProblem {
    enum Kind {
        kNone,      // the port opened
        kNoDevice,  // the port leads to no device path
        kMissing,   // nothing at the path (ENOENT, ENODEV, ENXIO)
        kBusy,      // another opener holds it (EBUSY)
        kDenied,    // this user may not open it (EACCES)
        kOther,
    };
    Kind kind = kNone;
    std::string szPath;    // empty: the port has no device
    std::string szReason;  // as the open reported it
    int nErrno = 0;        // the open's error number, 0 when it had none
    // The device file's group, or "dialout" (which owns the serial ports on Debian) when the
    // file's group cannot be read; empty unless kDenied.
    std::string szGroup;
    // kBusy, where known: the UUCP lock file in the device's way (one that names no live process
    // only when it cannot be read or is no file), and the process that holds the port (by that
    // lock file or by the device's own lock), with its name.
    std::string szLockFile;
    long nHolderPid = 0;
    std::string szHolderName;
};
// szReason and nErrno as the port object reports its last Open; the lock folder is
// DefaultLockDir(). Reads the device's group, the lock file and /proc, opening no device.
PortProblem DescribePortProblem(const std::string& szPath, const std::string& szReason, int nErrno);

}  // namespace pelkam
