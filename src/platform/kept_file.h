// The saves of a file that a program keeps while it runs: into the file, unless another program
// changed it since, or beside it.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "platform/profile.h"

namespace pelkam {

// The save of a file that a program keeps while it runs: szName of szDir loaded afresh, fnWrite's
// writes made into it (a result that is not bOk stops the save; a caution is handed on) and saved.
// With pSeen, the file as the program last read or wrote it: one that another program changed
// since is not replaced (FileStep::kChanged), unless fnWrite changes nothing of what the program
// saw, when nothing is written at all; after a save *pSeen is the file as it is now.
FileResult SaveKeptFile(const std::string& szDir, const std::string& szName, FileSeen* pSeen,
                        const std::function<FileResult(CProfile&)>& fnWrite);

// Where the program may not replace a file another program changed and cannot ask what to do:
// what fnWrite makes of the file as seen goes into a new file beside it, named szName, then
// ".not-saved-" and the local time now (20270102-194253), made only where no file has that name
// ("-2", "-3", ... added). *pszPath gets its path, also when writing it failed.
FileResult SaveKeptFileBeside(const std::string& szDir, const std::string& szName,
                              const FileSeen& seen,
                              const std::function<FileResult(CProfile&)>& fnWrite, std::time_t now,
                              std::string* pszPath);

}  // namespace pelkam
