// Parsing of the ENTRY flags and of local times given on the command line.
#include "tools/pelkam-code/entry_args.h"

#include <climits>

#include "platform/clock.h"
#include "tools/pelkam-code/command_line.h"

namespace pelkam::tools {

namespace {

// Turns command-line text into timer entries and local times, reporting failure through a bool
// result and writing the output only on success. GetEntryArgs collects the flags with absent ones
// still told apart from empty ones. ToEditorEntry drops that difference, while ToTimerEntry goes
// through it for the conversion and then checks the original flags itself, putting the parsed
// numbers in. ParseLocalTime stands apart and uses the fixed-width ParseDigits, not ParseDecimal,
// which takes signs and any length.
bool ParseDigits(std::string_view sz, std::size_t nFrom, int nCount, int* pn) {
    if (nFrom + nCount > sz.size()) return false;
    int n = 0;
    for (int i = 0; i < nCount; ++i) {
        char c = sz[nFrom + i];
        if (c < '0' || c > '9') return false;
        // Callers ask for two or four digits, so n stays at 9999 or below and cannot overflow.
        n = n * 10 + (c - '0');
    }
    *pn = n;
    return true;
}

}  // namespace

bool ParseDecimal(std::string_view sz, int* pn) {
    std::size_t i = 0;
    bool bNegative = false;
    if (!sz.empty() && sz[0] == '-') {
        bNegative = true;
        i = 1;
    }
    // Catches both "" and a lone "-", since i is already past the sign.
    if (i == sz.size()) return false;
    long long n = 0;
    for (; i < sz.size(); ++i) {
        if (sz[i] < '0' || sz[i] > '9') return false;
        n = n * 10 + (sz[i] - '0');
        // One more than INT_MAX is let through because the sign is applied later: "-2147483648"
        // must pass, while "2147483648" is refused by the range check below. Stopping here also
        // keeps a long digit string from overflowing n.
        if (n > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (bNegative) n = -n;
    if (n > INT_MAX || n < INT_MIN) return false;
    *pn = static_cast<int>(n);
    return true;
}

EntryArgs GetEntryArgs(const CCommandLine& line) {
    EntryArgs args;
    // An absent flag falls back to the default already set in EntryArgs.
    args.nVariant = line.Number("--variant").value_or(args.nVariant);
    args.nDay = line.Number("--day");
    args.szStartHour = line.Text("--start-hour");
    args.szStartMinute = line.Text("--start-minute");
    args.szEndHour = line.Text("--end-hour");
    args.szEndMinute = line.Text("--end-minute");
    args.szChannel = line.Text("--channel");
    args.nWeeksAhead = line.Number("--weeks-ahead").value_or(args.nWeeksAhead);
    args.nAbCode = line.Number("--ab-code").value_or(args.nAbCode);
    args.bBs = line.Has("--bs");
    args.bTriple = line.Has("--triple");
    args.bWeekly = line.Has("--weekly");
    args.nTargetDay = line.Number("--target-day").value_or(args.nTargetDay);
    return args;
}

bool HasEntryFlag(const CCommandLine& line) {
    for (std::string_view szFlag : WithEntryFlags({})) {
        if (line.Has(szFlag)) return true;
    }
    return false;
}

bool ToTimerEntry(const EntryArgs& args, TimerEntry* pEntry, std::string* pszError) {
    if (!args.nDay) {
        *pszError = "--day is required";
        return false;
    }
    // The flags as the editor would hold them; the numbers below as the flags give them.
    TimerEntry e = pelkam::ToTimerEntry(ToEditorEntry(args));
    // The rows hold references, so a parse in the loop writes straight into e. Table order decides
    // which flag is named when several are wrong.
    const struct {
        const char* szFlag;
        const std::optional<std::string>& szValue;
        int& nOut;
    } kRequired[] = {
        {"--start-hour", args.szStartHour, e.nStartHour},
        {"--start-minute", args.szStartMinute, e.nStartMinute},
        {"--end-hour", args.szEndHour, e.nEndHour},
        {"--end-minute", args.szEndMinute, e.nEndMinute},
        {"--channel", args.szChannel, e.nChannel},
    };
    for (const auto& r : kRequired) {
        // Tested on args because in the editor entry a missing flag and "" look the same.
        if (!r.szValue) {
            *pszError = std::string(r.szFlag) + " is required";
            return false;
        }
        if (!ParseDecimal(*r.szValue, &r.nOut)) {
            *pszError = std::string(r.szFlag) + " needs a number here, not an empty value";
            return false;
        }
    }
    *pEntry = e;
    // Reached only after five good values; an earlier return leaves *pEntry untouched.
    return true;
}

EditorEntry ToEditorEntry(const EntryArgs& args) {
    EditorEntry e{.nDay = args.nDay.value_or(DayCode::kNone),
                  .szStartHour = args.szStartHour.value_or(""),
                  .szStartMinute = args.szStartMinute.value_or(""),
                  .szEndHour = args.szEndHour.value_or(""),
                  .szEndMinute = args.szEndMinute.value_or(""),
                  .szChannel = args.szChannel.value_or(""),
                  .nTargetDay = args.nTargetDay};
    CopyEntryFlags(args, &e);
    return e;
}

bool ParseLocalTime(std::string_view sz, std::time_t* pt) {
    int nYear, nMonth, nDay, nHour, nMinute;
    // The length test comes first so that the fixed indexes exist. Only the shape is checked:
    // month 13 gets past here and is left to bExact.
    if (sz.size() != 16 || sz[4] != '-' || sz[7] != '-' || sz[10] != 'T' || sz[13] != ':' ||
        !ParseDigits(sz, 0, 4, &nYear) || !ParseDigits(sz, 5, 2, &nMonth) ||
        !ParseDigits(sz, 8, 2, &nDay) || !ParseDigits(sz, 11, 2, &nHour) ||
        !ParseDigits(sz, 14, 2, &nMinute)) {
        return false;
    }
    // mktime moves 31 April to 1 May and a time in a skipped hour forward; both are refused.
    bool bExact = false;
    const std::time_t t = MakeLocalTime(nYear, nMonth, nDay, nHour, nMinute, 0, &bExact);
    if (!bExact) return false;
    *pt = t;
    return true;
}

}  // namespace pelkam::tools
