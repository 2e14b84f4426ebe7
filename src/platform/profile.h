// Private-profile (INI) files: kept in memory while in use, written back in one atomic save.
//
// Rules: sections and keys match without regard to case; a value is the text after "=" without
// surrounding blanks; a missing key reads as an empty text; writing replaces a value or adds the
// key (and its section); writing an empty value removes the key. Lines that are not touched,
// comments and unknown sections included, are written back as they were. LF and CRLF are read,
// CRLF is written. Names and values are the file's bytes (cp932), not converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_save.h"
#include "platform/file_result.h"

namespace pelkam {

class CProfile {
  public:
    // The rename of a finished temporary file over the real one; tests replace it to show that
    // a save that fails at that point leaves the old file as it was.
    using RenameStep = CAtomicSave::RenameStep;

    CProfile() { Reset(); }

    // Reads szFileName from szDir, finding it without regard to case ("PELKAM.INI" for
    // "Pelkam.ini"); a file that does not exist gives an empty profile, which a save creates
    // under szFileName. A file that exists but cannot be read (or is 2 GiB or more) gives a
    // failure, and Save then refuses to overwrite it.
    FileResult Load(const std::string& szDir, const std::string& szFileName);

    // Takes the bytes of a file as Load would read them (no file name: Save fails).
    void Parse(std::string_view bytes);

    std::string GetString(std::string_view szSection, std::string_view szKey) const {
        return std::string(GetStringView(szSection, szKey));
    }
    // The same without a copy; valid until the next write, Load or Parse.
    std::string_view GetStringView(std::string_view szSection, std::string_view szKey) const;
    bool HasKey(std::string_view szSection, std::string_view szKey) const;
    // The leading decimal number of the value (optional sign, 0 when there are no digits);
    // nDefault when the key is missing or its value empty.
    int GetInt(std::string_view szSection, std::string_view szKey, int nDefault) const;

    // An empty value removes the key. A line feed in a value is written as a blank, since it
    // would start a new line of the file. Names are the program's own and hold no "=", "]" or
    // line break; an empty name writes nothing. A write that leaves the value as the reader
    // sees it (blanks around it aside) leaves the line as it is.
    void WriteString(std::string_view szSection, std::string_view szKey, std::string_view szValue);
    void WriteInt(std::string_view szSection, std::string_view szKey, int nValue);
    void RemoveKey(std::string_view szSection, std::string_view szKey) {
        WriteString(szSection, szKey, {});
    }

    // Room in the index for nKeys keys in all, for a writer that knows how many there will be.
    void ReserveKeys(std::size_t nKeys);

    // Whether the writes since the load changed a value, added a key or removed one.
    bool IsChanged() const { return m_nChangedLines > 0; }

    // The whole file as it would be saved.
    std::string Serialize() const;

    // Writes a temporary file next to the file, syncs it and renames it over the file; while
    // nothing is changed it writes nothing. Either way it first removes the temporary files
    // that a save of this file killed before its rename left behind. A file that another
    // program changed, made or removed since this profile read it (or last wrote it) is not
    // replaced: the save fails with FileStep::kChanged, looked at once the temporary file is
    // written, just before the rename.
    FileResult Save();

    const std::string& GetPath() const { return m_szPath; }
    void SetRenameStep(RenameStep step) { m_renameStep = std::move(step); }
    // Runs in Save once the temporary file is written, before the file is looked at again;
    // tests change the file there, as another program might while a save is under way.
    void SetBeforeReplace(std::function<void()> step) { m_beforeReplace = std::move(step); }

    // The file as this profile read it, or as its last Save wrote it (until the next write).
    FileSeen GetSeen() const;
    // Whether the file this profile read is the one seen (right after Load).
    bool IsAsSeen(const FileSeen& seen) const {
        return m_stamp == seen.stamp && m_szFile == seen.szBytes;
    }

  private:
    static constexpr std::uint32_t kNoLine = 0xFFFFFFFF;

