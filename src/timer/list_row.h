// The text form of a timer list row: building the seven cells from an entry and reading an
// entry back out of them.
#pragma once

#include <string>
#include <vector>

#include "timer/list_model.h"
#include "timer/timer_entry.h"

namespace pelkam {

// The column headers, column 0 to 6.
extern const char* const kListHeaders[kListColumns];
// The day texts of cell 0 for DayCode 0 to 9.
extern const char* const kDayTexts[10];

// Cell 0 of a separator row; its other cells are empty.
inline constexpr const char* kSeparatorCell = "-";
bool IsSeparatorRow(const ListCells& cells);
// The selected rows at or after nFrom that are no separators: the rows a batch still has to take.
std::vector<int> SelectedEntryRows(const ListModel& list, int nFrom);

// The cells of an entry as Insert writes them. bACheck and bBCheck are the states of the Ａ and
// Ｂ buttons; nAbCode of the entry is not used.
ListCells FormatListRow(const TimerEntry& entry, bool bACheck, bool bBCheck,
                        const std::string& szComment);

// What a time takes when its cell holds no ":": out of range, so the row check fails.
inline constexpr int kNoTimeValue = 99;

struct ListRowValues {
    bool bSeparator = false;
    // nDay stays DayCode::kNone when cell 0 holds no day text, the times kNoTimeValue when their
    // cell holds no ":"; either makes the row invalid. nTargetDay is the row check's target day.
    TimerEntry entry;
    int nValid = 0;  // the row check: 1 valid, 0 not (always 0 for a separator row)
};

// Reads a row for sending: the values the cells hold, and the row check over them.
ListRowValues ParseListRow(const ListCells& cells);
ListRowValues ParseListRow(const ListModel& list, int nRow);

// Whether the list's "送信" sends a row, and why not. The batch sends only rows that pass the row
// check; the plan records a day pattern that fails it for its pattern alone.
enum class BatchSkip {
    kNone,       // sent
    kSeparator,  // a separator row
    kPattern,    // a day pattern, which only the editor sends; the row check fails for it alone
    kInvalid,    // fails the row check (a day pattern: for another reason as well)
};
BatchSkip GetBatchSkip(const ListRowValues& values);
// "separator", "pattern" or "invalid"; "" for kNone.
const char* BatchSkipReason(BatchSkip skip);

// Reads a row into the editor's values with the same tests but no check: the texts before and
// after ":" and the channel text as they are, cell 6 into *pszComment. A value the row does not
// hold (no day text, a time cell without ":") leaves that field of *pEntry as it was. Returns
// false, changing nothing, for a separator row.
bool ReadListRowForEditor(const ListCells& cells, EditorEntry* pEntry, std::string* pszComment);

}  // namespace pelkam
