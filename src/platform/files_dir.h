// The folder of the settings file and the list file: the user's configuration folder of the XDG
// base directories, and a folder made ready to hold the files.
#pragma once

#include <string>

namespace pelkam {

// $XDG_CONFIG_HOME/pelkam, or $HOME/.config/pelkam when XDG_CONFIG_HOME is unset, empty or not
// an absolute path (the XDG base directory rules say to ignore such a value). Empty when HOME is
// not an absolute path either.
std::string ConfigHomeFilesDir();

// Why a folder cannot hold the files: nErrno 0 when it can, else the system's error at szPath
// (the folder itself, or the first of its parents that failed).
struct FolderProblem {
    int nErrno = 0;
    std::string szPath;
};

// Makes szDir ready: a folder that exists is taken as it is; a missing one is created with its
// missing parents, each with mode 0700 (the timer list is no one else's business), as the XDG
// rules ask of a configuration folder. A file in the way gives ENOTDIR.
FolderProblem PrepareFilesDir(const std::string& szDir);

// Whether szDir is an existing folder, without creating anything: 0, or the system's error
// (ENOTDIR for something that is not a folder).
int CheckFilesDir(const std::string& szDir);

}  // namespace pelkam
