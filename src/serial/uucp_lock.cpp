// The UUCP lock file: made atomically, stale ones replaced, anything else in its place refused.
#include "serial/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pelkam {

namespace {

std::string ErrorText(int nErrno) {
    char szBuf[128];
    return strerror_r(nErrno, szBuf, sizeof szBuf);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; }

const char* KindOfFile(mode_t nMode) {
    if (S_ISLNK(nMode)) return "a symbolic link";
    if (S_ISDIR(nMode)) return "a directory";
    if (S_ISFIFO(nMode)) return "a FIFO";
    if (S_ISSOCK(nMode)) return "a socket";
    if (S_ISCHR(nMode) || S_ISBLK(nMode)) return "a device";
    return "not a regular file";
}

// "%10d\n", as HDB UUCP and the programs after it write the PID.
bool WritePid(int fd) {
    char szPid[16];
    const int n = std::snprintf(szPid, sizeof szPid, "%10d\n", static_cast<int>(::getpid()));
    return ::write(fd, szPid, static_cast<size_t>(n)) == n;
}

}  // namespace

long ParseLockPid(std::string_view bytes) {
    // Text lock files hold no NUL, and a binary PID below 2^24 always does (its high byte), so
    // four bytes with a NUL are the binary form even where they begin like "1 " in text.
    if (bytes.size() == sizeof(std::int32_t) && bytes.find('\0') != std::string_view::npos) {
        std::int32_t nBinary = 0;
        std::memcpy(&nBinary, bytes.data(), sizeof nBinary);
        return nBinary >= 1 ? nBinary : 0;
    }
    std::size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    const std::size_t nDigits = i;
    long long nPid = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && nPid <= INT_MAX) {
        nPid = nPid * 10 + (bytes[i] - '0');
        ++i;
    }
    if (i > nDigits && (i == bytes.size() || IsBlank(bytes[i]))) {
        return nPid >= 1 && nPid <= INT_MAX ? static_cast<long>(nPid) : 0;
    }
    return 0;
}

LockFileState InspectLockFile(const std::string& szFile) {
    LockFileState state;
    struct stat st {};
    if (::lstat(szFile.c_str(), &st) != 0) {
        if (errno == ENOENT) return state;
        state.kind = LockFileState::kUnreadable;
        state.szWhat = "cannot be examined: " + ErrorText(errno);
        return state;
    }
    // Only a regular file is opened: a FIFO would block the open or the read, a device would be
    // opened for real, and a link could lead anywhere.
    if (!S_ISREG(st.st_mode)) {
        state.kind = LockFileState::kNotAFile;
        state.szWhat = KindOfFile(st.st_mode);
        return state;
    }
    const int fd =
        ::open(szFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int nErr = errno;
        if (nErr == ENOENT) return state;
        state.kind = nErr == ELOOP ? LockFileState::kNotAFile : LockFileState::kUnreadable;
        state.szWhat = nErr == ELOOP ? "a symbolic link" : "cannot be read: " + ErrorText(nErr);
        return state;
    }
    // It may have been swapped for something else after the look above.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        state.kind = LockFileState::kNotAFile;
        state.szWhat = KindOfFile(st.st_mode);
        return state;
    }
    char buf[64];
    const ssize_t nRead = ::read(fd, buf, sizeof buf);
    const int nReadErr = errno;
    ::close(fd);
    if (nRead < 0) {
        state.kind = LockFileState::kUnreadable;
        state.szWhat = "cannot be read: " + ErrorText(nReadErr);
        return state;
    }
    state.nDevice = st.st_dev;
    state.nInode = st.st_ino;
    state.nPid = ParseLockPid(std::string_view(buf, static_cast<size_t>(nRead)));
    state.kind = LockFileState::kStale;
    if (state.nPid <= 0) {
        state.szWhat = "it holds no process number";
    } else if (state.nPid == ::getpid()) {
        state.szWhat = "left by this process";
    } else if (::kill(static_cast<pid_t>(state.nPid), 0) == 0 || errno == EPERM) {
        state.kind = LockFileState::kHeld;
    } else {
        state.szWhat = "process " + std::to_string(state.nPid) + " is gone";
    }
    return state;
}

