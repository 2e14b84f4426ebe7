// CArgParser: a command line held to the table of its flags, in the forms "--flag value" and
// "--flag=value", each flag at most once, every value checked as it comes; and the answers
// every program gives to --help, --version and a usage error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelkam {

// The exit status of a usage error, in every program.
inline constexpr int kExitUsage = 2;

enum class FlagValue {
    kNone,    // a switch
    kStop,    // a switch that answers the line instead of running it: --help, --version
    kNumber,  // a decimal number from nMin to nMax, or nAlso
    kText,    // any text that pCheck, when there is one, accepts
};

struct FlagSpec {
    const char* szName;
    FlagValue value = FlagValue::kText;
    int nMin = 0;
    int nMax = 0;
    // A value outside nMin..nMax that also stands ("none").
    std::optional<int> nAlso = std::nullopt;
    // For kText: "" when szValue has the form the flag needs, else the one line that says why
    // (szFlag is the name as given).
    std::string (*pCheck)(std::string_view szFlag, std::string_view szValue) = nullptr;
    // The flag this one is another name of: both given is one flag given twice.
    const char* szNameOf = nullptr;
};

// What a command line takes besides its flags.
enum class Positionals {
    kNone,     // nothing: any other argument is unknown
    kOneFile,  // one FILE; an argument starting with '-' is a flag
    kWords,    // any number of words; only an argument starting with "--" is a flag
};

class CArgParser {
  public:
    // Takes argv[1] .. argv[argc - 1]. False with *pszError at the first argument that is not
    // right: an unknown flag, a value missing, malformed or out of range, a value given to a
    // switch, a flag given a second time. A kStop flag (GetStop) does not end the checks: the
    // arguments beside it must be right as well.
    bool Parse(int argc, char** argv, std::span<const FlagSpec> flags, Positionals positionals,
               std::string* pszError);

    // The first kStop flag of the line, by its main name; "" when there is none.
    std::string_view GetStop() const { return m_szStop; }
    // Flags are asked for by their main name.
    bool Has(std::string_view szFlag) const { return Find(szFlag) != nullptr; }
    // The value as given; nullopt when the flag was not given.
    std::optional<std::string> Text(std::string_view szFlag) const;
    // The number of a kNumber flag (within its range); nullopt when not given.
    std::optional<int> Number(std::string_view szFlag) const;
    const std::vector<std::string>& GetPositionals() const { return m_positionals; }

  private:
    struct Given {
        std::string_view szFlag;  // the main name, from the table
        std::string szValue;
        int nNumber = 0;
    };

    const Given* Find(std::string_view szFlag) const;

    std::vector<Given> m_given;
    std::vector<std::string> m_positionals;
    std::string_view m_szStop;
};

// The whole command line of a program: parses it into *pLine and answers what ends it. -1 to go
// on; otherwise the exit status after printing szHelp for --help, the version for --version, or
// a usage error.
int ParseProgramLine(int argc, char** argv, std::span<const FlagSpec> flags,
                     std::string_view szProgram, std::string_view szHelp, CArgParser* pLine);

// "szWho: MESSAGE" and "Try 'PROGRAM --help'." on standard error (szWho is the program, or the
// program and its command); returns kExitUsage.
int ReportUsageError(std::string_view szProgram, std::string_view szWho,
                     std::string_view szMessage);

// The line of --version: "PROGRAM 1.0.0", the version of the project.
std::string VersionLine(std::string_view szProgram);

// Writes szText to standard output for --help or --version: 0, or 1 after the line
// "PROGRAM: cannot write output: REASON" on standard error.
int PrintAnswer(std::string_view szProgram, std::string_view szText);

}  // namespace pelkam
