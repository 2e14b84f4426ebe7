// The list file a pelkam-code command is given by name: loaded as the window loads its list, and
// the rows of it that the command line picks.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "timer/list_model.h"
#include "tools/pelkam-code/command_line.h"

namespace pelkam::tools {

// Loads the list file at szPath (a path, or a name in the working directory) into the empty
// *pList as the window loads its list, found in any case of its name. A file that is not there
// is an error here, since it was asked for by name. False with *pszError, one line with the path
// and the reason. *pnLoadedKeys, when given, receives the number of keys read.
bool LoadNamedListFile(const std::string& szPath, ListModel* pList, std::string* pszError,
                       int* pnLoadedKeys = nullptr);

// Selects the rows of --rows in *pList, or every row when rows is empty, as the batch takes the
// selected ones. False with *pszError for a row beyond the list, selecting nothing.
bool SelectListRows(const std::string& szPath, const std::vector<int>& rows, ListModel* pList,
                    std::string* pszError);

// Both for a command that takes the rows of a list: false after the one line
// "pelkam-code COMMAND: REASON" on standard error.
bool LoadListRows(const char* szCommand, const std::string& szPath, const std::vector<int>& rows,
                  ListModel* pList);

// For a command that takes either ENTRY or --list FILE: the usage error of flags that do not go
// together (ENTRY and --list, or one of listFlags without --list); "" when there is none.
std::string ListOrEntryMistake(const CCommandLine& line,
                               std::initializer_list<std::string_view> listFlags);

// The folder and the name of a path, as CProfile::Load takes them.
void SplitListPath(const std::string& szPath, std::string* pszDir, std::string* pszName);

}  // namespace pelkam::tools
