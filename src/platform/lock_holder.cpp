// The holder of a flock, from /proc/locks, and a process's name, from /proc.
#include "platform/lock_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <string_view>

namespace pelkam {

// The lock is matched by device and inode, not by name, so another path or a symbolic link to the
// same file finds the same holder. The answer is a snapshot: the lock may change hands before the
// caller uses it.
long FlockHolder(const std::string& szPath) {
    struct stat st {};
    if (::stat(szPath.c_str(), &st) != 0) return 0;
    std::FILE* pLocks = std::fopen("/proc/locks", "re");
    if (!pLocks) return 0;
    long nHolder = 0;
    char szLine[256];
    while (nHolder == 0 && std::fgets(szLine, sizeof szLine, pLocks)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 00:19:3 0 EOF"; a waiter's line has "->" for a kind.
        char szKind[16];
        long nPid = 0;
        unsigned nMajor = 0, nMinor = 0;
        unsigned long nInode = 0;
        // Five counts the stored fields only, not the skipped ones. The device is in hexadecimal
        // and the inode in decimal: 00:19:3 is major 0, minor 25, inode 3.
        if (std::sscanf(szLine, "%*d: %15s %*s %*s %ld %x:%x:%lu", szKind, &nPid, &nMajor, &nMinor,
                        &nInode) == 5 &&
            std::string_view(szKind) == "FLOCK" && makedev(nMajor, nMinor) == st.st_dev &&
            nInode == st.st_ino)
            nHolder = nPid;
    }
    std::fclose(pLocks);
    return nHolder;
}

// A process that has ended meanwhile has no comm file, which gives the empty name.
std::string ProcessName(long nPid) {
    std::FILE* pComm = std::fopen(("/proc/" + std::to_string(nPid) + "/comm").c_str(), "re");
    if (!pComm) return {};
    char szName[64] = {};
    const bool bRead = std::fgets(szName, sizeof szName, pComm) != nullptr;
    std::fclose(pComm);
    std::string sz = bRead ? szName : "";
    if (!sz.empty() && sz.back() == '\n') sz.pop_back();
    return sz;
}

}  // namespace pelkam
