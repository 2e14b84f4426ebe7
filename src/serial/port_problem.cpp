// What is known of a port that did not open: the kind of reason, the group that may open it, and
// what holds a busy one.
#include "serial/port_problem.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/lock_holder.h"
#include "serial/uucp_lock.h"

namespace pelkam {

namespace {

// The group that owns a device file, or empty.
std::string DeviceGroup(const std::string& szPath) {
    struct stat st {};
    if (szPath.empty() || ::stat(szPath.c_str(), &st) != 0) return {};
    const struct group* pGroup = ::getgrgid(st.st_gid);
    return pGroup ? pGroup->gr_name : std::string();
}

PortProblem::Kind KindOf(const std::string& szPath, const std::string& szReason, int nErrno) {
    if (szPath.empty()) return PortProblem::kNoDevice;
    switch (nErrno) {
        case 0:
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
            problem.szLockFile = szLockFile;
        } else {
            problem.nHolderPid = FlockHolder(szPath);
        }
        if (problem.nHolderPid > 0) problem.szHolderName = ProcessName(problem.nHolderPid);
    }
    return problem;
}

}  // namespace pelkam
