// The INI reader and writer: the file's bytes kept as read with a line table and an
// open-addressing key index over them, and the atomic save.
#include "platform/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/text.h"

namespace pelkam {

namespace {

constexpr std::uint8_t kKeyLine = 1;
constexpr std::uint8_t kHeaderLine = 2;
constexpr std::uint8_t kRemoved = 4;
constexpr std::uint8_t kAddedKey = 8;  // a key line that a write added to its section
constexpr std::uint8_t kModified = 16;
constexpr std::uint8_t kInBlock = 32;  // the text is in a text block, not in the file's bytes
constexpr std::uint8_t kIndexed = 64;  // the index holds this line (the first of its name)

constexpr std::uint32_t kHeaderSlot = 0xFFFFFFFF;
// The texts of writes go into blocks of this size (a longer text gets a block of its own),
// which never move once filled.
constexpr int kBlockShift = 16;
constexpr std::size_t kTextBlock = std::size_t{1} << kBlockShift;
constexpr std::size_t kMaxBlocks = std::size_t{1} << 16;
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 31;
constexpr std::size_t kWriteChunk = 256 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool IsBlankLine(std::string_view text) { return Trim(text).empty(); }

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The bytes of a name as matching sees them, one at a time: single-byte letters folded, both
// bytes of a double-byte character as they are (its second byte may be a letter).
class CFoldedBytes {
  public:
    explicit CFoldedBytes(std::string_view name) : m_name(name) {}
    char Next() {
        char c = m_name[m_i++];
        if (m_bSecond) {
            m_bSecond = false;
            return c;
        }
        if (m_i < m_name.size() && IsCp932LeadByte(static_cast<unsigned char>(c)) &&
            IsCp932TrailByte(static_cast<unsigned char>(m_name[m_i]))) {
            m_bSecond = true;
            return c;
        }
        return FoldAscii(c);
    }

  private:
    std::string_view m_name;
    std::size_t m_i = 0;
    bool m_bSecond = false;
};

std::uint64_t HashName(std::string_view name, std::uint64_t nSeed) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ nSeed;
    CFoldedBytes folded(name);
    for (std::size_t i = 0; i < name.size(); ++i) {
        h ^= static_cast<unsigned char>(folded.Next());
        h *= 0x100000001b3ULL;
    }
    // FNV leaves the high bits weak, and the slot is taken from them.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    CFoldedBytes x(a), y(b);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (x.Next() != y.Next()) return false;
    }
    return true;
}

struct KeyLineParts {
    std::size_t nKeyBegin = 0, nKeyEnd = 0, nValueBegin = 0, nValueEnd = 0;
};

// A key line is "key = value"; '=' never occurs inside a double-byte character.
bool ParseKeyLine(std::string_view text, KeyLineParts* pParts) {
    std::size_t nEq = text.find('=');
    if (nEq == std::string_view::npos) return false;
    std::size_t b = 0, e = nEq;
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    if (b == e) return false;
    std::size_t vb = nEq + 1, ve = text.size();
    while (vb < ve && IsBlank(text[vb])) ++vb;
    while (ve > vb && IsBlank(text[ve - 1])) --ve;
    *pParts = {b, e, vb, ve};
    return true;
}

std::string_view KeyOf(std::string_view text) {
    KeyLineParts parts;
    ParseKeyLine(text, &parts);
    return text.substr(parts.nKeyBegin, parts.nKeyEnd - parts.nKeyBegin);
}

// The name of a section header "[name]", or false; ']' is searched for character by character,
// since it is a valid second byte of a double-byte character.
bool ParseSectionHeader(std::string_view text, std::string_view* pName) {
    std::string_view t = Trim(text);
    if (t.empty() || t[0] != '[') return false;
    std::size_t nClose = std::string_view::npos;
    for (std::size_t i = 1; i < t.size();) {
        std::size_t n = Cp932CharLength(t.substr(i));
        if (n == 1 && t[i] == ']') nClose = i;
        i += n;
    }
    if (nClose == std::string_view::npos) return false;
    *pName = Trim(t.substr(1, nClose - 1));
    return true;
}

