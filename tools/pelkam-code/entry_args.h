// The ENTRY flags of pelkam-code (encode, check, send) as an entry, and the number and time texts.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "timer/timer_entry.h"

namespace pelkam::tools {

// The ENTRY flags as given, before any check of the entry itself beyond the ranges of N:
//   --variant N --day N --start-hour T --start-minute T --end-hour T --end-minute T
//   --channel T --weeks-ahead N --ab-code N [--bs] [--triple] [--weekly] [--target-day N]
// N is a decimal number; T a decimal number or, for the editor check, "" (an empty edit).
struct EntryArgs {
    int nVariant = 0;
    std::optional<int> nDay;
    std::optional<std::string> szStartHour;
    std::optional<std::string> szStartMinute;
    std::optional<std::string> szEndHour;
    std::optional<std::string> szEndMinute;
    std::optional<std::string> szChannel;
    int nWeeksAhead = 0;
    int nAbCode = 0;
    bool bBs = false;
    bool bTriple = false;
    bool bWeekly = false;
    int nTargetDay = -1;
};

class CCommandLine;

// The ENTRY flags of a parsed command line (which has checked their values and ranges).
EntryArgs GetEntryArgs(const CCommandLine& line);
// Whether any ENTRY flag was given.
bool HasEntryFlag(const CCommandLine& line);

// The entry with every value a number, for encode, send and the row check: the day, the four
// times and the channel must have been given, and not as "". nTargetMonth stays -1.
bool ToTimerEntry(const EntryArgs& args, TimerEntry* pEntry, std::string* pszError);

// The entry as the editor would hold it: a time or channel not given is an empty edit, a day not
// given is no day (-1).
EditorEntry ToEditorEntry(const EntryArgs& args);

// A decimal number: an optional '-' and digits, nothing else, within the range of int.
bool ParseDecimal(std::string_view sz, int* pn);

// YYYY-MM-DDTHH:MM as local time (TZ applies); false for a malformed text or a time that does
// not exist on the local calendar.
bool ParseLocalTime(std::string_view sz, std::time_t* pt);

}  // namespace pelkam::tools
