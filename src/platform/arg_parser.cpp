// The command-line conventions every program follows, and the version the build gives them.
#include "platform/arg_parser.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

namespace pelkam {

namespace {

// The match is exact, so an alias needs a row of its own in the table; the result points into the
// caller's table.
const FlagSpec* FindSpec(std::span<const FlagSpec> flags, std::string_view szName) {
    for (const FlagSpec& spec : flags) {
        if (szName == spec.szName) return &spec;
    }
    return nullptr;
}

// An optional '-' and digits, nothing else, within the range of int.
bool ParseNumber(std::string_view sz, int* pn) {
    const char* pEnd = sz.data() + sz.size();
    // from_chars takes no leading space or '+', and a number too big for int is an error as well;
    // p == pEnd turns away a tail, as in "12x". An empty string fails too.
    const auto [p, error] = std::from_chars(sz.data(), pEnd, *pn);
    return error == std::errc() && p == pEnd;
}

std::string RangeText(const FlagSpec& spec) {
    // INT_MAX as nMax stands for no upper limit. With nMin 1, nMax 9 and nAlso 0 the text is "1-9,
    // or 0".
    std::string sz = spec.nMax == INT_MAX
                         ? "at least " + std::to_string(spec.nMin)
                         : std::to_string(spec.nMin) + "-" + std::to_string(spec.nMax);
    if (spec.nAlso) sz += ", or " + std::to_string(*spec.nAlso);
    return sz;
}

// Asked only about arguments that matched no row of the table: true makes them an error, false a
// positional.
bool IsFlagShaped(std::string_view sz, Positionals positionals) {
    switch (positionals) {
        case Positionals::kNone:
            return true;
        case Positionals::kOneFile:
            // A lone "-" is one character long and so passes as the file.
            return sz.size() > 1 && sz[0] == '-';
        case Positionals::kWords:
            return sz.substr(0, 2) == "--";
    }
    return true;
}

// Returns false so that a caller can set the message and leave in one statement.
bool Refuse(std::string* pszError, std::string szMessage) {
    *pszError = std::move(szMessage);
    return false;
}

}  // namespace

bool CArgParser::Parse(int argc, char** argv, std::span<const FlagSpec> flags,
                       Positionals positionals, std::string* pszError) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view szArg = argv[i];
        // "--flag=value": the value joined to a long flag.
        std::string_view szName = szArg;
        std::optional<std::string_view> szJoined;
        // Only the first '=' splits: "--name=a=b" gives "--name" and "a=b". "--name=" gives an
        // empty value, which still counts as joined, and "-n=1" stays whole.
        if (const std::size_t nEquals = szArg.find('=');
            szArg.substr(0, 2) == "--" && nEquals != std::string_view::npos) {
            szName = szArg.substr(0, nEquals);
            szJoined = szArg.substr(nEquals + 1);
        }
        const FlagSpec* pSpec = FindSpec(flags, szName);
        if (pSpec == nullptr) {
            if (IsFlagShaped(szArg, positionals)) {
                const char* szWhat = positionals == Positionals::kNone ? "argument" : "flag";
                return Refuse(pszError, std::string("unknown ") + szWhat + " '" + argv[i] + "'");
            }
            if (positionals == Positionals::kOneFile && !m_positionals.empty()) {
                return Refuse(pszError, std::string("unexpected argument '") + argv[i] + "'");
            }
            m_positionals.emplace_back(szArg);
            continue;
        }
        // Messages about a value use the name as typed, while szMain, the name an alias stands
        // for, is what gets stored and compared.
        const std::string szFlag(szName);
        const bool bSwitch = pSpec->value == FlagValue::kNone || pSpec->value == FlagValue::kStop;
        if (bSwitch && szJoined) return Refuse(pszError, szFlag + " takes no value");
        const std::string_view szMain = pSpec->szNameOf ? pSpec->szNameOf : pSpec->szName;
        // Handled before the test for repeats, so a second stop flag is accepted and the first one
        // stays the answer.
        if (pSpec->value == FlagValue::kStop) {
            // Answering --help over a mistyped flag beside it would hide the mistake.
            if (m_szStop.empty()) m_szStop = szMain;
            continue;
        }
        if (Has(szMain)) return Refuse(pszError, std::string(szMain) + " is given twice");