// File names compare by ASCII's case rules, not the locale's: the window program runs in the
// user's locale, and in a Turkish one strcasecmp would not take "PELKAM.INI" for "Pelkam.ini".
bool SameFileNameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

// The entry of szDir whose name equals szName without regard to case; the exact name wins.
std::string FindNameNoCase(const std::string& szDir, const std::string& szName) {
    DIR* pDir = opendir(szDir.c_str());
    if (pDir == nullptr) return szName;
    std::string szFound;
    while (dirent* pEntry = readdir(pDir)) {
        const char* szEntry = pEntry->d_name;
        if (std::strcmp(szEntry, szName.c_str()) == 0) {
            szFound = szName;
            break;
        }
        if (SameFileNameNoCase(szEntry, szName) && (szFound.empty() || szFound > szEntry)) {
            szFound = szEntry;
        }
    }
    closedir(pDir);
    return szFound.empty() ? szName : szFound;
}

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

// Collects the saved text in chunks and writes each to a file; remembers the first failure.
class CChunkWriter {
  public:
    explicit CChunkWriter(int fd) : m_fd(fd) { m_buffer.reserve(kWriteChunk); }
    void operator()(std::string_view text) {
        if (m_buffer.size() + text.size() > kWriteChunk) Flush();
        if (text.size() >= kWriteChunk) {
            Write(text);
        } else {
            m_buffer.append(text);
        }
    }
    // 0 when everything was written, else the errno of the failure.
    int Finish() {
        Flush();
        return m_nErr;
    }

  private:
    void Flush() {
        Write(m_buffer);
        m_buffer.clear();
    }
    void Write(std::string_view text) {
        if (m_nErr == 0 && !WriteAll(m_fd, text)) m_nErr = errno;
    }
    int m_fd;
    int m_nErr = 0;
    std::string m_buffer;
};

}  // namespace

namespace {

std::string Words(const FileResult& r) {
    const std::string szWhy = FileReasonText(r);
    switch (r.step) {
        case FileStep::kNone:
            return {};
        case FileStep::kRead:
            return r.szPath + ": cannot read: " + szWhy;
        case FileStep::kKeptUnread:
            return r.szPath + ": not saved, since the existing file could not be read (" + szWhy +
                   ")";
        case FileStep::kNotReadAtStart:
            return r.szPath + ": not saved, since it could not be read at start-up";
        case FileStep::kNoName:
            return "no file name to save to";
        case FileStep::kCreateTemporary:
            return r.szPath + ": cannot create a temporary file: " + szWhy;
        case FileStep::kWrite:
            return r.szPath + ": cannot write: " + szWhy;
        case FileStep::kReplace:
            return r.szPath + ": cannot replace the file: " + szWhy;
        case FileStep::kChanged:
            return r.szPath + ": not saved, since another program changed it after it was read";
        case FileStep::kFollowLink:
            return r.szPath + ": cannot save where the link points (" + r.szTarget + "): " + szWhy;
        case FileStep::kCharactersReplaced:
            return r.szPath + ": characters that cp932 cannot hold were saved as '?' in row " +
                   r.szRows;
    }
    return {};
}

}  // namespace

FileResult FileResult::Failure(FileStep step, std::string szPath, int nErrno, FileReason reason) {
    FileResult r;
    r.bOk = false;
    r.step = step;
    r.szPath = std::move(szPath);
    r.nErrno = nErrno;
    r.reason = reason;
    r.szError = Words(r);
    return r;
}

FileResult FileResult::Caution(FileStep step, std::string szPath, std::string szRows) {
    FileResult r;
    r.step = step;
    r.szPath = std::move(szPath);
    r.szRows = std::move(szRows);
    r.szError = Words(r);
    return r;
}

std::string FileReasonText(const FileResult& result) {
    switch (result.reason) {
        case FileReason::kNotRegularFile:
            return "not a regular file";
        case FileReason::kTooLarge:
            return "2 GiB or more, too large for a settings or list file";
        case FileReason::kNotCp932:
            return "a value has characters that cp932 cannot hold";
        case FileReason::kSystem:
            break;
    }
    return result.nErrno != 0 ? std::strerror(result.nErrno) : std::string();
}

int LeadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    long long nValue = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        nValue = nValue * 10 + (text[i] - '0');
        if (nValue > static_cast<long long>(INT_MAX) + 1)
            nValue = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative) return static_cast<int>(-nValue);
    return nValue > INT_MAX ? INT_MAX : static_cast<int>(nValue);
}

void CProfile::ReserveKeys(std::size_t nKeys) { GrowIndex(nKeys + 16); }

void CProfile::Reset() {
    m_szFile.clear();
    m_blocks.clear();
    m_lines.clear();
    m_addedKeys.clear();
    m_slots.clear();
    m_nIndexed = 0;
    m_nChangedLines = 0;
    m_nLastHeader = kNoLine;
    m_nLastLine = kNoLine;
    m_szFoundSection.clear();
    m_nFoundHeader = kNoLine;
    m_nNextLine = kNoLine;
    m_nNextSection = kNoLine;
    m_szPath.clear();
    m_unreadable = {};
    m_bByteOrderMark = false;
    m_stamp = {};
    m_bSaved = false;
}

FileResult CProfile::Load(const std::string& szDir, const std::string& szFileName) {
    Reset();
    std::string szDirectory = szDir.empty() ? "." : szDir;
    std::string szName = FindNameNoCase(szDirectory, szFileName);
    m_szPath = szDirectory + (szDirectory.back() == '/' ? "" : "/") + szName;

    // O_NONBLOCK: a FIFO in the file's place must not hang the program.
    int fd = ::open(m_szPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        m_unreadable = FileResult::Failure(FileStep::kRead, m_szPath, errno);
        return m_unreadable;
    }
    struct stat st {};
    std::string bytes;
    int nErr = 0;
    FileReason reason = FileReason::kSystem;
    if (fstat(fd, &st) != 0) {
        nErr = errno;
    } else if (m_stamp = StampOf(st); S_ISDIR(st.st_mode)) {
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
        m_unreadable = FileResult::Failure(FileStep::kRead, m_szPath,
                                           reason == FileReason::kSystem ? nErr : 0, reason);
        return m_unreadable;
    }
    m_szFile = std::move(bytes);
    ParseText();
    return {};
}

void CProfile::Parse(std::string_view bytes) {
    Reset();
    if (bytes.size() >= kMaxFileBytes) {
        m_unreadable = FileResult::Failure(FileStep::kRead, m_szPath, 0, FileReason::kTooLarge);
        return;
    }
    m_szFile = std::string(bytes);
    ParseText();
}

void CProfile::ParseText() {
    std::string_view bytes = m_szFile;
    // An editor may have saved the file with a UTF-8 byte order mark, which would hide the
    // first section header; it is kept for the save.
    std::size_t nAt = 0;
    m_bByteOrderMark = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (m_bByteOrderMark) nAt = 3;
    // Counted first, so the line table and the index are allocated once, at their size.
    std::size_t nLines =
        static_cast<std::size_t>(std::count(bytes.begin() + nAt, bytes.end(), '\n'));
    if (!bytes.empty() && bytes.back() != '\n' && bytes.size() > nAt) ++nLines;
    m_lines.reserve(nLines);
    // Room for a few more keys, as the exit save of a list that grew adds them.
    GrowIndex(nLines + nLines / 16 + 16);
    // Each name's slot is far from the last one's: the names of a few lines are hashed and
    // their slots fetched ahead, then they are indexed in the file's order.
    struct Pending {
        std::uint32_t nLine, nSection, nTag;
        std::string_view name;
    };
    Pending pending[32];
    std::size_t nPending = 0;
    auto index = [&]() {
        for (std::size_t i = 0; i < nPending; ++i) {
            const Pending& p = pending[i];
            IndexLine(p.nLine, p.nSection, p.name, p.nTag);
        }
        nPending = 0;
    };
    auto queue = [&](std::uint32_t nLine, std::uint32_t nSection, std::string_view name) {
        std::uint32_t nTag = TagOf(nSection, name);
        __builtin_prefetch(&m_slots[HomeSlot(nTag)], 1);
        pending[nPending++] = {nLine, nSection, nTag, name};
        if (nPending == std::size(pending)) index();
    };
    std::uint32_t nHeader = kNoLine;
    while (nAt < bytes.size()) {
        std::size_t nEnd = bytes.find('\n', nAt);
        std::size_t nNext = nEnd == std::string_view::npos ? bytes.size() : nEnd + 1;
        if (nEnd == std::string_view::npos) nEnd = bytes.size();
        if (nEnd > nAt && bytes[nEnd - 1] == '\r') --nEnd;
        std::string_view text = bytes.substr(nAt, nEnd - nAt);
        auto nLine = static_cast<std::uint32_t>(m_lines.size());
        Line line{static_cast<std::uint32_t>(nAt), static_cast<std::uint32_t>(text.size()), 0};
        std::string_view name;
        KeyLineParts parts;
        if (ParseSectionHeader(text, &name)) {
            line.nFlags = kHeaderLine;
            m_lines.push_back(line);
            queue(nLine, kHeaderSlot, name);
            nHeader = nLine;
        } else if (nHeader != kNoLine && ParseKeyLine(text, &parts)) {
            line.nFlags = kKeyLine;
            m_lines.push_back(line);
            queue(nLine, nHeader, text.substr(parts.nKeyBegin, parts.nKeyEnd - parts.nKeyBegin));
        } else {
            m_lines.push_back(line);
        }
        nAt = nNext;
    }
    index();
    m_nLastHeader = nHeader;
    m_nLastLine = m_lines.empty() ? kNoLine : static_cast<std::uint32_t>(m_lines.size() - 1);
}

