// The recordings of a plan as an iCalendar file for the user's calendar, and its atomic save.
#pragma once

#include <ctime>
#include <string>

#include "platform/file_result.h"
#include "timer/list_model.h"
#include "timer/recording_plan.h"

namespace pelkam {

// The iCalendar text (lines end in CRLF) of the plan's recordings, one VEVENT each:
// - DTSTART and DTEND in the zone szZone names (an IANA name, with its VTIMEZONE) where the zone
//   data knows it and it is not UTC; otherwise, and for "", in UTC, converted from the local
//   wall-clock times the plan was made in;
// - SUMMARY the channel as the list shows it ("CH4", "BS5") and the row's comment;
// - DESCRIPTION the mode, the row and the rows it clashes with ("重なり: 3行目");
// - DTSTAMP stamp;
// - UID from the row's cells and the start, and which of the recordings with both alike it is,
//   so that a calendar that reads the file again updates its events instead of doubling them.
// list holds the rows the plan was made of.
std::string PlanCalendarText(const RecordingPlan& plan, const ListModel& list, std::time_t stamp,
                             const std::string& szZone);

// Writes szText into szPath by an atomic save, so that a calendar file is never left half
// written.
FileResult SavePlanCalendar(const std::string& szPath, const std::string& szText);

}  // namespace pelkam
