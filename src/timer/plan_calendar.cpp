// The plan as an iCalendar file, made with libical: the events, their zone, their stable UIDs.
#include "timer/plan_calendar.h"

#include <libical/ical.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/arg_parser.h"
#include "platform/atomic_save.h"

namespace pelkam {

namespace {

struct ComponentFree {
    void operator()(icalcomponent* p) const { icalcomponent_free(p); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The zone the events give their times in; UTC when pZone is null.
struct CalendarZone {
    icaltimezone* pZone = nullptr;
    std::string szTzid;
};

CalendarZone FindZone(const std::string& szZone) {
    if (szZone.empty()) return {};
    icaltimezone* pZone = icaltimezone_get_builtin_timezone(szZone.c_str());
    // libical answers "UTC" with its own zone, which has no VTIMEZONE: such times end in "Z".
    if (pZone == nullptr || pZone == icaltimezone_get_utc_timezone() ||
        icaltimezone_get_component(pZone) == nullptr) {
        return {};
    }
    return {pZone, szZone};
}

icaltimetype UtcTime(std::time_t t) {
    return icaltime_from_timet_with_zone(t, 0, icaltimezone_get_utc_timezone());
}

// A plan minute as the wall-clock time it is, with no zone.
icaltimetype WallTime(const RecordingPlan& plan, int nPlanMinute) {
    const PlanMoment m = PlanLocalTime(plan, nPlanMinute);
    icaltimetype t = icaltime_null_time();
    t.year = m.date.nYear;
    t.month = m.date.nMonth;
    t.day = m.date.nDay;
    t.hour = m.nHour;
    t.minute = m.nMinute;
    return t;
}

// The moment of a plan minute in the local zone the plan was made in.
std::time_t LocalMoment(const RecordingPlan& plan, int nPlanMinute) {
    const PlanMoment m = PlanLocalTime(plan, nPlanMinute);
    std::tm tm{};
    tm.tm_year = m.date.nYear - 1900;
    tm.tm_mon = m.date.nMonth - 1;
    tm.tm_mday = m.date.nDay;
    tm.tm_hour = m.nHour;
    tm.tm_min = m.nMinute;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The zone's VTIMEZONE named by its IANA name (libical's own TZID carries a prefix that
// calendars do not know), from the plan's days on: a zone's history since the 1890s is of no
// use to a calendar of the coming weeks, while its rules onwards still serve an event the user
// moves to a later date.
Component ZoneComponent(const RecordingPlan& plan, const CalendarZone& zone) {
    Component vtz(icalcomponent_new_clone(icaltimezone_get_component(zone.pZone)));
    if (icalproperty* pTzid = icalcomponent_get_first_property(vtz.get(), ICAL_TZID_PROPERTY)) {
        icalproperty_set_tzid(pTzid, zone.szTzid.c_str());
    }
    while (icalproperty* pLocation = icalcomponent_get_first_property(vtz.get(), ICAL_X_PROPERTY)) {
        icalcomponent_remove_property(vtz.get(), pLocation);
        icalproperty_free(pLocation);
    }
    // From a day before the plan's first day, in UTC as libical wants it; a day covers any
    // zone's offset.
    const std::time_t from = LocalMoment(plan, 0) - 24 * 60 * 60;
    icaltimezone_truncate_vtimezone(vtz.get(), UtcTime(from), icaltime_null_time(), 0);
    return vtz;
}

icalproperty* TimeProperty(icalproperty* (*pNew)(icaltimetype), const RecordingPlan& plan,
                           int nPlanMinute, const CalendarZone& zone) {
    if (zone.pZone == nullptr) return pNew(UtcTime(LocalMoment(plan, nPlanMinute)));
    icalproperty* p = pNew(WallTime(plan, nPlanMinute));
    icalproperty_add_parameter(p, icalparameter_new_tzid(zone.szTzid.c_str()));
    return p;
}

std::string RowName(int nRow) { return std::to_string(nRow + 1) + "行目"; }

// A list file edited by hand may hold control characters, which an iCalendar text may not
// (but for the tab): each becomes U+FFFD, so the reader still sees that something stood there.
std::string CalendarText(std::string_view sz) {
    std::string szOut;
    szOut.reserve(sz.size());
    for (char c : sz) {
        const auto n = static_cast<unsigned char>(c);
        if ((n < 0x20 && c != '\t') || n == 0x7F) {
            szOut += "\uFFFD";
        } else {
            szOut += c;
        }
    }
    return szOut;
}

// "CH4 ニュース", "BS5": the channel as the list's column shows it, and the comment.
std::string Summary(const ListCells& cells) {
    const std::string& szChannel = cells[3];
    std::string sz = szChannel.starts_with("BS") ? szChannel : "CH" + szChannel;
    if (!cells[6].empty()) sz += " " + cells[6];
    return CalendarText(sz);
}

// "標準、1行目", and below it the rows it clashes with: "重なり: 3行目、5行目、ほか2行".
std::string Description(const PlannedRecording& r) {
    std::string sz = std::string(r.bTriple ? "３倍" : "標準") + "、" + RowName(r.nRow);
    if (r.clashRows.empty()) return sz;
    sz += "\n重なり: ";
    for (std::size_t i = 0; i < r.clashRows.size(); ++i) {
        if (i > 0) sz += "、";
        sz += RowName(r.clashRows[i]);
    }
    if (r.nMoreClashRows > 0) sz += "、ほか" + std::to_string(r.nMoreClashRows) + "行";
    return sz;
}

// FNV-1a: a fixed function of the bytes, the same in every run and on every machine.
std::uint64_t Fnv1a(const std::string& sz) {
    std::uint64_t n = 14695981039346656037ull;
    for (unsigned char c : sz) {
        n ^= c;
        n *= 1099511628211ull;
    }
    return n;
}

// What makes an event the same one in the next file: the row's cells and the start.
std::string EventKey(const ListCells& cells, const std::string& szStart) {
    std::string sz;
    for (const std::string& szCell : cells) {
        sz += szCell;
        sz += '\x1f';
    }
    return sz + szStart;
}

std::string Uid(const std::string& szKey, int nOccurrence) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "%016llx-%d@pelkam", static_cast<unsigned long long>(Fnv1a(szKey)),
                  nOccurrence);
    return sz;
}

}  // namespace

std::string PlanCalendarText(const RecordingPlan& plan, const ListModel& list, std::time_t stamp,
                             const std::string& szZone) {
    const CalendarZone zone = FindZone(szZone);
    Component cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    const std::string szProduct = "-//Pelkam//" + VersionLine("Pelkam") + "//JA";
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid(szProduct.c_str()));
    if (zone.pZone != nullptr && !plan.recordings.empty()) {
        icalcomponent_add_component(cal.get(), ZoneComponent(plan, zone).release());
    }