std::string_view CProfile::TextOf(const Line& line) const {
    if (!(line.nFlags & kInBlock)) return std::string_view(m_szFile).substr(line.nAt, line.nLength);
    const std::string& block = m_blocks[line.nAt >> kBlockShift];
    return std::string_view(block).substr(line.nAt & (kTextBlock - 1), line.nLength);
}

bool CProfile::StoreText(std::initializer_list<std::string_view> pieces, Line* pLine) {
    std::size_t nLength = 0;
    for (std::string_view piece : pieces) nLength += piece.size();
    // An offset in a block stays below kTextBlock, so that it fits its 16 bits. A block never
    // grows past what it reserved, so texts in it (a piece may be one) stay where they are.
    if (m_blocks.empty() || m_blocks.back().size() + nLength >= kTextBlock) {
        if (m_blocks.size() == kMaxBlocks) return false;
        m_blocks.emplace_back().reserve(std::max(kTextBlock, nLength));
    }
    std::string& block = m_blocks.back();
    pLine->nAt = static_cast<std::uint32_t>(((m_blocks.size() - 1) << kBlockShift) | block.size());
    pLine->nLength = static_cast<std::uint32_t>(nLength);
    pLine->nFlags |= kInBlock;
    for (std::string_view piece : pieces) block.append(piece);
    return true;
}

std::uint32_t CProfile::AppendLine(std::initializer_list<std::string_view> pieces,
                                   std::uint8_t nFlags) {
    Line line;
    if (!StoreText(pieces, &line)) return kNoLine;
    m_lines.push_back(line);
    SetFlags(m_lines.back(), line.nFlags | nFlags);
    return static_cast<std::uint32_t>(m_lines.size() - 1);
}

// Keeps the count of lines that differ from the loaded file: a removed or rewritten line of
// the file, or an added key that is still there.
void CProfile::SetFlags(Line& line, std::uint8_t nFlags) {
    auto differs = [](std::uint8_t n) {
        return (n & kAddedKey) ? !(n & kRemoved) : (n & (kRemoved | kModified)) != 0;
    };
    m_nChangedLines -= differs(line.nFlags);
    line.nFlags = nFlags;
    m_nChangedLines += differs(line.nFlags);
}

