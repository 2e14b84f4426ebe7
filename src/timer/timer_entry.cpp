// The checks of a timer entry and the date of its next recording.
#include "timer/timer_entry.h"

#include <chrono>
#include <ctime>

#include "platform/clock.h"
#include "platform/leading_int.h"

namespace pelkam {

namespace {

bool IsWeekday(int nDay) { return nDay >= DayCode::kSunday && nDay <= DayCode::kSaturday; }

bool IsDayCode(int nDay) { return nDay >= DayCode::kSunday && nDay <= DayCode::kMonToFri; }

// Only the upper bounds: the editor's edits accept digits only, so nothing below 0 reaches it.
bool TimesInRange(int nStartHour, int nStartMinute, int nEndHour, int nEndMinute) {
    return nStartHour <= 23 && nStartMinute <= 59 && nEndHour <= 24 && nEndMinute <= 59;
}

// A row comes from a file that anyone may have edited, so it is held to the whole range.
bool RowTimesInRange(int nStartHour, int nStartMinute, int nEndHour, int nEndMinute) {
    return nStartHour >= 0 && nStartMinute >= 0 && nEndHour >= 0 && nEndMinute >= 0 &&
           TimesInRange(nStartHour, nStartMinute, nEndHour, nEndMinute);
}

// The code of a ビクター１ entry says the same for one, two and three weeks ahead, so the
// recorder would take a row two or three weeks ahead a week from now, not on its date.
bool WeeksAheadCoded(int nVariant, int nWeeksAhead) {
    return nVariant != CodeVariant::kVictor1 || nWeeksAhead <= 1;
}

int ChannelKey(bool bBs, int nChannel) { return bBs ? FindBsChannel(nChannel) : nChannel; }

int EditValue(const std::string& sz, int nEmpty) { return sz.empty() ? nEmpty : TextToInt(sz); }

}  // namespace

int FindBsChannel(int nChannel) {
    for (int i = 0; kBsChannels[i] != 0; ++i) {
        if (kBsChannels[i] == nChannel) return i;
    }
    return -1;
}

int TargetDaysAhead(const std::tm& now, int nDay, int nStartHour, int nStartMinute,
                    int nWeeksAhead) {
    if (!IsWeekday(nDay)) return -1;
    int nDaysAhead;
    if (nDay == now.tm_wday) {
        int d = now.tm_hour - nStartHour;
        if (d == 0) d = now.tm_min - nStartMinute;
        nDaysAhead = d < 0 ? 0 : 7;
    } else {
        nDaysAhead = nDay - now.tm_wday;
        if (nDaysAhead < 0) nDaysAhead += 7;
    }
    if (nWeeksAhead > 0) nDaysAhead += 7 * nWeeksAhead;
    return nDaysAhead;
}

LocalDate AddCalendarDays(const std::tm& now, int nDays) {
    // Calendar days, not multiples of 86,400 s: across a daylight-saving change a day is 23 or 25
    // hours long. Counted on the date alone, which needs no mktime (and its time-zone file
    // check, which cost more than the rest of reading a list row).
    using namespace std::chrono;
    const year_month_day today{year{now.tm_year + 1900},
                               month{static_cast<unsigned>(now.tm_mon + 1)},
                               day{static_cast<unsigned>(now.tm_mday)}};
    if (!today.ok()) return {};
    const sys_days target = sys_days{today} + days{nDays};
    const year_month_day date{target};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(weekday{target}.c_encoding())};
}

TargetDate ComputeTargetDate(int nDay, int nStartHour, int nStartMinute, int nWeeksAhead) {
    if (!IsWeekday(nDay)) return {};
    std::tm now = LocalTime(GetClock().Now());
    LocalDate date =
        AddCalendarDays(now, TargetDaysAhead(now, nDay, nStartHour, nStartMinute, nWeeksAhead));
    return {date.nMonth, date.nDay};
}

bool CheckEditorEntry(EditorEntry& entry) {
    int nStartHour = EditValue(entry.szStartHour, 99);
    int nStartMinute = EditValue(entry.szStartMinute, 99);
    int nEndHour = EditValue(entry.szEndHour, 99);
    int nEndMinute = EditValue(entry.szEndMinute, 99);
    int nChannel = EditValue(entry.szChannel, -1);

    bool bHasDate = IsWeekday(entry.nDay);
    bool bInRange = TimesInRange(nStartHour, nStartMinute, nEndHour, nEndMinute);
    if (bInRange && bHasDate) {
        TargetDate date =
            ComputeTargetDate(entry.nDay, nStartHour, nStartMinute, entry.nWeeksAhead);
        entry.nTargetMonth = date.nMonth;
        entry.nTargetDay = date.nDay;
    } else {
        entry.nTargetMonth = -1;
        entry.nTargetDay = -1;
    }

    return bInRange && IsDayCode(entry.nDay) && ChannelKey(entry.bBs, nChannel) != -1 &&
           entry.nAbCode != -1;
}

int CheckListRow(const TimerEntry& e, int* pnTargetDay) {
    bool bInRange = RowTimesInRange(e.nStartHour, e.nStartMinute, e.nEndHour, e.nEndMinute);
    const bool bWeeksCoded = WeeksAheadCoded(e.nVariant, e.nWeeksAhead);
    int nTargetDay = -1;
    if (bInRange && bWeeksCoded && IsWeekday(e.nDay)) {
        nTargetDay = ComputeTargetDate(e.nDay, e.nStartHour, e.nStartMinute, e.nWeeksAhead).nDay;
    }
    if (pnTargetDay != nullptr) *pnTargetDay = nTargetDay;

    // A channel is one or two digits; anything else would be sent as a meaningless code.
    bool bChannelInRange = e.nChannel >= 0 && e.nChannel <= 99;
    bool bValid = bInRange && bWeeksCoded && IsDayCode(e.nDay) && bChannelInRange &&
                  ChannelKey(e.bBs, e.nChannel) != -1 && e.nAbCode != -1 && nTargetDay != -1;
    return bValid ? 1 : 0;
}

int TextToInt(const std::string& sz) { return LeadingInt(sz); }

TimerEntry ToTimerEntry(const EditorEntry& e) {
    TimerEntry values{.nDay = e.nDay,
                      .nStartHour = TextToInt(e.szStartHour),
                      .nStartMinute = TextToInt(e.szStartMinute),
                      .nEndHour = TextToInt(e.szEndHour),
                      .nEndMinute = TextToInt(e.szEndMinute),
                      .nChannel = TextToInt(e.szChannel),
                      .nTargetMonth = e.nTargetMonth,
                      .nTargetDay = e.nTargetDay};
    CopyEntryFlags(e, &values);
    return values;
}

}  // namespace pelkam
