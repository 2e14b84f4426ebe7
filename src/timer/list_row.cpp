// Cell texts of a row and the tests that read an entry back out of them.
#include "timer/list_row.h"

#include <cstdio>
#include <string_view>

#include "platform/cp932.h"

namespace pelkam {

// Turns a timer entry into the seven cell texts of a row and reads such texts back by searching
// them for known marks. RunCellTests does the searching for both readers. ParseListRow then
// converts the times and channel to numbers and runs the row check, while ReadListRowForEditor
// hands the texts on unchecked. GetBatchSkip works on the result of ParseListRow and tells whether
// a batch passes the row over. Writer and readers depend on the same marks, so a changed text in
// one needs the same change in the other.
const char* const kListHeaders[kListColumns] = {"曜日", "開始", "終了", "CH",
                                                "ﾓｰﾄﾞ", "ﾒｰｶ",  "ｺﾒﾝﾄ"};

const char* const kDayTexts[10] = {"日", "月", "火",     "水",     "木",
                                   "金", "土", "日－土", "月－土", "月－金"};

namespace {

const char* const kWeeksTexts[4] = {"", "[一週間後]", "[二週間後]", "[三週間後]"};

// The patterns first: each of them contains a single day name.
const struct {
    const char* szText;
    int nDay;
} kDayTests[] = {
    {"日－土", DayCode::kSunToSat},
    {"月－土", DayCode::kMonToSat},
    {"月－金", DayCode::kMonToFri},
    {"日", 0},
    {"月", 1},
    {"火", 2},
    {"水", 3},
    {"木", 4},
    {"金", 5},
    {"土", 6},
};

// The hour is not padded but the minute is: 9 and 5 give "9:05".
std::string FormatTime(int nHour, int nMinute) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d", nHour, nMinute);
    return buffer;
}

// The values that cells 0, 3, 4 and 5 determine, shared by both readers (CopyEntryFlags takes
// the flags from here).
struct CellTests {
    int nDay = DayCode::kNone;
    bool bDayFound = false;
    bool bWeekly = false;
    int nWeeksAhead = 0;
    bool bBs = false;
    std::string szChannel;
    bool bTriple = false;
    int nVariant = 1;
    int nAbCode = 1;
};

CellTests RunCellTests(const ListCells& cells) {
    CellTests t;
    // The first hit wins, so the table's order decides: "月－金" also contains "月" and "金", and would
    // read as Monday if the single days came first.
    for (const auto& test : kDayTests) {
        if (ContainsText(cells[kDayColumn], test.szText)) {
            t.nDay = test.nDay;
            t.bDayFound = true;
            break;
        }
    }
    t.bWeekly = ContainsText(cells[kDayColumn], "[毎]");
    // One character is enough to tell the weeks, so "[二週間後]" gives 2. The wide dash in "月－金" is a
    // different character from "一" and does not count as one week.
    if (ContainsText(cells[kDayColumn], "一")) {
        t.nWeeksAhead = 1;
    } else if (ContainsText(cells[kDayColumn], "二")) {
        t.nWeeksAhead = 2;
    } else if (ContainsText(cells[kDayColumn], "三")) {
        t.nWeeksAhead = 3;
    }
    t.bBs = ContainsText(cells[kChannelColumn], "BS");
    // Takes the "BS" that FormatListRow puts in front off again: "BS5" leaves "5", and "4" stays
    // as it is.
    t.szChannel =
        t.bBs ? std::string(DropUtf8Chars(cells[kChannelColumn], 2)) : cells[kChannelColumn];
    t.bTriple = ContainsText(cells[kModeColumn], "３倍");
    // Anything but the looked-for mark gives 1, an empty cell included. "ﾋﾞｸﾀｰ1[A]" reads as
    // variant 0 and code 0, "ﾋﾞｸﾀｰ2[B]" as 1 and 1; with both "[A]" and "[B]" present, "[A]"
    // decides.
    t.nVariant = ContainsText(cells[kMakerColumn], "ﾋﾞｸﾀｰ1") ? 0 : 1;
    t.nAbCode = ContainsText(cells[kMakerColumn], "[A]") ? 0 : 1;
    return t;
}

// The texts before and after the first ":" of a time cell, or false when there is none.
bool SplitTime(const std::string& szCell, std::string* pszBefore, std::string* pszAfter) {
    std::size_t nColon = szCell.find(':');
    // Returns before either output is written; ReadListRowForEditor relies on this to keep the
    // editor's earlier texts.
    if (nColon == std::string::npos) return false;
    *pszBefore = szCell.substr(0, nColon);
    *pszAfter = szCell.substr(nColon + 1);
    return true;
}

}  // namespace

bool IsSeparatorRow(const ListCells& cells) { return cells[kDayColumn] == kSeparatorCell; }

std::vector<int> SelectedEntryRows(const ListModel& list, int nFrom) {
    std::vector<int> rows;
    for (int i = FindNextSelected(list, nFrom); i != -1; i = FindNextSelected(list, i + 1)) {
        // A separator only divides the list: it is no row still to be sent.
        if (list.GetCell(i, kDayColumn) != kSeparatorCell) rows.push_back(i);
    }
    return rows;
}