void CProfile::GrowIndex(std::size_t nEntries) {
    // At most 70% of the slots are used, so a probe ends after a few slots.
    std::size_t nSlots = nEntries + nEntries * 3 / 7 + 8;
    if (nSlots <= m_slots.size()) return;
    std::vector<Slot> old = std::move(m_slots);
    m_slots = {};
    m_slots.reserve(nSlots);
    // A large index is read at random: huge pages spare most of the page-table walks.
    constexpr std::uintptr_t kHugePage = 2 << 20;
    auto nBegin =
        (reinterpret_cast<std::uintptr_t>(m_slots.data()) + kHugePage - 1) & ~(kHugePage - 1);
    auto nEnd = (reinterpret_cast<std::uintptr_t>(m_slots.data() + nSlots)) & ~(kHugePage - 1);
    if (nEnd > nBegin) madvise(reinterpret_cast<void*>(nBegin), nEnd - nBegin, MADV_HUGEPAGE);
    m_slots.assign(nSlots, Slot{kNoLine, 0, 0});
    // The tag gives the home slot, so no name needs reading again; the names are distinct.
    for (const Slot& slot : old) {
        if (slot.nLine == kNoLine) continue;
        std::size_t i = HomeSlot(slot.nTag);
        while (m_slots[i].nLine != kNoLine) i = i + 1 == nSlots ? 0 : i + 1;
        m_slots[i] = slot;
    }
}

std::size_t CProfile::HomeSlot(std::uint32_t nTag) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(nTag) * m_slots.size()) >> 32);
}

std::string_view CProfile::NameOf(const Slot& slot) const {
    std::string_view text = TextOf(m_lines[slot.nLine]);
    if (slot.nSection != kHeaderSlot) return KeyOf(text);
    std::string_view name;
    ParseSectionHeader(text, &name);
    return name;
}

std::uint32_t CProfile::TagOf(std::uint32_t nSection, std::string_view name) {
    return static_cast<std::uint32_t>(HashName(name, nSection) >> 32);
}

std::size_t CProfile::Probe(std::uint32_t nSection, std::string_view name,
                            std::uint32_t nTag) const {
    std::size_t n = m_slots.size();
    for (std::size_t i = HomeSlot(nTag);; i = i + 1 == n ? 0 : i + 1) {
        const Slot& slot = m_slots[i];
        if (slot.nLine == kNoLine) return i;
        if (slot.nSection == nSection && slot.nTag == nTag && SameName(NameOf(slot), name)) {
            return i;
        }
    }
}

void CProfile::IndexLine(std::uint32_t nLine, std::uint32_t nSection, std::string_view name,
                         std::uint32_t nTag) {
    if ((m_nIndexed + 1) * 10 > m_slots.size() * 7) GrowIndex(m_nIndexed + m_nIndexed / 2 + 16);
    Slot& slot = m_slots[Probe(nSection, name, nTag)];
    if (slot.nLine != kNoLine) return;  // the first of equal names is the one found
    slot = Slot{nLine, nSection, nTag};
    m_lines[nLine].nFlags |= kIndexed;
    ++m_nIndexed;
}

std::uint32_t CProfile::FindHeader(std::string_view szSection) const {
    // A reader or writer of many keys names the same section each time.
    if (m_nFoundHeader != kNoLine && szSection == m_szFoundSection) return m_nFoundHeader;
    if (m_slots.empty()) return kNoLine;
    std::uint32_t nLine =
        m_slots[Probe(kHeaderSlot, szSection, TagOf(kHeaderSlot, szSection))].nLine;
    if (nLine != kNoLine) {
        m_szFoundSection = szSection;
        m_nFoundHeader = nLine;
    }
    return nLine;
}

std::uint32_t CProfile::FindKeyLine(std::uint32_t nHeader, std::string_view szKey,
                                    std::string_view* pValue, FreeSlot* pFree) const {
    // Keys are mostly asked for in the order of the file (Timer0, Timer1, ...): the line after
    // the last one found is tried first, which spares a cache miss in the index. It is in the
    // same section when it is a key line of the file, and the one the index gives when it is
    // indexed.
    std::uint32_t nLine = m_nNextLine;
    const bool bNext =
        nLine < m_lines.size() && m_nNextSection == nHeader &&
        (m_lines[nLine].nFlags & (kKeyLine | kIndexed | kAddedKey)) == (kKeyLine | kIndexed) &&
        SameName(KeyOf(TextOf(m_lines[nLine])), szKey);
    if (!bNext) {
        const std::uint32_t nTag = TagOf(nHeader, szKey);
        const std::size_t nSlot = Probe(nHeader, szKey, nTag);
        nLine = m_slots[nSlot].nLine;
        if (nLine == kNoLine) {
            if (pFree != nullptr) *pFree = {nSlot, nTag};
            return kNoLine;
        }
    }
    std::string_view text = TextOf(m_lines[nLine]);
    KeyLineParts parts;
    ParseKeyLine(text, &parts);
    *pValue = text.substr(parts.nValueBegin, parts.nValueEnd - parts.nValueBegin);
    m_nNextLine = nLine + 1;
    m_nNextSection = nHeader;
    return nLine;
}

