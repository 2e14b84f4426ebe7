// Loading a list file given by name, and picking its rows.
#include "tools/pelkam-code/named_list_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/profile.h"
#include "timer/list_file.h"
#include "tools/pelkam-code/entry_args.h"

namespace pelkam::tools {

// The last slash stays with the folder, so a file in the root keeps its folder: "lists/a.ini"
// gives "lists/" and "a.ini", "/a.ini" gives "/" and "a.ini". A bare "a.ini" gets the folder ".",
// and a path that ends in a slash gives an empty name.
void SplitListPath(const std::string& szPath, std::string* pszDir, std::string* pszName) {
    const std::size_t nSlash = szPath.rfind('/');
    *pszDir = nSlash == std::string::npos ? "." : szPath.substr(0, nSlash + 1);
    *pszName = nSlash == std::string::npos ? szPath : szPath.substr(nSlash + 1);
}

bool LoadNamedListFile(const std::string& szPath, ListModel* pList, std::string* pszError,
                       int* pnLoadedKeys) {
    std::string szDir, szName;
    SplitListPath(szPath, &szDir, &szName);
    CProfile profile;
    const FileResult loaded = profile.Load(szDir, szName);
    if (!loaded.bOk) {
        *pszError = loaded.szError;
        return false;
    }
    // The window takes a missing file for an empty list; asked for a file by name, say so.
    struct stat st {};
    // Asks about the path the profile settled on, not szPath, so this can only come after Load.
    if (::stat(profile.GetPath().c_str(), &st) != 0) {
        *pszError = profile.GetPath() + ": cannot read: " + std::strerror(errno);
        return false;
    }
    // Counts into a local, because pnLoadedKeys may be null; the caller's number is set only on
    // success.
    int nLoadedKeys = 0;
    LoadListFile(profile, *pList, &nLoadedKeys);
    if (pnLoadedKeys != nullptr) *pnLoadedKeys = nLoadedKeys;
    return true;
}

bool SelectListRows(const std::string& szPath, const std::vector<int>& rows, ListModel* pList,
                    std::string* pszError) {
    const int nCount = pList->GetRowCount();
    // All rows are checked before the first is selected, which is what leaves the list untouched
    // on an error. With 3 rows, row 2 passes and row 3 is refused.
    for (int nRow : rows) {
        if (nRow >= nCount) {
            *pszError = szPath + " has no row " + std::to_string(nRow) + " (" +
                        std::to_string(nCount) + " rows)";
            return false;
        }
    }
    for (int nRow : rows) pList->SetSelected(nRow, true);
    if (rows.empty()) {
        for (int i = 0; i < nCount; ++i) pList->SetSelected(i, true);
    }
    return true;
}

std::string ListOrEntryMistake(const CCommandLine& line,
                               std::initializer_list<std::string_view> listFlags) {
    const bool bList = line.Has("--list");
    if (bList && HasEntryFlag(line)) return "give either ENTRY or --list, not both";
    for (std::string_view szFlag : listFlags) {
        // The first flag in the order of listFlags is the one named, even when several lack
        // --list.
        if (!bList && line.Has(szFlag)) return std::string(szFlag) + " needs --list";
    }
    return "";
}

bool LoadListRows(const char* szCommand, const std::string& szPath, const std::vector<int>& rows,
                  ListModel* pList) {
    std::string szError;
    // Selecting needs the loaded rows, so it runs only after a good load; szError then holds the
    // reason of whichever step failed.
    if (LoadNamedListFile(szPath, pList, &szError) &&
        SelectListRows(szPath, rows, pList, &szError)) {
        return true;
    }
    std::fprintf(stderr, "pelkam-code %s: %s\n", szCommand, szError.c_str());
    return false;
}

}  // namespace pelkam::tools
