// The list file: one key "Timer<n>" per row in section "Pelkam List", values in cp932.
#pragma once

#include <string>
#include <string_view>

#include "platform/profile.h"
#include "timer/list_model.h"

namespace pelkam {

inline constexpr const char* kListFileName = "Pelkam.Dat";
inline constexpr const char* kListSection = "Pelkam List";
// At most this many bytes of a value are used; a longer value is cut at a character boundary.
inline constexpr std::size_t kListValueLimit = 1023;

// nLoadedKeys of a list file that exists but could not be read: SaveListFile then leaves the
// file alone instead of replacing it with this run's rows.
inline constexpr int kListFileUnreadable = -1;

// Appends the rows of the list file in szDir to the (empty) list and sets *pnLoadedKeys to the
// number of keys read. A missing file is an empty list; an unreadable one is a failure. *pSeen,
// when given, receives the file as read (for the save, SaveKeptFile).
FileResult LoadListFile(const std::string& szDir, ListModel& list, int* pnLoadedKeys,
                        FileSeen* pSeen = nullptr);
void LoadListFile(const CProfile& profile, ListModel& list, int* pnLoadedKeys);

// Writes every row as a key and removes the keys from the row count up to nLoadedKeys - 1;
// keys at or beyond nLoadedKeys stay. Texts that cp932 cannot hold are written as '?' and
// named in szError of a result that is still bOk. With pSeen, a file that another program changed
// since it was seen is not replaced (SaveKeptFile).
FileResult SaveListFile(const std::string& szDir, const ListModel& list, int nLoadedKeys,
                        FileSeen* pSeen = nullptr);
// The same over a loaded profile, which it then saves.
FileResult SaveListFile(CProfile& profile, const ListModel& list, int nLoadedKeys);
// The number of keys LoadListFile would read from the profile.
int CountListKeys(const CProfile& profile);
// The writes of the save alone, unsaved (for SaveKeptFile and SaveKeptFileBeside).
FileResult WriteListRows(CProfile& profile, const ListModel& list, int nLoadedKeys);

// The key of row n, and the value of a row.
std::string ListKey(int nRow);
std::string FormatListValue(const ListCells& cells, int* pnBadChars = nullptr);
// The value of a row as UTF-8 text: "-" for a separator, else the seven cells joined by ",".
std::string FormatListRowText(const ListCells& cells);
// A value into the cells of a row as LoadListFile reads it: at most kListValueLimit bytes of it,
// one that begins with "-" a separator, else its pieces between ","; false, with *pCells left as
// it was, for a value that makes no row (an empty one, or one without ",").
bool ReadListValue(std::string_view value, ListCells* pCells);

}  // namespace pelkam