ListCells FormatListRow(const TimerEntry& entry, bool bACheck, bool bBCheck,
                        const std::string& szComment) {
    ListCells cells;
    // The range test keeps the index inside kDayTexts. Any other day code writes no day text, and
    // the marks below are still appended.
    if (entry.nDay >= 0 && entry.nDay <= 9) cells[kDayColumn] = kDayTexts[entry.nDay];
    if (entry.bWeekly) cells[kDayColumn] += "[毎]";
    if (entry.nWeeksAhead >= 1 && entry.nWeeksAhead <= 3)
        cells[kDayColumn] += kWeeksTexts[entry.nWeeksAhead];
    cells[kStartColumn] = FormatTime(entry.nStartHour, entry.nStartMinute);
    cells[kEndColumn] = FormatTime(entry.nEndHour, entry.nEndMinute);
    cells[kChannelColumn] = (entry.bBs ? "BS" : "") + std::to_string(entry.nChannel);
    cells[kModeColumn] = entry.bTriple ? "３倍" : "標準";
    cells[kMakerColumn] = entry.nVariant == 0 ? "ﾋﾞｸﾀｰ1" : "ﾋﾞｸﾀｰ2";
    if (bACheck) cells[kMakerColumn] += "[A]";
    if (bBCheck) cells[kMakerColumn] += "[B]";
    cells[kCommentColumn] = szComment;
    return cells;
}

ListRowValues ParseListRow(const ListCells& cells) {
    ListRowValues result;
    if (IsSeparatorRow(cells)) {
        result.bSeparator = true;
        return result;
    }
    const CellTests t = RunCellTests(cells);
    TimerEntry& e = result.entry;
    CopyEntryFlags(t, &e);
    e.nDay = t.nDay;
    // Set before the cells are split, so a cell without ":" keeps 99 in both its hour and its
    // minute.
    e.nStartHour = e.nStartMinute = e.nEndHour = e.nEndMinute = kNoTimeValue;
    std::string szHour, szMinute;
    if (SplitTime(cells[kStartColumn], &szHour, &szMinute)) {
        e.nStartHour = TextToInt(szHour);
        e.nStartMinute = TextToInt(szMinute);
    }
    // The two strings are shared with the start time, but they are read only after a successful
    // split, so the start's texts cannot end up in the end time.
    if (SplitTime(cells[kEndColumn], &szHour, &szMinute)) {
        e.nEndHour = TextToInt(szHour);
        e.nEndMinute = TextToInt(szMinute);
    }
    e.nChannel = TextToInt(t.szChannel);
    int nTargetDay = -1;
    result.nValid = CheckListRow(e, &nTargetDay);
    e.nTargetDay = nTargetDay;
    return result;
}

ListRowValues ParseListRow(const ListModel& list, int nRow) {
    return ParseListRow(list.GetRow(nRow));
}

BatchSkip GetBatchSkip(const ListRowValues& values) {
    if (values.bSeparator) return BatchSkip::kSeparator;
    if (values.nValid != 0) return BatchSkip::kNone;
    const TimerEntry& e = values.entry;
    // The comparison needs the three pattern codes to lie next to each other, from kSunToSat to
    // kMonToFri. A row that failed with any other day code is plainly invalid.
    if (e.nDay < DayCode::kSunToSat || e.nDay > DayCode::kMonToFri) return BatchSkip::kInvalid;
    // A pattern has no date; whether the row fails for anything else is the same check with a
    // single weekday in the pattern's place.
    TimerEntry weekday = e;
    // Only the copy gets the weekday, so the caller's values keep their pattern. A "月－金" row whose
    // start cell has no ":" still carries hour 99 here, fails again and is kInvalid, not kPattern.
    weekday.nDay = DayCode::kSunday;
    const bool bPassesButForPattern = CheckListRow(weekday, nullptr) == 1;
    return bPassesButForPattern ? BatchSkip::kPattern : BatchSkip::kInvalid;
}

const char* BatchSkipReason(BatchSkip skip) {
    switch (skip) {
        case BatchSkip::kSeparator:
            return "separator";
        case BatchSkip::kPattern:
            return "pattern";
        case BatchSkip::kInvalid:
            return "invalid";
        case BatchSkip::kNone:
            break;
    }
    return "";
}

bool ReadListRowForEditor(const ListCells& cells, EditorEntry* pEntry, std::string* pszComment) {
    if (IsSeparatorRow(cells)) return false;
    const CellTests t = RunCellTests(cells);
    EditorEntry& e = *pEntry;
    CopyEntryFlags(t, &e);
    // Unlike ParseListRow, which stores kNone for an unknown day, this keeps the day the editor
    // already had.
    if (t.bDayFound) e.nDay = t.nDay;
    // The results are ignored on purpose: a failed split leaves both texts of that time unchanged,
    // and the other time is still read.
    SplitTime(cells[kStartColumn], &e.szStartHour, &e.szStartMinute);
    SplitTime(cells[kEndColumn], &e.szEndHour, &e.szEndMinute);
    e.szChannel = t.szChannel;
    *pszComment = cells[kCommentColumn];
    return true;
}

}  // namespace pelkam
