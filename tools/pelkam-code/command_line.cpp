// The flag table of pelkam-code and the parser that holds every command line to it.
#include "tools/pelkam-code/command_line.h"

#include <algorithm>
#include <climits>
#include <span>

#include "timer/recording_plan.h"
#include "timer/timer_entry.h"
#include "tools/pelkam-code/entry_args.h"

namespace pelkam::tools {

namespace {

enum class ValueKind {
    kSwitch,      // no value
    kNumber,      // a decimal number from nMin to nMax, or nAlso
    kFreeNumber,  // a decimal number of any size, or "" (an empty edit); the checks judge it
    kText,        // any text: a path
    kLocalTime,   // YYYY-MM-DDTHH:MM
    kRowList,     // row numbers from 0, separated by commas
};

struct FlagSpec {
    const char* szName;
    ValueKind kind;
    int nMin;
    int nMax;
    std::optional<int> nAlso;  // a value outside nMin..nMax that also stands ("none")
};

constexpr FlagSpec Flag(const char* szName, ValueKind kind) {
    return {szName, kind, 0, 0, std::nullopt};
}
constexpr FlagSpec Number(const char* szName, int nMin, int nMax,
                          std::optional<int> nAlso = std::nullopt) {
    return {szName, ValueKind::kNumber, nMin, nMax, nAlso};
}

// Every flag of every command: the ENTRY flags, then the commands' own. A command names the
// ones it takes; each may be given once.
const FlagSpec kEntryFlagSpecs[] = {
    Number("--variant", CodeVariant::kVictor1, CodeVariant::kVictor2),
    Number("--day", DayCode::kSunday, DayCode::kMonToFri),
    Flag("--start-hour", ValueKind::kFreeNumber),
    Flag("--start-minute", ValueKind::kFreeNumber),
    Flag("--end-hour", ValueKind::kFreeNumber),
    Flag("--end-minute", ValueKind::kFreeNumber),
    Flag("--channel", ValueKind::kFreeNumber),
    Number("--weeks-ahead", 0, 3),
    Number("--ab-code", 0, 1),
    Number("--target-day", 1, 31, -1),
    Flag("--bs", ValueKind::kSwitch),
    Flag("--triple", ValueKind::kSwitch),
    Flag("--weekly", ValueKind::kSwitch),
};
const FlagSpec kCommandFlagSpecs[] = {
    // check and list
    Flag("--row", ValueKind::kSwitch),
    Flag("--now", ValueKind::kLocalTime),
    Flag("--save-to", ValueKind::kText),
    // send and probe; --speed is a CommSpeed the device has a speed command for
    Number("--port", 1, 999),
    Number("--speed", 0, 2),
    Flag("--list", ValueKind::kText),
    Flag("--rows", ValueKind::kRowList),
    // plan
    Number("--days", kPlanMinDays, kPlanMaxDays),
};

const FlagSpec* FindSpec(std::string_view szName) {
    for (std::span<const FlagSpec> specs : {std::span<const FlagSpec>(kEntryFlagSpecs),
                                            std::span<const FlagSpec>(kCommandFlagSpecs)}) {
        for (const FlagSpec& spec : specs) {
            if (szName == spec.szName) return &spec;
        }
    }
    return nullptr;
}

std::string RangeText(const FlagSpec& spec) {
    std::string sz = spec.nMax == INT_MAX
                         ? "at least " + std::to_string(spec.nMin)
                         : std::to_string(spec.nMin) + "-" + std::to_string(spec.nMax);
    if (spec.nAlso) sz += ", or " + std::to_string(*spec.nAlso);
    return sz;
}

// "1,3,5" -> {1, 3, 5}.
bool ParseRowList(std::string_view sz, std::vector<int>* pRows) {
    std::size_t nStart = 0;
    while (nStart <= sz.size()) {
        const std::size_t nComma = std::min(sz.find(',', nStart), sz.size());
        int n = 0;
        if (!ParseDecimal(sz.substr(nStart, nComma - nStart), &n) || n < 0) return false;
        pRows->push_back(n);
        nStart = nComma + 1;
    }
    return !pRows->empty();
}

bool IsFlagShaped(std::string_view sz, Positionals positionals) {
    switch (positionals) {
        case Positionals::kNone:
            return true;
        case Positionals::kOneFile:
            return sz.size() > 1 && sz[0] == '-';
        case Positionals::kHexWords:
            return sz.substr(0, 2) == "--";
    }
    return true;
}

bool Refuse(ArgError* pError, std::string szMessage, bool bShowUsage = true) {
    pError->szMessage = std::move(szMessage);
    pError->bShowUsage = bShowUsage;
    return false;
}

}  // namespace

std::vector<std::string_view> WithEntryFlags(std::vector<std::string_view> ownFlags) {
    for (const FlagSpec& spec : kEntryFlagSpecs) ownFlags.emplace_back(spec.szName);
    return ownFlags;
}

bool CCommandLine::Parse(int argc, char** argv, const std::vector<std::string_view>& flags,
                         Positionals positionals, ArgError* pError) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view szArg = argv[i];
        if (szArg == "--help" || szArg == "-h") {
            m_bHelp = true;
            return true;
        }
        const FlagSpec* pSpec = FindSpec(szArg);
        if (pSpec != nullptr && std::find(flags.begin(), flags.end(), szArg) == flags.end()) {
            pSpec = nullptr;
        }
        if (pSpec == nullptr) {
            if (IsFlagShaped(szArg, positionals)) {
                const char* szWhat = positionals == Positionals::kNone ? "argument" : "flag";
                return Refuse(pError, std::string("unknown ") + szWhat + " '" + argv[i] + "'");
            }
            if (positionals == Positionals::kOneFile && !m_positionals.empty()) {
                return Refuse(pError, std::string("unexpected argument '") + argv[i] + "'");
            }
            m_positionals.emplace_back(szArg);
            continue;
        }
        if (Has(pSpec->szName)) {
            return Refuse(pError, std::string(pSpec->szName) + " is given twice", false);
        }