int CUucpLock::Create(const std::string& szFile) {
    // Written under a name of its own and linked into place, so that no other program ever
    // finds the lock file empty and takes it for a stale one.
    const std::string szTemp = m_szDir + "/LTMP." + std::to_string(::getpid());
    const int nFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(szTemp.c_str(), nFlags, 0644);
    if (fd < 0 && errno == EEXIST) {
        ::unlink(szTemp.c_str());  // left by an earlier process with this PID
        fd = ::open(szTemp.c_str(), nFlags, 0644);
    }
    if (fd >= 0) {
        const bool bWritten = WritePid(fd);
        ::close(fd);
        const int nLinked = bWritten ? ::link(szTemp.c_str(), szFile.c_str()) : -1;
        const int nErr = bWritten ? errno : EIO;
        ::unlink(szTemp.c_str());
        if (nLinked == 0) return 0;
        if (nErr == EEXIST || nErr == EIO) return nErr;
        // Otherwise the folder takes no hard links: the lock file is made in place.
    }
    fd = ::open(szFile.c_str(), nFlags, 0644);
    if (fd < 0) return errno;
    const bool bWritten = WritePid(fd);
    ::close(fd);
    if (!bWritten) {
        ::unlink(szFile.c_str());
        return EIO;
    }
    return 0;
}

std::string DefaultLockDir() {
    const char* szEnv = std::getenv("PELKAM_LOCK_DIR");
    return (szEnv && *szEnv) ? szEnv : "/var/lock";
}

std::string UucpLockFile(const std::string& szDir, const std::string& szDevicePath) {
    std::string szDevice = szDevicePath;
    if (char* szReal = ::realpath(szDevicePath.c_str(), nullptr)) {
        szDevice = szReal;
        std::free(szReal);
    }
    std::string szName = szDevice.rfind("/dev/", 0) == 0 ? szDevice.substr(5)
                                                         : szDevice.substr(szDevice.rfind('/') + 1);
    for (char& c : szName)
        if (c == '/') c = '_';
    return szDir + "/LCK.." + szName;
}

bool CUucpLock::Refuse(std::string szDetail) {
    m_nError = EBUSY;
    m_szDetail = std::move(szDetail);
    return false;
}

bool CUucpLock::Take(const std::string& szDevicePath) {
    m_nError = 0;
    m_szDetail.clear();
    if (::access(m_szDir.c_str(), W_OK) != 0) return true;  // best effort only
    const std::string szFile = UucpLockFile(m_szDir, szDevicePath);
    for (int nTry = 0; nTry < 3; ++nTry) {
        const int nErr = Create(szFile);
        if (nErr == 0) {
            m_szFile = szFile;
            return true;
        }
        if (nErr != EEXIST) return true;  // cannot lock here: go without
        const LockFileState state = InspectLockFile(szFile);
        switch (state.kind) {
            case LockFileState::kMissing:
                break;
            case LockFileState::kHeld:
                return Refuse("lock file " + szFile + " held by process " +
                              std::to_string(state.nPid));
            case LockFileState::kUnreadable:
                return Refuse("lock file " + szFile + " " + state.szWhat);
            case LockFileState::kNotAFile:
                return Refuse(szFile + " is " + state.szWhat +
                              ", not a lock file; remove it to use the port");
            case LockFileState::kStale: {
                // Only the file looked at; unlink removes a link itself, never what it names.
                struct stat st {};
                if (::lstat(szFile.c_str(), &st) == 0 && st.st_dev == state.nDevice &&
                    st.st_ino == state.nInode && ::unlink(szFile.c_str()) != 0 && errno != ENOENT) {
                    return Refuse("stale lock file " + szFile + " (" + state.szWhat +
                                  ") cannot be removed: " + ErrorText(errno));
                }
                break;
            }
        }
    }
    return Refuse("lock file " + szFile + " keeps coming back");
}

void CUucpLock::Release() {
    if (!m_szFile.empty()) ::unlink(m_szFile.c_str());
    m_szFile.clear();
}

}  // namespace pelkam
