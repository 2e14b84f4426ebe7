// Loading and saving the list file through the profile.
#include "timer/list_file.h"

#include <string_view>

#include "platform/cp932.h"
#include "platform/kept_file.h"
#include "timer/list_row.h"

namespace pelkam {

namespace {

// Splits a value into the cells of a new row: every piece closed by ",", then the last piece
// when it is not empty; pieces beyond the seventh cell are dropped. ',' is never part of a
// double-byte character, nor of the code a damaged byte converts to, so the value converts as
// a whole and its UTF-8 text splits into the cells that converting each piece would give.
// *pszUtf8 and *pCells are the caller's, so their space serves row after row.
bool SplitListValue(std::string_view value, std::string* pszUtf8, ListCells* pCells) {
    if (value.find(',') == std::string_view::npos) return false;
    pszUtf8->clear();
    AppendCp932ToUtf8(*pszUtf8, value);
    std::string_view rest = *pszUtf8;
    for (std::string& szCell : *pCells) szCell.clear();
    int nCell = 0;
    while (nCell < kListColumns) {
        std::size_t nComma = rest.find(',');
        if (nComma == std::string_view::npos) {
            if (!rest.empty()) (*pCells)[nCell] = rest;
            break;
        }
        (*pCells)[nCell++] = rest.substr(0, nComma);
        rest.remove_prefix(nComma + 1);
    }
    return true;
}

// A value already cut to the limit into a row: a separator, or its pieces (SplitListValue).
bool ReadListValueInto(std::string_view value, std::string* pszUtf8, ListCells* pCells) {
    if (value.empty()) return false;
    if (value[0] != '-') return SplitListValue(value, pszUtf8, pCells);
    *pCells = ListCells{kSeparatorCell};
    return true;
}

// The value of a row into *pszValue, whose space serves row after row; gives the number of
// characters written as '?'.
int FormatListValueInto(const ListCells& cells, std::string* pszValue) {
    std::string& szValue = *pszValue;
    szValue.clear();
    if (IsSeparatorRow(cells)) {
        szValue = kSeparatorCell;
        return 0;
    }
    std::size_t nLength = kListColumns - 1;
    for (const std::string& szCell : cells) nLength += szCell.size();
    szValue.reserve(nLength);  // cp932 never takes more bytes than UTF-8
    int nBad = 0;
    for (int i = 0; i < kListColumns; ++i) {
        if (i > 0) szValue += ',';
        nBad += AppendUtf8ToCp932(szValue, cells[i]);
    }
    return nBad;
}

}  // namespace

std::string ListKey(int nRow) { return "Timer" + std::to_string(nRow); }

std::string FormatListValue(const ListCells& cells, int* pnBadChars) {
    std::string szValue;
    int nBad = FormatListValueInto(cells, &szValue);
    if (pnBadChars != nullptr) *pnBadChars = nBad;
    return szValue;
}

std::string FormatListRowText(const ListCells& cells) {
    if (IsSeparatorRow(cells)) return kSeparatorCell;
    std::string szText = cells[0];
    for (int i = 1; i < kListColumns; ++i) (szText += ',') += cells[i];
    return szText;
}

bool ReadListValue(std::string_view value, ListCells* pCells) {
    std::string szUtf8;
    return ReadListValueInto(CutCp932(value, kListValueLimit), &szUtf8, pCells);
}

void LoadListFile(const CProfile& profile, ListModel& list, int* pnLoadedKeys) {
    std::string szUtf8;
    ListCells cells;
    int n = 0;
    for (;; ++n) {
        std::string_view value =
            CutCp932(profile.GetStringView(kListSection, ListKey(n)), kListValueLimit);
        if (value.empty()) break;
        if (!ReadListValueInto(value, &szUtf8, &cells)) continue;
        int nRow = list.GetRowCount();
        list.InsertRow(nRow);
        list.SetRow(nRow, cells);
    }
    *pnLoadedKeys = n;
}

int CountListKeys(const CProfile& profile) {
    int n = 0;
    while (!profile.GetStringView(kListSection, ListKey(n)).empty()) ++n;
    return n;
}

FileResult LoadListFile(const std::string& szDir, ListModel& list, int* pnLoadedKeys,
                        FileSeen* pSeen) {
    CProfile profile;
    FileResult result = profile.Load(szDir, kListFileName);
    if (!result.bOk) {
        *pnLoadedKeys = kListFileUnreadable;
        return result;
    }
    LoadListFile(profile, list, pnLoadedKeys);
    if (pSeen != nullptr) *pSeen = profile.GetSeen();
    return result;
}

FileResult WriteListRows(CProfile& profile, const ListModel& list, int nLoadedKeys) {
    if (nLoadedKeys < 0) {
        return FileResult::Failure(FileStep::kNotReadAtStart, profile.GetPath());
    }
    int nRows = list.GetRowCount();
    profile.ReserveKeys(static_cast<std::size_t>(nRows));
    std::string szBadRows;
    ListCells cells;
    std::string szValue;
    for (int i = 0; i < nRows; ++i) {
        list.ReadRow(i, &cells);
        int nBad = FormatListValueInto(cells, &szValue);
        profile.WriteString(kListSection, ListKey(i), szValue);
        if (nBad > 0) szBadRows += (szBadRows.empty() ? "" : ", ") + std::to_string(i);
    }
    for (int i = nRows; i < nLoadedKeys; ++i) profile.RemoveKey(kListSection, ListKey(i));
    if (szBadRows.empty()) return {};
    return FileResult::Caution(FileStep::kCharactersReplaced, profile.GetPath(), szBadRows);
}

FileResult SaveListFile(CProfile& profile, const ListModel& list, int nLoadedKeys) {
    const FileResult written = WriteListRows(profile, list, nLoadedKeys);
    if (!written.bOk) return written;
    const FileResult result = profile.Save();
    return result.bOk ? written : result;
}

FileResult SaveListFile(const std::string& szDir, const ListModel& list, int nLoadedKeys,
                        FileSeen* pSeen) {
    return SaveKeptFile(szDir, kListFileName, pSeen, [&](CProfile& profile) {
        return WriteListRows(profile, list, nLoadedKeys);
    });
}

}  // namespace pelkam