    // A line of the file, or one a write added. Its text (without the line end) lies in the
    // file's bytes or, once written, in a text block. Lines are counted in 32 bits, which is
    // why Load refuses files of 2 GiB or more.
    struct Line {
        std::uint32_t nAt = 0;  // offset in the file, or text block << 16 | offset in it
        std::uint32_t nLength = 0;
        std::uint8_t nFlags = 0;
    };
    // The key index, open addressing: a section header (nSection kHeaderSlot) or a key line of
    // the section whose header is line nSection. nTag, the high bits of the name's hash, gives
    // its home slot and spares most comparisons of names. The first of equal names wins.
    struct Slot {
        std::uint32_t nLine;
        std::uint32_t nSection;
        std::uint32_t nTag;
    };
    struct AddedKey {
        std::uint32_t nSection;  // header line
        std::uint32_t nLine;
    };

    void Reset();
    void ParseText();
    void SetFlags(Line& line, std::uint8_t nFlags);
    std::string_view TextOf(const Line& line) const;
    // Stores a written line's text in the text blocks; false when they are full (4 GiB).
    bool StoreText(std::initializer_list<std::string_view> pieces, Line* pLine);
    std::uint32_t AppendLine(std::initializer_list<std::string_view> pieces, std::uint8_t nFlags);
    std::string_view NameOf(const Slot& slot) const;
    static std::uint32_t TagOf(std::uint32_t nSection, std::string_view name);
    // The slot that holds the name, or the empty one where it would go.
    std::size_t Probe(std::uint32_t nSection, std::string_view name, std::uint32_t nTag) const;
    std::size_t HomeSlot(std::uint32_t nTag) const;
    std::uint32_t FindHeader(std::string_view szSection) const;
    // Where a missing name would go in the index.
    struct FreeSlot {
        std::size_t nSlot = 0;
        std::uint32_t nTag = 0;
    };
    // The key line and its value, or kNoLine (and *pFree, when given).
    std::uint32_t FindKeyLine(std::uint32_t nHeader, std::string_view szKey,
                              std::string_view* pValue, FreeSlot* pFree = nullptr) const;
    // Whether the key is there (its value in *pValue), names taken without surrounding blanks.
    bool FindValue(std::string_view szSection, std::string_view szKey,
                   std::string_view* pValue) const;
    void IndexLine(std::uint32_t nLine, std::uint32_t nSection, std::string_view name) {
        IndexLine(nLine, nSection, name, TagOf(nSection, name));
    }
    void IndexLine(std::uint32_t nLine, std::uint32_t nSection, std::string_view name,
                   std::uint32_t nTag);
    void GrowIndex(std::size_t nEntries);
    template <class Sink>
    void Emit(Sink& sink) const;

    std::string m_szFile;               // the file's bytes
    std::vector<std::string> m_blocks;  // the texts of writes, 64 KiB a block
    std::vector<Line> m_lines;          // the file's lines in order, then the added ones
    std::vector<AddedKey> m_addedKeys;  // keys written into sections, in the order of writing
    std::vector<Slot> m_slots;
    std::size_t m_nIndexed = 0;
    std::size_t m_nChangedLines = 0;        // lines that make the file differ from what was loaded
    std::uint32_t m_nLastHeader = kNoLine;  // the section a new section follows (none: kNoLine)
    std::uint32_t m_nLastLine = kNoLine;    // the last line given to that section
    mutable std::string m_szFoundSection;   // the section name asked for last, as given
    mutable std::uint32_t m_nFoundHeader = kNoLine;
    mutable std::uint32_t m_nNextLine = kNoLine;  // the line after the key found last
    mutable std::uint32_t m_nNextSection = kNoLine;
    std::string m_szPath;
    FileResult m_unreadable;  // not bOk: why the existing file could not be read
    bool m_bByteOrderMark = false;
    FileStamp m_stamp;      // of the file read, or of the one the last Save wrote
    bool m_bSaved = false;  // m_stamp is of a file Save wrote, whose bytes m_szFile is not
    RenameStep m_renameStep;
    std::function<void()> m_beforeReplace;
};

}  // namespace pelkam