bool CProfile::FindValue(std::string_view szSection, std::string_view szKey,
                         std::string_view* pValue) const {
    std::uint32_t nHeader = FindHeader(Trim(szSection));
    if (nHeader == kNoLine) return false;
    std::uint32_t nLine = FindKeyLine(nHeader, Trim(szKey), pValue);
    return nLine != kNoLine && !(m_lines[nLine].nFlags & kRemoved);
}

std::string_view CProfile::GetStringView(std::string_view szSection, std::string_view szKey) const {
    std::string_view value;
    return FindValue(szSection, szKey, &value) ? value : std::string_view();
}

bool CProfile::HasKey(std::string_view szSection, std::string_view szKey) const {
    std::string_view value;
    return FindValue(szSection, szKey, &value);
}

int CProfile::GetInt(std::string_view szSection, std::string_view szKey, int nDefault) const {
    std::string_view value = GetStringView(szSection, szKey);
    return value.empty() ? nDefault : LeadingInt(value);
}

void CProfile::WriteString(std::string_view szSection, std::string_view szKey,
                           std::string_view szValue) {
    // Names are matched as the reader sees them: without surrounding blanks.
    szSection = Trim(szSection);
    szKey = Trim(szKey);
    if (szKey.empty() || m_lines.size() >= kNoLine - 2) return;
    // Only LF ends a line for the reader; a CR inside a value is a byte like any other.
    std::string szClean;
    if (szValue.find('\n') != std::string_view::npos) {
        szClean = szValue;
        std::replace(szClean.begin(), szClean.end(), '\n', ' ');
        szValue = szClean;
    }
    const bool bRemove = szValue.empty();

    std::uint32_t nHeader = FindHeader(szSection);
    if (nHeader == kNoLine) {
        if (bRemove) return;
        // A blank line between the old last section and the new one, as people write them.
        if (m_nLastLine != kNoLine && !IsBlankLine(TextOf(m_lines[m_nLastLine]))) {
            AppendLine({}, 0);
        }
        nHeader = AppendLine({"[", szSection, "]"}, kHeaderLine);
        if (nHeader == kNoLine) return;
        IndexLine(nHeader, kHeaderSlot, szSection);
        m_nLastHeader = m_nLastLine = nHeader;
    }
    std::string_view value;
    FreeSlot free;
    std::uint32_t nLine = FindKeyLine(nHeader, szKey, &value, &free);
    if (nLine == kNoLine) {
        if (bRemove) return;
        nLine = AppendLine({szKey, "=", szValue}, kKeyLine | kAddedKey);
        if (nLine == kNoLine) return;
        // The slot the search ended on takes the key, unless the index has to grow first.
        if ((m_nIndexed + 1) * 10 <= m_slots.size() * 7) {
            m_slots[free.nSlot] = Slot{nLine, nHeader, free.nTag};
            m_lines[nLine].nFlags |= kIndexed;
            ++m_nIndexed;
        } else {
            IndexLine(nLine, nHeader, szKey, free.nTag);
        }
        m_addedKeys.push_back({nHeader, nLine});
        if (nHeader == m_nLastHeader) m_nLastLine = nLine;
        return;
    }
    Line& line = m_lines[nLine];
    if (bRemove) {
        SetFlags(line, line.nFlags | kRemoved);
        return;
    }
    // The same value (blanks around it aside) keeps the line as the file has it.
    std::uint8_t nFlags = line.nFlags & ~kRemoved;
    if (value != Trim(szValue)) {
        // The file's spelling of the name.
        if (!StoreText({KeyOf(TextOf(line)), "=", szValue}, &line)) return;
        nFlags = (line.nFlags & ~kRemoved) | kModified;
    }
    SetFlags(line, nFlags);
}

void CProfile::WriteInt(std::string_view szSection, std::string_view szKey, int nValue) {
    WriteString(szSection, szKey, std::to_string(nValue));
}

