// Where the window program keeps Pelkam.ini and Pelkam.Dat, as its command line chooses.
#pragma once

#include <optional>
#include <string>

namespace pelkam {

// The folder of the files: szDir as given (--dir), the user's configuration folder
// (--config-home, which the desktop entry gives), or else the working directory, ".". A folder
// that --dir or --config-home names is created when it is missing (PrepareFilesDir). Nothing
// when it cannot be used, after saying why in one line on standard error and in a box: the
// files are then not read or written anywhere else.
std::optional<std::string> ChooseFilesDir(const std::optional<std::string>& szDir,
                                          bool bConfigHome);

}  // namespace pelkam
