// Private-profile (INI) files: kept in memory while in use, written back in one atomic save.
//
// Rules: sections and keys match without regard to case; a value is the text after "=" without
// surrounding blanks; a missing key reads as an empty text; writing replaces a value or adds the
// key (and its section); writing an empty value removes the key. Lines that are not touched,
// comments and unknown sections included, are written back as they were. LF and CRLF are read,
// CRLF is written. Names and values are the file's bytes (cp932), not converted.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelkam {

// What a file operation gives back: on failure a text naming the file and the system's reason.
struct FileResult {
    bool bOk = true;
    std::string szError;

    static FileResult Failure(std::string szError) { return {false, std::move(szError)}; }
};

class CProfile {
  public:
    // The rename of a finished temporary file over the real one; tests replace it to show that
    // a save that fails at that point leaves the old file as it was.
    using RenameStep = std::function<int(const std::string& szFrom, const std::string& szTo)>;

    // Reads szFileName from szDir, finding it without regard to case ("PELKAM.INI" for
    // "Pelkam.ini"); a file that does not exist gives an empty profile, which a save creates
    // under szFileName. A file that exists but cannot be read gives a failure, and Save then
    // refuses to overwrite it.
    FileResult Load(const std::string& szDir, const std::string& szFileName);

    // Takes the bytes of a file as Load would read them (no file name: Save fails).
    void Parse(std::string_view bytes);

    std::string GetString(std::string_view szSection, std::string_view szKey) const;
    bool HasKey(std::string_view szSection, std::string_view szKey) const;
    // The leading decimal number of the value (optional sign, 0 when there are no digits);
    // nDefault when the key is missing or its value empty.
    int GetInt(std::string_view szSection, std::string_view szKey, int nDefault) const;

    // An empty value removes the key. A line feed in a value is written as a blank, since it
    // would start a new line of the file. Names are the program's own and hold no "=", "]" or
    // line break; an empty name writes nothing.
    void WriteString(std::string_view szSection, std::string_view szKey, std::string_view szValue);
    void WriteInt(std::string_view szSection, std::string_view szKey, int nValue);
    void RemoveKey(std::string_view szSection, std::string_view szKey) {
        WriteString(szSection, szKey, {});
    }

    // The whole file as it would be saved.
    std::string Serialize() const;

    // Writes a temporary file next to the file, syncs it and renames it over the file.
    FileResult Save() const;

    const std::string& GetPath() const { return m_szPath; }
    void SetRenameStep(RenameStep step) { m_renameStep = std::move(step); }

  private:
    struct Line {
        std::string szText;  // without its line end
        std::size_t nValueBegin = 0;
        std::size_t nValueEnd = 0;
        bool bKey = false;
        bool bAdded = false;    // written after the section's last non-blank line
        bool bRemoved = false;  // not written
    };
    struct Section {
        std::vector<Line> lines;  // a named section's first line is its header
        std::unordered_map<std::string, std::size_t> keys;  // folded name -> first key line
    };

    const Line* FindKey(std::string_view szSection, std::string_view szKey) const;
    void AddLine(std::string_view text);

    std::vector<Section> m_sections;  // [0]: the lines before the first section header
    std::unordered_map<std::string, std::size_t> m_sectionIndex;
    std::string m_szPath;
    std::string m_szUnreadable;  // why the existing file could not be read
    bool m_bByteOrderMark = false;
    RenameStep m_renameStep;
};

// Name matching of sections and keys: ASCII letters folded to lower case, double-byte cp932
// characters left alone (their second byte may be a letter).
std::string FoldProfileName(std::string_view name);

// The leading decimal number of a text, as atoi reads it: leading white space, an optional sign,
// the digits; 0 when there are none; saturated at the int range. The list rows and the editor's
// edits are read by the same rule (TextToInt).
int LeadingInt(std::string_view text);

}  // namespace pelkam