    const icaltimetype dtstamp = UtcTime(stamp);
    // Recordings with the same cells and start come in row order: each keeps its number.
    std::unordered_map<std::string, int> seen;
    ListCells cells;
    for (const PlannedRecording& r : plan.recordings) {
        list.ReadRow(r.nRow, &cells);
        icalcomponent* pEvent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        const std::string szKey = EventKey(cells, FormatPlanTime(plan, r.nStart));
        const std::string szUid = Uid(szKey, ++seen[szKey]);
        icalcomponent_add_property(pEvent, icalproperty_new_uid(szUid.c_str()));
        icalcomponent_add_property(pEvent, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(pEvent,
                                   TimeProperty(icalproperty_new_dtstart, plan, r.nStart, zone));
        icalcomponent_add_property(pEvent,
                                   TimeProperty(icalproperty_new_dtend, plan, r.nEnd, zone));
        icalcomponent_add_property(pEvent, icalproperty_new_summary(Summary(cells).c_str()));
        icalcomponent_add_property(pEvent, icalproperty_new_description(Description(r).c_str()));
        icalcomponent_add_component(cal.get(), pEvent);
    }
    char* szText = icalcomponent_as_ical_string_r(cal.get());
    std::string sz = szText != nullptr ? szText : "";
    std::free(szText);
    return sz;
}

FileResult SavePlanCalendar(const std::string& szPath, const std::string& szText) {
    CAtomicSave save(szPath);
    if (FileResult r = save.Prepare(); !r.bOk) return r;
    if (FileResult r = save.WriteTemporary([&](CChunkWriter& writer) { writer(szText); }); !r.bOk) {
        return r;
    }
    return save.Replace({});
}

}  // namespace pelkam