        Given given;
        given.szFlag = pSpec->szName;
        if (pSpec->kind != ValueKind::kSwitch) {
            if (i + 1 >= argc) return Refuse(pError, std::string(szArg) + " needs a value");
            given.szValue = argv[++i];
        }
        const std::string szQuoted = std::string(szArg) + ": '" + given.szValue + "'";
        switch (pSpec->kind) {
            case ValueKind::kSwitch:
            case ValueKind::kText:
                break;
            case ValueKind::kFreeNumber:
                if (!given.szValue.empty() && !ParseDecimal(given.szValue, &given.nNumber)) {
                    return Refuse(pError, szQuoted + " is not a decimal number");
                }
                break;
            case ValueKind::kNumber: {
                int& n = given.nNumber;
                if (!ParseDecimal(given.szValue, &n)) {
                    return Refuse(pError, szQuoted + " is not a decimal number");
                }
                if ((n < pSpec->nMin || n > pSpec->nMax) && n != pSpec->nAlso) {
                    return Refuse(pError,
                                  std::string(szArg) + ": " + given.szValue + " is out of range (" +
                                      RangeText(*pSpec) + ")",
                                  false);
                }
                break;
            }
            case ValueKind::kLocalTime:
                if (!ParseLocalTime(given.szValue, &given.time)) {
                    return Refuse(pError, szQuoted + " is not a local time YYYY-MM-DDTHH:MM");
                }
                break;
            case ValueKind::kRowList:
                if (!ParseRowList(given.szValue, &given.rows)) {
                    return Refuse(pError, std::string(szArg) + " needs row numbers like 0,2,5");
                }
                break;
        }
        m_given.push_back(std::move(given));
    }
    return true;
}

const CCommandLine::Given* CCommandLine::Find(std::string_view szFlag) const {
    for (const Given& given : m_given) {
        if (given.szFlag == szFlag) return &given;
    }
    return nullptr;
}

template <typename T>
std::optional<T> CCommandLine::Get(std::string_view szFlag, T Given::*pField) const {
    const Given* p = Find(szFlag);
    if (p == nullptr) return std::nullopt;
    return p->*pField;
}

std::optional<std::string> CCommandLine::Text(std::string_view szFlag) const {
    return Get(szFlag, &Given::szValue);
}

std::optional<int> CCommandLine::Number(std::string_view szFlag) const {
    return Get(szFlag, &Given::nNumber);
}

std::optional<std::time_t> CCommandLine::Time(std::string_view szFlag) const {
    return Get(szFlag, &Given::time);
}

std::vector<int> CCommandLine::Rows(std::string_view szFlag) const {
    return Get(szFlag, &Given::rows).value_or(std::vector<int>());
}

}  // namespace pelkam::tools
