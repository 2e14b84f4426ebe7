// The folder of the settings file and the list file: the user's configuration folder of the XDG
// base directories, a folder made ready to hold the files, and one program's hold on it.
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

// Why a folder could not be held: nErrno EWOULDBLOCK while another process holds it (nHolderPid,
// 0 when the system does not say which, and its command name), else the system's error.
struct FolderHoldProblem {
    int nErrno = 0;
    long nHolderPid = 0;
    std::string szHolderName;
};

// One window program's hold on its files folder, so that a second one on the same folder (by
// whatever path) is refused instead of mixing its saves with the first one's: an exclusive flock
// on the folder itself, which the kernel drops when the process ends, a crash included.
class CFolderHold {
  public:
    CFolderHold() = default;
    ~CFolderHold();
    CFolderHold(const CFolderHold&) = delete;
    CFolderHold& operator=(const CFolderHold&) = delete;

    // Takes the hold on szDir until this object goes; nErrno 0 when it has it.
    FolderHoldProblem Take(const std::string& szDir);

  private:
    int m_hFolder = -1;
};

}  // namespace pelkam
