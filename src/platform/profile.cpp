// The INI reader and writer: the file's bytes kept as read with a line table and an
// open-addressing key index over them.
#include "platform/profile.h"

#include <dirent.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/cp932.h"
#include "platform/leading_int.h"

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
    explicit CFoldedBytes(std::string_view name) : m_szName(name) {}
    char Next() {
        char c = m_szName[m_nNext++];
        if (m_bSecond) {
            m_bSecond = false;
            return c;
        }
        if (m_nNext < m_szName.size() && IsCp932LeadByte(static_cast<unsigned char>(c)) &&
            IsCp932TrailByte(static_cast<unsigned char>(m_szName[m_nNext]))) {
            m_bSecond = true;
            return c;
        }
        return FoldAscii(c);
    }

  private:
    std::string_view m_szName;
    std::size_t m_nNext = 0;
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

}  // namespace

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
    m_unreadable = ReadWholeFile(m_szPath, &m_szFile, &m_stamp);
    if (!m_unreadable.bOk) return m_unreadable;
    // A file that is not there is an empty profile, which the save creates.
    if (m_stamp.bExists) ParseText();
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

FileResult CProfile::Save() {
    if (m_szPath.empty()) return FileResult::Failure(FileStep::kNoName, {});
    if (!m_unreadable.bOk) {
        return FileResult::Failure(FileStep::kKeptUnread, m_szPath, m_unreadable.nErrno,
                                   m_unreadable.reason);
    }
    // A file that is a symbolic link is replaced where it points, and the link stays; so is one
    // that points to no file yet, which the save creates there.
    CAtomicSave save(m_szPath);
    if (FileResult r = save.Prepare(); !r.bOk) return r;
    if (!IsChanged()) return {};
    if (FileResult r = save.WriteTemporary([this](CChunkWriter& writer) { Emit(writer); });
        !r.bOk) {
        return r;
    }
    if (m_beforeReplace) m_beforeReplace();
    // The bytes of a file that this profile wrote are its own (the stamp of a new inode names
    // them); the ones it read are compared.
    if (!IsFileAsStamped(save.GetTarget(), m_stamp, m_bSaved ? nullptr : &m_szFile)) {
        return save.Abandon(FileStep::kChanged);
    }
    if (FileResult r = save.Replace(m_renameStep); !r.bOk) return r;
    m_stamp = save.GetWrittenStamp();
    m_bSaved = true;
    return {};
}

}  // namespace pelkam
