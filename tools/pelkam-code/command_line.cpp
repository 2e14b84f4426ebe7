// The flag table of pelkam-code and the parser that holds every command line to it.
#include "tools/pelkam-code/command_line.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "timer/recording_plan.h"
#include "timer/timer_entry.h"
#include "tools/pelkam-code/entry_args.h"

namespace pelkam::tools {

namespace {

// The checks of the values that are text to the parser.
std::string CheckFreeNumber(std::string_view szFlag, std::string_view szValue) {
    // "" is an empty edit; the checks judge the number.
    int n = 0;
    // Only the form and the range of int are tested, so "-5" and "99" pass and "12a" does not. An
    // empty value is refused later, by ToTimerEntry, where a number is needed.
    if (szValue.empty() || ParseDecimal(szValue, &n)) return "";
    return std::string(szFlag) + ": '" + std::string(szValue) + "' is not a decimal number";
}

// The parsed time is thrown away; CCommandLine::Time parses the text again when a command asks for
// it.
std::string CheckLocalTime(std::string_view szFlag, std::string_view szValue) {
    std::time_t t = 0;
    if (ParseLocalTime(szValue, &t)) return "";
    return std::string(szFlag) + ": '" + std::string(szValue) +
           "' is not a local time YYYY-MM-DDTHH:MM";
}

// "1,3,5" -> {1, 3, 5}.
bool ParseRowList(std::string_view sz, std::vector<int>* pRows) {
    // The <= gives an empty last item its own turn: "1," reads 1, then an empty text at offset 2,
    // which ParseDecimal refuses. An empty list fails the same way.
    std::size_t nStart = 0;
    while (nStart <= sz.size()) {
        // With no comma left, find returns npos, the largest value, and min turns it into the end
        // of the text.
        const std::size_t nComma = std::min(sz.find(',', nStart), sz.size());
        int n = 0;
        // ParseDecimal takes a minus sign, so negative rows must be refused here. On failure
        // *pRows keeps the rows read so far.
        if (!ParseDecimal(sz.substr(nStart, nComma - nStart), &n) || n < 0) return false;
        pRows->push_back(n);
        nStart = nComma + 1;
    }
    return !pRows->empty();
}

std::string CheckRowList(std::string_view szFlag, std::string_view szValue) {
    std::vector<int> rows;
    if (ParseRowList(szValue, &rows)) return "";
    return std::string(szFlag) + " needs row numbers like 0,2,5";
}

// An empty name names nothing; what it would name is for the command to find out.
std::string CheckFolderName(std::string_view szFlag, std::string_view szValue) {
    return szValue.empty() ? std::string(szFlag) + " needs a folder" : std::string();
}

std::string CheckFileName(std::string_view szFlag, std::string_view szValue) {
    return szValue.empty() ? std::string(szFlag) + " needs a file" : std::string();
}

std::string CheckPlanFormat(std::string_view szFlag, std::string_view szValue) {
    if (szValue == "json" || szValue == "ics") return "";
    return std::string(szFlag) + ": '" + std::string(szValue) + "' is not json or ics";
}

constexpr FlagSpec Switch(const char* szName) { return {szName, FlagValue::kNone}; }
// Without pCheck the table itself sets no condition on the text, as for --list and --save-to.
constexpr FlagSpec Text(const char* szName,
                        std::string (*pCheck)(std::string_view, std::string_view) = nullptr) {
    return {.szName = szName, .pCheck = pCheck};
}
// nAlso is one more value allowed outside the range: --target-day takes 1 to 31 and also -1, the
// default in EntryArgs.
constexpr FlagSpec Number(const char* szName, int nMin, int nMax,
                          std::optional<int> nAlso = std::nullopt) {
    return {szName, FlagValue::kNumber, nMin, nMax, nAlso};
}

// Every flag of every command: the ENTRY flags, then the commands' own. A command names the
// ones it takes; each may be given once.
const FlagSpec kEntryFlagSpecs[] = {
    Number("--variant", CodeVariant::kVictor1, CodeVariant::kVictor2),
    Number("--day", DayCode::kSunday, DayCode::kMonToFri),
    Text("--start-hour", CheckFreeNumber),
    Text("--start-minute", CheckFreeNumber),
    Text("--end-hour", CheckFreeNumber),
    Text("--end-minute", CheckFreeNumber),
    Text("--channel", CheckFreeNumber),
    Number("--weeks-ahead", 0, 3),
    Number("--ab-code", 0, 1),
    Number("--target-day", 1, 31, -1),
    Switch("--bs"),
    Switch("--triple"),
    Switch("--weekly"),
};
const FlagSpec kCommandFlagSpecs[] = {
    // check and list
    Switch("--row"),
    Text("--now", CheckLocalTime),
    Text("--save-to", CheckFileName),
    // send and probe; --speed is a CommSpeed the device has a speed command for, --dir the
    // folder of Pelkam.ini
    Number("--port", 1, 999),
    Number("--speed", 0, 2),
    Text("--dir", CheckFolderName),
    Text("--list", CheckFileName),
    Text("--rows", CheckRowList),
    // plan
    Number("--days", kPlanMinDays, kPlanMaxDays),
    Text("--format", CheckPlanFormat),
};
// Every command takes these.
const FlagSpec kHelpFlagSpecs[] = {
    {"--help", FlagValue::kStop},
    {.szName = "-h", .value = FlagValue::kStop, .szNameOf = "--help"},
};

// The pointer is into the static tables and stays valid. The help flags are not searched, since
// Parse adds them by itself.
const FlagSpec* FindSpec(std::string_view szName) {
    // The two arrays differ in length and so in type; spans let one loop walk both.
    for (std::span<const FlagSpec> specs : {std::span<const FlagSpec>(kEntryFlagSpecs),
                                            std::span<const FlagSpec>(kCommandFlagSpecs)}) {
        for (const FlagSpec& spec : specs) {
            if (szName == spec.szName) return &spec;
        }
    }
    return nullptr;
}

}  // namespace

// The names are views of the string literals in the table, so the returned list may outlive the
// call. HasEntryFlag passes an empty list to get the ENTRY flags alone.
std::vector<std::string_view> WithEntryFlags(std::vector<std::string_view> ownFlags) {
    for (const FlagSpec& spec : kEntryFlagSpecs) ownFlags.emplace_back(spec.szName);
    return ownFlags;
}

bool CCommandLine::Parse(int argc, char** argv, const std::vector<std::string_view>& flags,
                         Positionals positionals, std::string* pszError) {
    std::vector<FlagSpec> specs(std::begin(kHelpFlagSpecs), std::end(kHelpFlagSpecs));
    for (std::string_view szFlag : flags) {
        // A name without a row in either table adds no spec, so a new flag needs its table row as
        // well as its mention in the command.
        if (const FlagSpec* pSpec = FindSpec(szFlag)) specs.push_back(*pSpec);
    }
    // The qualified name is needed: this Parse hides the one of the base class.
    return CArgParser::Parse(argc, argv, specs, positionals, pszError);
}

std::optional<std::time_t> CCommandLine::Time(std::string_view szFlag) const {
    const std::optional<std::string> szValue = Text(szFlag);
    std::time_t t = 0;
    // Parse has already refused a malformed time through CheckLocalTime, so for a flag of that
    // kind nullopt means that it was not given.
    if (!szValue || !ParseLocalTime(*szValue, &t)) return std::nullopt;
    return t;
}

std::vector<int> CCommandLine::Rows(std::string_view szFlag) const {
    std::vector<int> rows;
    // The result of the parse can be ignored because CheckRowList has accepted the same text.
    // Order and repeats are kept: "5,1,5" gives {5, 1, 5}.
    if (const std::optional<std::string> szValue = Text(szFlag)) ParseRowList(*szValue, &rows);
    return rows;
}

}  // namespace pelkam::tools