template <class Sink>
void CProfile::Emit(Sink& sink) const {
    if (m_bByteOrderMark) sink("\xEF\xBB\xBF");
    // Keys added to a section go after its last non-blank line, before the blank lines that
    // separate it from the next one; sections come in the order of their header lines.
    std::vector<AddedKey> sorted;
    const std::vector<AddedKey>* pAdded = &m_addedKeys;
    auto bySection = [](const AddedKey& a, const AddedKey& b) { return a.nSection < b.nSection; };
    if (!std::is_sorted(m_addedKeys.begin(), m_addedKeys.end(), bySection)) {
        sorted = m_addedKeys;
        std::stable_sort(sorted.begin(), sorted.end(), bySection);
        pAdded = &sorted;
    }
    auto emit = [&sink, this](const Line& line) {
        sink(TextOf(line));
        sink("\r\n");
    };
    std::size_t nAdded = 0;
    std::uint32_t nSection = kNoLine;
    std::size_t nBlanks = SIZE_MAX;  // the first of the blank lines not written yet
    auto writeBlanks = [&](std::size_t nEnd) {
        for (std::size_t i = nBlanks; i < nEnd; ++i) {
            if (!(m_lines[i].nFlags & (kRemoved | kAddedKey))) emit(m_lines[i]);
        }
        nBlanks = SIZE_MAX;
    };
    auto endSection = [&](std::size_t nEnd) {
        for (; nAdded < pAdded->size() && (*pAdded)[nAdded].nSection == nSection; ++nAdded) {
            const Line& line = m_lines[(*pAdded)[nAdded].nLine];
            if (!(line.nFlags & kRemoved)) emit(line);
        }
        if (nBlanks != SIZE_MAX) writeBlanks(nEnd);
    };
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.nFlags & (kRemoved | kAddedKey)) continue;
        if (line.nFlags & kHeaderLine) {
            endSection(i);
            nSection = static_cast<std::uint32_t>(i);
            emit(line);
        } else if (IsBlankLine(TextOf(line))) {
            if (nBlanks == SIZE_MAX) nBlanks = i;
        } else {
            if (nBlanks != SIZE_MAX) writeBlanks(i);
            emit(line);
        }
    }
    endSection(m_lines.size());
}

std::string CProfile::Serialize() const {
    std::string out;
    std::size_t nSize = 3 + 2 * m_lines.size();
    for (const Line& line : m_lines) nSize += line.nLength;
    out.reserve(nSize);
    auto append = [&out](std::string_view text) { out += text; };
    Emit(append);
    return out;
}

FileSeen CProfile::GetSeen() const { return {m_stamp, m_bSaved ? Serialize() : m_szFile}; }

