// CCommandLine: the flags and arguments of one pelkam-code command, checked against the one
// table that gives every flag of every command its kind of value and its range.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkam::tools {

// What a command takes besides its flags.
enum class Positionals {
    kNone,      // nothing: any other argument is unknown
    kOneFile,   // one FILE; an argument starting with '-' is a flag
    kHexWords,  // any number of words; only an argument starting with "--" is a flag
};

struct ArgError {
    std::string szMessage;
    // A mistake in the shape of the command line (an unknown flag, a missing or malformed value),
    // after which the usage helps; false for a value out of its range or a flag given twice,
    // which the one line says all about.
    bool bShowUsage = true;
};

// The ENTRY flags and then szOwnFlags, for a command that takes an entry.
std::vector<std::string_view> WithEntryFlags(std::vector<std::string_view> ownFlags);

class CCommandLine {
  public:
    // Takes argv[1] .. argv[argc - 1] of a command that accepts the named flags. Stops at
    // "--help" or "-h" (IsHelp). False with *pError at the first argument that is not right:
    // an unknown flag, a value missing, malformed or out of range, a flag given a second time.
    bool Parse(int argc, char** argv, const std::vector<std::string_view>& flags,
               Positionals positionals, ArgError* pError);

    bool IsHelp() const { return m_bHelp; }
    bool Has(std::string_view szFlag) const { return Find(szFlag) != nullptr; }
    // The value as given; nullopt when the flag was not given.
    std::optional<std::string> Text(std::string_view szFlag) const;
    // The number of a numeric flag (within its range); nullopt when not given.
    std::optional<int> Number(std::string_view szFlag) const;
    // The moment of a local-time flag; nullopt when not given.
    std::optional<std::time_t> Time(std::string_view szFlag) const;
    // The numbers of a row-list flag; empty when not given.
    std::vector<int> Rows(std::string_view szFlag) const;
    const std::vector<std::string>& GetPositionals() const { return m_positionals; }

  private:
    struct Given {
        std::string_view szFlag;
        std::string szValue;
        int nNumber = 0;
        std::time_t time = 0;
        std::vector<int> rows;
    };

    const Given* Find(std::string_view szFlag) const;
    template <typename T>
    std::optional<T> Get(std::string_view szFlag, T Given::*pField) const;

    std::vector<Given> m_given;
    std::vector<std::string> m_positionals;
    bool m_bHelp = false;
};

}  // namespace pelkam::tools
