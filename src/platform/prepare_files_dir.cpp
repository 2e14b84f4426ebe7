// The XDG configuration folder of the files, folders created for them, and the hold on one.
#include "platform/prepare_files_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/lock_holder.h"

namespace pelkam {

namespace {

constexpr mode_t kFolderMode = 0700;

std::string AbsoluteEnv(const char* szName) {
    const char* sz = std::getenv(szName);
    return sz != nullptr && sz[0] == '/' ? std::string(sz) : std::string();
}

// The folder szDir is in ("" for a name relative to the working directory).
std::string ParentOf(const std::string& szDir) {
    std::size_t nEnd = szDir.find_last_not_of('/');
    if (nEnd == std::string::npos) return {};  // "/" or ""
    const std::size_t nSlash = szDir.rfind('/', nEnd);
    if (nSlash == std::string::npos) return {};
    const std::size_t nParentEnd = szDir.find_last_not_of('/', nSlash);
    return nParentEnd == std::string::npos ? std::string("/") : szDir.substr(0, nParentEnd + 1);
}

}  // namespace

std::string ConfigHomeFilesDir() {
    std::string szBase = AbsoluteEnv("XDG_CONFIG_HOME");
    if (szBase.empty()) {
        const std::string szHome = AbsoluteEnv("HOME");
        if (szHome.empty()) return {};
        szBase = szHome + (szHome.back() == '/' ? "" : "/") + ".config";
    }
    return szBase + (szBase.back() == '/' ? "" : "/") + "pelkam";
}

int CheckFilesDir(const std::string& szDir) {
    struct stat st {};
    if (::stat(szDir.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

FolderProblem PrepareFilesDir(const std::string& szDir) {
    struct stat st {};
    if (::stat(szDir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? FolderProblem{} : FolderProblem{ENOTDIR, szDir};
    }
    const int nErr = errno;
    if (nErr != ENOENT && nErr != ENOTDIR) return {nErr, szDir};
    // A parent is missing, or is no folder: that parent is the one to make, or to name.
    if (const std::string szParent = ParentOf(szDir); !szParent.empty()) {
        FolderProblem parent = PrepareFilesDir(szParent);
        if (parent.nErrno != 0) return parent;
    } else if (nErr == ENOTDIR) {
        return {nErr, szDir};
    }
    if (::mkdir(szDir.c_str(), kFolderMode) != 0 && errno != EEXIST) return {errno, szDir};
    // Made by someone else meanwhile: what matters is that it is a folder now.
    const int nMade = CheckFilesDir(szDir);
    return {nMade, nMade == 0 ? std::string() : szDir};
}

CFolderHold::~CFolderHold() {
    if (m_hFolder >= 0) ::close(m_hFolder);
}

FolderHoldProblem CFolderHold::Take(const std::string& szDir) {
    FolderHoldProblem problem;
    const int fd = ::open(szDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem.nErrno = errno;
        return problem;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem.nErrno = errno;
        ::close(fd);
        if (problem.nErrno == EWOULDBLOCK) {
            problem.nHolderPid = FlockHolder(szDir);
            if (problem.nHolderPid > 0) problem.szHolderName = ProcessName(problem.nHolderPid);
        }
        return problem;
    }
    if (m_hFolder >= 0) ::close(m_hFolder);
    m_hFolder = fd;
    return problem;
}

}  // namespace pelkam
