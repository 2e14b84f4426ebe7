// CUucpLock: the UUCP lock file LCK..<device> that marks a serial device busy for other programs.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace pelkam {

// What a file found where the lock file goes says about the port.
struct LockFileState {
    enum Kind {
        kMissing,     // nothing there (any more)
        kStale,       // a lock file without the PID of a live process: may be replaced
        kHeld,        // the lock of the live process nPid
        kUnreadable,  // a lock file that cannot be read: its owner is unknown
        kNotAFile,    // a directory, FIFO, symbolic link, ...: no lock a program made
    };
    Kind kind = kMissing;
    long nPid = 0;
    std::string szWhat;  // kStale, kUnreadable, kNotAFile: why, or what it is ("a FIFO")
    dev_t nDevice = 0;   // kStale: the file looked at, so that only it is removed
    ino_t nInode = 0;
};

// The PID that lock file contents hold: decimal digits, blanks around them, and anything after a
// blank (minicom adds its name and the user's); or exactly four bytes with a NUL among them, a
// binary PID (the old UUCP form). 0 when they hold none (a PID below 1 is none either).
long ParseLockPid(std::string_view bytes);

// Looks at szFile without following a link, without opening anything but a regular file and
// without blocking. A process counts as live when it exists, also when it belongs to another user
// (kill gives EPERM); this process's own PID counts as a leftover, since the device's own lock
// (flock) has already kept out every other opener in it.
LockFileState InspectLockFile(const std::string& szFile);

// The lock folder when none is given: PELKAM_LOCK_DIR if set, else /var/lock.
std::string DefaultLockDir();

// The lock file of the device szDevicePath in szDir: named after the device itself, so a link
// such as /dev/serial/by-id/... meets the same lock ("/dev/pts/3" gives "LCK..pts_3").
std::string UucpLockFile(const std::string& szDir, const std::string& szDevicePath);

class CUucpLock {
  public:
    // szDir: the lock folder. One that is not writable takes no lock file (Take succeeds).
    explicit CUucpLock(std::string szDir) : m_szDir(std::move(szDir)) {}
    ~CUucpLock() { Release(); }
    CUucpLock(const CUucpLock&) = delete;
    CUucpLock& operator=(const CUucpLock&) = delete;

    // Takes the lock of the device szDevicePath (UucpLockFile); a stale lock file is replaced.
    // False when the port is locked or something else is in the lock's place: Error() is EBUSY and
    // Detail() names the file and why.
    bool Take(const std::string& szDevicePath);
    // Removes the lock file this object made, if any.
    void Release();

    const std::string& File() const { return m_szFile; }
    int Error() const { return m_nError; }
    const std::string& Detail() const { return m_szDetail; }

  private:
    // 0 made, EEXIST something is there, another errno: no lock file can be made here.
    int Create(const std::string& szFile);
    bool Refuse(std::string szDetail);

    std::string m_szDir;
    std::string m_szFile;  // the one we made
    int m_nError = 0;
    std::string m_szDetail;
};

}  // namespace pelkam
