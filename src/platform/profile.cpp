// The INI reader and writer: parsing into lines with a hash index, and the atomic save.
#include "platform/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/text.h"

namespace pelkam {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool IsBlankLine(std::string_view text) { return Trim(text).empty(); }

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

std::string SystemReason(int nErr) { return std::strerror(nErr); }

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
        if (strcasecmp(szEntry, szName.c_str()) == 0 && (szFound.empty() || szFound > szEntry)) {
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

}  // namespace

std::string FoldProfileName(std::string_view name) {
    std::string folded(name);
    for (std::size_t i = 0; i < folded.size();) {
        std::size_t n = Cp932CharLength(std::string_view(folded).substr(i));
        if (n == 1 && folded[i] >= 'A' && folded[i] <= 'Z') folded[i] = folded[i] - 'A' + 'a';
        i += n;
    }
    return folded;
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

FileResult CProfile::Load(const std::string& szDir, const std::string& szFileName) {
    Parse({});
    std::string szDirectory = szDir.empty() ? "." : szDir;
    std::string szName = FindNameNoCase(szDirectory, szFileName);
    m_szPath = szDirectory + (szDirectory.back() == '/' ? "" : "/") + szName;

    // O_NONBLOCK: a FIFO in the file's place must not hang the program.
    int fd = ::open(m_szPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        m_szUnreadable = SystemReason(errno);
        return FileResult::Failure(m_szPath + ": cannot read: " + m_szUnreadable);
    }
    struct stat st {};
    std::string bytes;
    int nErr = 0;
    if (fstat(fd, &st) != 0) {
        nErr = errno;
    } else if (S_ISDIR(st.st_mode)) {
        nErr = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        m_szUnreadable = "not a regular file";
    } else {
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) nErr = errno;
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (nErr != 0) m_szUnreadable = SystemReason(nErr);
    if (!m_szUnreadable.empty()) {
        return FileResult::Failure(m_szPath + ": cannot read: " + m_szUnreadable);
    }
    std::string szPath = std::move(m_szPath);
    Parse(bytes);
    m_szPath = std::move(szPath);
    return {};
}

void CProfile::Parse(std::string_view bytes) {
    m_sections.clear();
    m_sections.emplace_back();
    m_sectionIndex.clear();
    m_szPath.clear();
    m_szUnreadable.clear();
    // An editor may have saved the file with a UTF-8 byte order mark, which would hide the
    // first section header; it is kept for the save.
    m_bByteOrderMark = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (m_bByteOrderMark) bytes.remove_prefix(3);
    while (!bytes.empty()) {
        std::size_t nEnd = bytes.find('\n');
        std::string_view line = bytes.substr(0, nEnd);
        bytes.remove_prefix(nEnd == std::string_view::npos ? bytes.size() : nEnd + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        AddLine(line);
    }
}

void CProfile::AddLine(std::string_view text) {
    std::string_view name;
    if (ParseSectionHeader(text, &name)) {
        m_sectionIndex.try_emplace(FoldProfileName(name), m_sections.size());
        m_sections.emplace_back();
        m_sections.back().lines.push_back(Line{std::string(text)});
        return;
    }
    Section& section = m_sections.back();
    Line line{std::string(text)};
    KeyLineParts parts;
    if (m_sections.size() > 1 && ParseKeyLine(text, &parts)) {
        line.bKey = true;
        line.nValueBegin = parts.nValueBegin;
        line.nValueEnd = parts.nValueEnd;
        section.keys.try_emplace(
            FoldProfileName(text.substr(parts.nKeyBegin, parts.nKeyEnd - parts.nKeyBegin)),
            section.lines.size());
    }
    section.lines.push_back(std::move(line));
}

const CProfile::Line* CProfile::FindKey(std::string_view szSection, std::string_view szKey) const {
    auto s = m_sectionIndex.find(FoldProfileName(Trim(szSection)));
    if (s == m_sectionIndex.end()) return nullptr;
    const Section& section = m_sections[s->second];
    auto k = section.keys.find(FoldProfileName(Trim(szKey)));
    if (k == section.keys.end()) return nullptr;
    const Line& line = section.lines[k->second];
    return line.bRemoved ? nullptr : &line;
}

std::string CProfile::GetString(std::string_view szSection, std::string_view szKey) const {
    const Line* pLine = FindKey(szSection, szKey);
    if (pLine == nullptr) return {};
    return pLine->szText.substr(pLine->nValueBegin, pLine->nValueEnd - pLine->nValueBegin);
}

bool CProfile::HasKey(std::string_view szSection, std::string_view szKey) const {
    return FindKey(szSection, szKey) != nullptr;
}

int CProfile::GetInt(std::string_view szSection, std::string_view szKey, int nDefault) const {
    std::string szValue = GetString(szSection, szKey);
    return szValue.empty() ? nDefault : LeadingInt(szValue);
}

void CProfile::WriteString(std::string_view szSection, std::string_view szKey,
                           std::string_view szValue) {
    if (m_sections.empty()) m_sections.emplace_back();
    // Names are matched as the reader sees them: without surrounding blanks.
    szSection = Trim(szSection);
    szKey = Trim(szKey);
    if (szKey.empty()) return;
    std::string szClean(szValue);
    // Only LF ends a line for the reader; a CR inside a value is a byte like any other.
    for (char& c : szClean) {
        if (c == '\n') c = ' ';
    }
    bool bRemove = szClean.empty();

    std::string szFoldedSection = FoldProfileName(szSection);
    auto s = m_sectionIndex.find(szFoldedSection);
    if (s == m_sectionIndex.end()) {
        if (bRemove) return;
        // A blank line between the old last section and the new one, as people write them.
        Section& last = m_sections.back();
        if (!last.lines.empty() && !IsBlankLine(last.lines.back().szText)) {
            last.lines.push_back(Line{});
        }
        s = m_sectionIndex.emplace(szFoldedSection, m_sections.size()).first;
        m_sections.emplace_back();
        m_sections.back().lines.push_back(Line{"[" + std::string(szSection) + "]"});
    }
    Section& section = m_sections[s->second];
    std::string szFoldedKey = FoldProfileName(szKey);
    auto k = section.keys.find(szFoldedKey);
    Line* pLine = nullptr;
    std::string szKeyText(szKey);
    if (k != section.keys.end()) {
        pLine = &section.lines[k->second];
        KeyLineParts parts;
        ParseKeyLine(pLine->szText, &parts);
        szKeyText = pLine->szText.substr(parts.nKeyBegin, parts.nKeyEnd - parts.nKeyBegin);
    } else {
        if (bRemove) return;
        section.keys.emplace(std::move(szFoldedKey), section.lines.size());
        section.lines.push_back(Line{});
        pLine = &section.lines.back();
        pLine->bKey = true;
        pLine->bAdded = true;
    }
    pLine->bRemoved = bRemove;
    if (bRemove) return;
    pLine->szText = szKeyText + "=" + szClean;
    KeyLineParts parts;
    ParseKeyLine(pLine->szText, &parts);
    pLine->nValueBegin = parts.nValueBegin;
    pLine->nValueEnd = parts.nValueEnd;
}

void CProfile::WriteInt(std::string_view szSection, std::string_view szKey, int nValue) {
    WriteString(szSection, szKey, std::to_string(nValue));
}

std::string CProfile::Serialize() const {
    std::string out = m_bByteOrderMark ? "\xEF\xBB\xBF" : "";
    auto emit = [&out](const Line& line) {
        out += line.szText;
        out += "\r\n";
    };
    for (const Section& section : m_sections) {
        // Added keys go after the section's last non-blank line, before the blank lines that
        // separate it from the next section.
        std::size_t nInsert = 0;
        for (std::size_t i = 0; i < section.lines.size(); ++i) {
            const Line& line = section.lines[i];
            if (!line.bAdded && !line.bRemoved && !IsBlankLine(line.szText)) nInsert = i + 1;
        }
        for (std::size_t i = 0; i < nInsert; ++i) {
            if (!section.lines[i].bAdded && !section.lines[i].bRemoved) emit(section.lines[i]);
        }
        for (const Line& line : section.lines) {
            if (line.bAdded && !line.bRemoved) emit(line);
        }
        for (std::size_t i = nInsert; i < section.lines.size(); ++i) {
            if (!section.lines[i].bAdded && !section.lines[i].bRemoved) emit(section.lines[i]);
        }
    }
    return out;
}

FileResult CProfile::Save() const {
    if (m_szPath.empty()) return FileResult::Failure("no file name to save to");
    if (!m_szUnreadable.empty()) {
        return FileResult::Failure(m_szPath +
                                   ": not saved, since the existing file could not be read (" +
                                   m_szUnreadable + ")");
    }
    std::string data = Serialize();
    // A file that is a symbolic link is replaced where it points, and the link stays.
    std::string szTarget = m_szPath;
    struct stat lst {};
    if (::lstat(m_szPath.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* szReal = ::realpath(m_szPath.c_str(), nullptr)) {
            szTarget = szReal;
            std::free(szReal);
        }
    }
    std::string szTemp = szTarget + ".XXXXXX";
    int fd = mkstemp(szTemp.data());
    if (fd < 0) {
        return FileResult::Failure(m_szPath +
                                   ": cannot create a temporary file: " + SystemReason(errno));
    }
    struct stat st {};
    fchmod(fd, ::stat(szTarget.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    auto fail = [&](const char* szWhat, int nErr) {
        ::unlink(szTemp.c_str());
        return FileResult::Failure(m_szPath + ": " + szWhat + ": " + SystemReason(nErr));
    };
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        int nErr = errno;
        ::close(fd);
        return fail("cannot write", nErr);
    }
    if (::close(fd) != 0) return fail("cannot write", errno);
    int nRenamed =
        m_renameStep ? m_renameStep(szTemp, szTarget) : ::rename(szTemp.c_str(), szTarget.c_str());
    if (nRenamed != 0) return fail("cannot replace the file", errno);

    // The rename itself is only durable once the directory is synced.
    std::size_t nSlash = szTarget.rfind('/');
    std::string szDir = nSlash == std::string::npos ? "." : szTarget.substr(0, nSlash + 1);
    int dirFd = ::open(szDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

}  // namespace pelkam