        Given given;
        // This view refers to the table's own characters, so the strings of the table must outlive
        // the parser.
        given.szFlag = szMain;
        if (!bSwitch) {
            if (szJoined) {
                given.szValue = *szJoined;
            } else if (i + 1 < argc) {
                // The next argument is the value whatever it looks like, so "-5" can follow a
                // number flag; the ++i keeps it from being read again as a flag.
                given.szValue = argv[++i];
            } else {
                return Refuse(pszError, szFlag + " needs a value");
            }
        }
        if (pSpec->value == FlagValue::kNumber) {
            int& n = given.nNumber;
            if (!ParseNumber(given.szValue, &n)) {
                return Refuse(pszError,
                              szFlag + ": '" + given.szValue + "' is not a decimal number");
            }
            // An empty nAlso compares unequal to every int, so without one the range alone
            // decides. With 1-9 and nAlso 0, 0 passes and 10 is refused.
            if ((n < pSpec->nMin || n > pSpec->nMax) && n != pSpec->nAlso) {
                return Refuse(pszError, szFlag + ": " + given.szValue + " is out of range (" +
                                            RangeText(*pSpec) + ")");
            }
        } else if (pSpec->value == FlagValue::kText && pSpec->pCheck != nullptr) {
            std::string szWhy = pSpec->pCheck(szFlag, given.szValue);
            if (!szWhy.empty()) return Refuse(pszError, std::move(szWhy));
        }
        // Stored only once every check has passed. Parse never clears what it collected, so flags
        // from an earlier call would count as already given.
        m_given.push_back(std::move(given));
    }
    return true;
}

const CArgParser::Given* CArgParser::Find(std::string_view szFlag) const {
    for (const Given& given : m_given) {
        if (given.szFlag == szFlag) return &given;
    }
    return nullptr;
}

// A switch that was given yields an empty string, not nullopt.
std::optional<std::string> CArgParser::Text(std::string_view szFlag) const {
    const Given* p = Find(szFlag);
    return p ? std::optional<std::string>(p->szValue) : std::nullopt;
}

// Only kNumber flags fill nNumber; any other flag that was given yields 0.
std::optional<int> CArgParser::Number(std::string_view szFlag) const {
    const Given* p = Find(szFlag);
    return p ? std::optional<int>(p->nNumber) : std::nullopt;
}

int ParseProgramLine(int argc, char** argv, std::span<const FlagSpec> flags,
                     std::string_view szProgram, std::string_view szHelp, CArgParser* pLine) {
    std::string szError;
    if (!pLine->Parse(argc, argv, flags, Positionals::kNone, &szError)) {
        return ReportUsageError(szProgram, szProgram, szError);
    }
    // Looked at only after the whole line has parsed, so a usage error wins over --help.
    if (pLine->GetStop() == "--help") return PrintAnswer(szProgram, szHelp);
    if (pLine->GetStop() == "--version") {
        return PrintAnswer(szProgram, VersionLine(szProgram) + "\n");
    }
    return -1;
}

int ReportUsageError(std::string_view szProgram, std::string_view szWho,
                     std::string_view szMessage) {
    // A string_view need not end in a NUL, hence the explicit lengths, which printf wants as int.
    std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help'.\n", static_cast<int>(szWho.size()),
                 szWho.data(), static_cast<int>(szMessage.size()), szMessage.data(),
                 static_cast<int>(szProgram.size()), szProgram.data());
    return kExitUsage;
}

std::string VersionLine(std::string_view szProgram) {
    // The build defines the version of the project for this file alone.
    return std::string(szProgram) + " " PELKAM_VERSION;
}

int PrintAnswer(std::string_view szProgram, std::string_view szText) {
    // Cleared so that an error left by some earlier call is not reported as the reason here.
    errno = 0;
    const bool bWritten = std::fwrite(szText.data(), 1, szText.size(), stdout) == szText.size();
    // Output may sit in the buffer until the flush, so a full disk can first show here; ferror
    // also catches a failure from an earlier write.
    if (std::fflush(stdout) == 0 && bWritten && std::ferror(stdout) == 0) return 0;
    std::fprintf(stderr, "%.*s: cannot write output: %s\n", static_cast<int>(szProgram.size()),
                 szProgram.data(), std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

}  // namespace pelkam
