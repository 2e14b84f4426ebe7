// The atomic save of a file, its temporaries and their clean-up, and the stamp and whole read
// that tell whether another program changed the file.
#include "platform/atomic_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace pelkam {

namespace {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads a regular file whole; a file that grows while it is read is read to its end.
int ReadWhole(int fd, std::size_t nSize, std::string* pBytes) {
    std::string& bytes = *pBytes;
    // One byte more than the file, so that seeing its end takes no second buffer.
    bytes.resize(nSize + 1);
    std::size_t nHave = 0;
    for (;;) {
        if (nHave == bytes.size()) bytes.resize(bytes.size() + 65536);
        ssize_t n = ::read(fd, bytes.data() + nHave, bytes.size() - nHave);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        nHave += static_cast<std::size_t>(n);
        if (nHave >= kMaxFileBytes) return EFBIG;
    }
    bytes.resize(nHave);
    return 0;
}

// The temporaries of a save of szName: "." (hidden, as people seldom start a name so), the name,
// this program's marker, and mkstemp's six letters or digits. A person's own "Pelkam.Dat.backup"
// or "Pelkam.ini.201226" never has that shape, so the clean-up never takes one for a left-over.
constexpr std::string_view kTemporaryMarker = ".pelkam-save-";
constexpr std::size_t kTemporaryRandom = 6;

std::string TemporaryTemplate(std::string_view szName) {
    return "." + std::string(szName) + std::string(kTemporaryMarker) +
           std::string(kTemporaryRandom, 'X');
}

bool IsTemporaryName(std::string_view szEntry, std::string_view szName) {
    const std::size_t nFixed = 1 + szName.size() + kTemporaryMarker.size();
    if (szEntry.size() != nFixed + kTemporaryRandom || szEntry[0] != '.' ||
        szEntry.substr(1, szName.size()) != szName ||
        szEntry.substr(1 + szName.size(), kTemporaryMarker.size()) != kTemporaryMarker) {
        return false;
    }
    for (char c : szEntry.substr(nFixed)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// The folder of a path, with its slash ("" for a name in the working directory).
std::string FolderOf(const std::string& szPath) {
    const std::size_t nSlash = szPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : szPath.substr(0, nSlash + 1);
}

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// Where a save of szPath writes, into *pszTarget: szPath, or the end of the chain of symbolic
// links it starts, each relative to the folder of the link that names it. 0, or the errno of a
// chain that cannot be followed to a place the save can write: too long (ELOOP), or its end in a
// folder that is not there; *pszTarget then names where it led.
int FollowLinks(const std::string& szPath, std::string* pszTarget) {
    std::string& szAt = *pszTarget;
    szAt = szPath;
    for (int nLinks = 0;; ++nLinks) {
        struct stat st {};
        if (::lstat(szAt.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (nLinks == kMaxLinks) return ELOOP;
        std::string szLink(PATH_MAX, '\0');
        const ssize_t n = ::readlink(szAt.c_str(), szLink.data(), szLink.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) == szLink.size()) return ENAMETOOLONG;
        szLink.resize(static_cast<std::size_t>(n));
        szAt = szLink[0] == '/' ? szLink : FolderOf(szAt) + szLink;
    }
    if (szAt == szPath) return 0;
    // The temporary file goes beside the target, so its folder must be there.
    const std::string szFolder = FolderOf(szAt);
    struct stat dir {};
    if (::stat(szFolder.empty() ? "." : szFolder.c_str(), &dir) != 0) return errno;
    return S_ISDIR(dir.st_mode) ? 0 : ENOTDIR;
}

FileStamp StampOf(const struct stat& st) {
    return {true,
            static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes what saves of szPath killed before their rename left: regular files of this user
// with a temporary name of szPath. Links are never followed, and a file whose lock a running
// save holds is left to it.
void RemoveStaleTemporaries(const std::string& szPath) {
    std::size_t nSlash = szPath.rfind('/');
    std::string szDir = nSlash == std::string::npos ? "." : szPath.substr(0, nSlash + 1);
    std::string szName = nSlash == std::string::npos ? szPath : szPath.substr(nSlash + 1);
    int dirFd = ::open(szDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    int listFd = ::dup(dirFd);
    DIR* pDir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (pDir == nullptr) {
        if (listFd >= 0) ::close(listFd);
        ::close(dirFd);
        return;
    }
    while (dirent* pEntry = readdir(pDir)) {
        const char* szEntry = pEntry->d_name;
        if (!IsTemporaryName(szEntry, szName)) continue;
        struct stat st {};
        if (fstatat(dirFd, szEntry, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid()) {
            continue;
        }
        int fd = openat(dirFd, szEntry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        if (fstat(fd, &opened) == 0 && SameFile(opened, st) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirFd, szEntry, 0);
        }
        ::close(fd);
    }
    closedir(pDir);
    ::close(dirFd);
}

// Creates the temporary file for a save of szTarget and takes its lock, so that another
// program's clean-up leaves it alone; gives the descriptor or -1 with errno.
int CreateTemporary(const std::string& szTarget, std::string* pszTemp) {
    for (int nTry = 0;; ++nTry) {
        const std::size_t nSlash = szTarget.rfind('/');
        const std::size_t nName = nSlash == std::string::npos ? 0 : nSlash + 1;
        *pszTemp = szTarget.substr(0, nName) + TemporaryTemplate(szTarget.substr(nName));
        int fd = mkstemp(pszTemp->data());
        if (fd < 0) return -1;
        struct stat opened {
        }, named{};
        // A clean-up may have taken the new file for a left-over before the lock was taken.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
            lstat(pszTemp->c_str(), &named) == 0 && SameFile(opened, named)) {
            return fd;
        }
        ::close(fd);
        if (nTry == 3) {
            errno = EBUSY;
            return -1;
        }
    }
}

}  // namespace

FileResult ReadWholeFile(const std::string& szPath, std::string* pBytes, FileStamp* pStamp) {
    pBytes->clear();
    *pStamp = {};
    // O_NONBLOCK: a FIFO in the file's place must not hang the program.
    int fd = ::open(szPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return FileResult::Failure(FileStep::kRead, szPath, errno);
    }
    struct stat st {};
    std::string bytes;
    int nErr = 0;
    FileReason reason = FileReason::kSystem;
    if (fstat(fd, &st) != 0) {
        nErr = errno;
    } else if (*pStamp = StampOf(st); S_ISDIR(st.st_mode)) {
        nErr = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        reason = FileReason::kNotRegularFile;
    } else if (static_cast<std::uint64_t>(st.st_size) >= kMaxFileBytes) {
        reason = FileReason::kTooLarge;
    } else {
        nErr = ReadWhole(fd, static_cast<std::size_t>(st.st_size), &bytes);
        if (nErr == EFBIG) reason = FileReason::kTooLarge;
    }
    ::close(fd);
    if (nErr != 0 || reason != FileReason::kSystem) {
        return FileResult::Failure(FileStep::kRead, szPath,
                                   reason == FileReason::kSystem ? nErr : 0, reason);
    }
    *pBytes = std::move(bytes);
    return {};
}

bool IsFileAsStamped(const std::string& szPath, const FileStamp& stamp, const std::string* pBytes) {
    struct stat st {};
    if (::stat(szPath.c_str(), &st) != 0) return !stamp.bExists;
    if (!(StampOf(st) == stamp)) return false;
    if (pBytes == nullptr) return true;
    const int fd = ::open(szPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::string bytes;
    const int nErr = ReadWhole(fd, static_cast<std::size_t>(st.st_size), &bytes);
    ::close(fd);
    return nErr == 0 && bytes == *pBytes;
}

FileResult WriteNewFile(const std::string& szPath, std::string_view szBytes) {
    int fd = ::open(szPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return FileResult::Failure(FileStep::kWrite, szPath, errno);
    int nErr = WriteAll(fd, szBytes) ? 0 : errno;
    if (nErr == 0 && ::fsync(fd) != 0) nErr = errno;
    if (::close(fd) != 0 && nErr == 0) nErr = errno;
    return nErr == 0 ? FileResult{} : FileResult::Failure(FileStep::kWrite, szPath, nErr);
}

CChunkWriter::CChunkWriter(int fd) : m_hFile(fd) { m_buffer.reserve(kChunk); }

int CChunkWriter::Finish() {
    Flush();
    return m_nErr;
}

void CChunkWriter::Flush() {
    Write(m_buffer);
    m_buffer.clear();
}

void CChunkWriter::Write(std::string_view text) {
    if (m_nErr == 0 && !WriteAll(m_hFile, text)) m_nErr = errno;
}

CAtomicSave::CAtomicSave(std::string szPath) : m_szPath(std::move(szPath)) {}

CAtomicSave::~CAtomicSave() {
    if (!m_szTemp.empty()) ::unlink(m_szTemp.c_str());
}

FileResult CAtomicSave::Prepare() {
    if (const int nErr = FollowLinks(m_szPath, &m_szTarget); nErr != 0) {
        return FileResult::LinkFailure(m_szPath, nErr, m_szTarget);
    }
    RemoveStaleTemporaries(m_szTarget);
    return {};
}

FileResult CAtomicSave::WriteTemporary(const std::function<void(CChunkWriter&)>& fnFill) {
    std::string szTemp;
    int fd = CreateTemporary(m_szTarget, &szTemp);
    if (fd < 0) return FileResult::Failure(FileStep::kCreateTemporary, m_szPath, errno);
    m_szTemp = std::move(szTemp);
    struct stat st {};
    fchmod(fd, ::stat(m_szTarget.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    CChunkWriter writer(fd);
    fnFill(writer);
    int nErr = writer.Finish();
    if (nErr == 0 && ::fsync(fd) != 0) nErr = errno;
    if (nErr != 0) {
        ::close(fd);
        return Abandon(FileStep::kWrite, nErr);
    }
    struct stat written {};
    if (::fstat(fd, &written) != 0) nErr = errno;
    if (::close(fd) != 0 || nErr != 0) return Abandon(FileStep::kWrite, nErr != 0 ? nErr : errno);
    m_written = StampOf(written);
    return {};
}

FileResult CAtomicSave::Replace(const RenameStep& fnRename) {
    const int nRenamed =
        fnRename ? fnRename(m_szTemp, m_szTarget) : ::rename(m_szTemp.c_str(), m_szTarget.c_str());
    if (nRenamed != 0) return Abandon(FileStep::kReplace, errno);
    m_szTemp.clear();

    std::size_t nSlash = m_szTarget.rfind('/');
    std::string szDir = nSlash == std::string::npos ? "." : m_szTarget.substr(0, nSlash + 1);
    int dirFd = ::open(szDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

FileResult CAtomicSave::Abandon(FileStep step, int nErrno) {
    if (!m_szTemp.empty()) ::unlink(m_szTemp.c_str());
    m_szTemp.clear();
    return FileResult::Failure(step, m_szPath, nErrno);
}

}  // namespace pelkam