bool CProfile::IsFileAsKnown(const std::string& szTarget) const {
    struct stat st {};
    if (::stat(szTarget.c_str(), &st) != 0) return !m_stamp.bExists;
    if (!(StampOf(st) == m_stamp)) return false;
    // The bytes of a file that this profile wrote are its own (the stamp of a new inode names
    // them); the ones it read are compared, since a clock's tick may hide a rewrite.
    if (m_bSaved) return true;
    const int fd = ::open(szTarget.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::string bytes;
    const int nErr = ReadWhole(fd, static_cast<std::size_t>(st.st_size), &bytes);
    ::close(fd);
    return nErr == 0 && bytes == m_szFile;
}

FileResult CProfile::Save() {
    if (m_szPath.empty()) return FileResult::Failure(FileStep::kNoName, {});
    if (!m_unreadable.bOk) {
        return FileResult::Failure(FileStep::kKeptUnread, m_szPath, m_unreadable.nErrno,
                                   m_unreadable.reason);
    }
    // A file that is a symbolic link is replaced where it points, and the link stays; so is one
    // that points to no file yet, which the save creates there.
    std::string szTarget;
    if (const int nErr = FollowLinks(m_szPath, &szTarget); nErr != 0) {
        FileResult r = FileResult::Failure(FileStep::kFollowLink, m_szPath, nErr);
        r.szTarget = szTarget;
        r.szError = Words(r);
        return r;
    }
    RemoveStaleTemporaries(szTarget);
    if (!IsChanged()) return {};

    std::string szTemp;
    int fd = CreateTemporary(szTarget, &szTemp);
    if (fd < 0) {
        return FileResult::Failure(FileStep::kCreateTemporary, m_szPath, errno);
    }
    struct stat st {};
    fchmod(fd, ::stat(szTarget.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    auto fail = [&](FileStep step, int nErr) {
        ::unlink(szTemp.c_str());
        return FileResult::Failure(step, m_szPath, nErr);
    };
    CChunkWriter writer(fd);
    Emit(writer);
    int nErr = writer.Finish();
    if (nErr == 0 && ::fsync(fd) != 0) nErr = errno;
    if (nErr != 0) {
        ::close(fd);
        return fail(FileStep::kWrite, nErr);
    }
    struct stat written {};
    if (::fstat(fd, &written) != 0) nErr = errno;
    if (::close(fd) != 0 || nErr != 0) return fail(FileStep::kWrite, nErr != 0 ? nErr : errno);
    if (m_beforeReplace) m_beforeReplace();
    if (!IsFileAsKnown(szTarget)) return fail(FileStep::kChanged, 0);
    int nRenamed =
        m_renameStep ? m_renameStep(szTemp, szTarget) : ::rename(szTemp.c_str(), szTarget.c_str());
    if (nRenamed != 0) return fail(FileStep::kReplace, errno);

    // The rename itself is only durable once the directory is synced.
    std::size_t nSlash = szTarget.rfind('/');
    std::string szDir = nSlash == std::string::npos ? "." : szTarget.substr(0, nSlash + 1);
    int dirFd = ::open(szDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    m_stamp = StampOf(written);
    m_bSaved = true;
    return {};
}

FileResult SaveKeptFileBeside(const std::string& szDir, const std::string& szName,
                              const FileSeen& seen,
                              const std::function<FileResult(CProfile&)>& fnWrite, std::time_t now,
                              std::string* pszPath) {
    CProfile profile;
    profile.Parse(seen.szBytes);
    (void)fnWrite(profile);
    const std::string szBytes = profile.Serialize();
    std::tm local{};
    localtime_r(&now, &local);
    char szTime[32];
    std::strftime(szTime, sizeof szTime, "%Y%m%d-%H%M%S", &local);
    const std::string szBase = (szDir.empty() ? std::string(".") : szDir) +
                               (!szDir.empty() && szDir.back() == '/' ? "" : "/") + szName +
                               ".not-saved-" + szTime;
    int fd = -1;
    for (int n = 1; fd < 0; ++n) {
        *pszPath = n == 1 ? szBase : szBase + "-" + std::to_string(n);
        // Only the user's own: it holds what the window would have saved.
        fd = ::open(pszPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && (errno != EEXIST || n == 100)) {
            return FileResult::Failure(FileStep::kWrite, *pszPath, errno);
        }
    }
    int nErr = WriteAll(fd, szBytes) ? 0 : errno;
    if (nErr == 0 && ::fsync(fd) != 0) nErr = errno;
    if (::close(fd) != 0 && nErr == 0) nErr = errno;
    return nErr == 0 ? FileResult{} : FileResult::Failure(FileStep::kWrite, *pszPath, nErr);
}

FileResult SaveKeptFile(const std::string& szDir, const std::string& szName, FileSeen* pSeen,
                        const std::function<FileResult(CProfile&)>& fnWrite) {
    CProfile profile;
    FileResult result = profile.Load(szDir, szName);
    if (!result.bOk) return profile.Save();  // names the file and why it is kept as it is
    if (pSeen != nullptr && !profile.IsAsSeen(*pSeen)) {
        // Nothing of this program's to save is no reason to disturb the other one's file.
        CProfile seen;
        seen.Parse(pSeen->szBytes);
        (void)fnWrite(seen);
        if (!seen.IsChanged()) return {};
        return FileResult::Failure(FileStep::kChanged, profile.GetPath());
    }
    const FileResult written = fnWrite(profile);
    if (!written.bOk) return written;
    result = profile.Save();
    if (!result.bOk) return result;
    if (pSeen != nullptr) *pSeen = profile.GetSeen();
    return written;
}

}  // namespace pelkam
