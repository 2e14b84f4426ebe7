// Where the window program keeps Pelkam.ini and Pelkam.Dat, as its command line chooses.
#pragma once

#include <optional>
#include <string>

#include "platform/prepare_files_dir.h"

namespace pelkam {

// The folder of the files: szDir as given (--dir), the user's configuration folder
// (--config-home, which the desktop entry gives), or else the working directory, ".". A folder
// that --dir or --config-home names is created when it is missing (PrepareFilesDir). Nothing
// when it cannot be used, after saying why in one line on standard error and in a box: the
// files are then not read or written anywhere else.
std::optional<std::string> ChooseFilesDir(const std::optional<std::string>& szDir,
                                          bool bConfigHome);

// Takes *pHold on the folder szDir for as long as the window runs. False, after saying in one line
// on standard error and in a box which process holds it, when another program (a second window
// as a rule) holds the folder: then nothing of it may be read or written. A folder that cannot be
// held for another reason is used all the same, after a line on standard error.
bool HoldFilesDir(const std::string& szDir, CFolderHold* pHold);

}  // namespace pelkam
