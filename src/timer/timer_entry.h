// A timer entry, its day codes and BS channels, its validity checks and its target date.
#pragma once

#include <ctime>
#include <string>

namespace pelkam {

// DayCode: -1 none, 0..6 Sunday..Saturday, 7..9 the day patterns, -2 while the window starts.
namespace DayCode {
inline constexpr int kNotReady = -2;
inline constexpr int kNone = -1;
inline constexpr int kSunday = 0;
inline constexpr int kSaturday = 6;
inline constexpr int kSunToSat = 7;  // "日－土"
inline constexpr int kMonToSat = 8;  // "月－土"
inline constexpr int kMonToFri = 9;  // "月－金"
}  // namespace DayCode

// CodeVariant: 0 the tab "ビクター１", 1 the tab "ビクター2".
namespace CodeVariant {
inline constexpr int kVictor1 = 0;
inline constexpr int kVictor2 = 1;
}  // namespace CodeVariant

struct TimerEntry {
    int nVariant = 0;
    int nDay = DayCode::kNone;
    int nStartHour = 0;
    int nStartMinute = 0;
    int nEndHour = 0;
    int nEndMinute = 0;
    int nChannel = 0;
    bool bTriple = false;
    bool bBs = false;
    bool bWeekly = false;
    int nWeeksAhead = 0;
    int nAbCode = -1;
    int nTargetMonth = -1;
    int nTargetDay = -1;
};

// The BS channel numbers, ended by 0; a BS channel is coded by its index.
inline constexpr int kBsChannels[] = {1, 3, 5, 7, 9, 11, 13, 15, 0};

// Index 0..7 of nChannel in kBsChannels, or -1.
int FindBsChannel(int nChannel);

struct TargetDate {
    int nMonth = -1;  // 1..12
    int nDay = -1;    // 1..31
};

// The next date on which a recording of weekday nDay (0..6) starting at the given time happens,
// nWeeksAhead weeks further on; reads the clock of platform/clock.h and counts calendar days in
// local time (TZ applies). -1 / -1 for a day outside 0..6.
TargetDate ComputeTargetDate(int nDay, int nStartHour, int nStartMinute, int nWeeksAhead);

// The two steps of ComputeTargetDate at a given local time, for callers that need the whole date
// or many dates from one moment.
//
// The days from the date of now to that next recording: 0 to 6, or 7 when nDay is today and the
// start is now or past (seconds play no part), plus 7 x nWeeksAhead; -1 for a day outside 0..6.
int TargetDaysAhead(const std::tm& now, int nDay, int nStartHour, int nStartMinute,
                    int nWeeksAhead);

struct LocalDate {
    int nYear = -1;
    int nMonth = -1;    // 1..12
    int nDay = -1;      // 1..31
    int nWeekday = -1;  // 0 = Sunday
};

// The local date nDays calendar days after the date of now; -1s when the platform cannot give it.
LocalDate AddCalendarDays(const std::tm& now, int nDays);

// The entry as the editor holds it: the four times and the channel are edit texts, which may be
// empty.
struct EditorEntry {
    int nVariant = 0;
    int nDay = DayCode::kNone;
    std::string szStartHour;
    std::string szStartMinute;
    std::string szEndHour;
    std::string szEndMinute;
    std::string szChannel;
    bool bTriple = false;
    bool bBs = false;
    bool bWeekly = false;
    int nWeeksAhead = 0;
    int nAbCode = -1;
    int nTargetMonth = -1;
    int nTargetDay = -1;
};

// The fields that every shape of an entry holds alike (TimerEntry, EditorEntry, the command
// line's and a list row's): all but the day, the times, the channel and the target date, whose
// forms differ. The one place that copies them from one shape into another.
template <typename To, typename From>
void CopyEntryFlags(const From& from, To* pTo) {
    pTo->nVariant = from.nVariant;
    pTo->bTriple = from.bTriple;
    pTo->bBs = from.bBs;
    pTo->bWeekly = from.bWeekly;
    pTo->nWeeksAhead = from.nWeeksAhead;
    pTo->nAbCode = from.nAbCode;
}

// The editor's check: valid or not; sets nTargetMonth and nTargetDay of the entry (-1 / -1 for a
// day pattern, no day or times out of range). An empty time reads as 99 and an empty channel as
// -1, so neither passes. A day outside -1..9 (-2 while the window starts) is never valid.
bool CheckEditorEntry(EditorEntry& entry);

// The editor's entry as values: the texts as TextToInt reads them (an empty one gives 0), the
// target date as the last check left it.
TimerEntry ToTimerEntry(const EditorEntry& entry);

// The row check: 1 valid, 0 not; *pnTargetDay (may be null) receives the target day of the month
// or -1. A row with a day pattern never passes. Besides the editor's rules it refuses negative
// times and a channel outside 0..99, which only a hand-edited list file can hold, and a
// ビクター１ row two or three weeks ahead (target day -1), whose code would say one week: the
// editor offers that variant no more than one.
// The entry's nTargetMonth and nTargetDay play no part; bTriple and bWeekly neither.
int CheckListRow(const TimerEntry& entry, int* pnTargetDay);

// The integer value of a text: leading blanks, an optional sign, the digits up to the first
// other character; 0 when there are none.
int TextToInt(const std::string& sz);

}  // namespace pelkam
