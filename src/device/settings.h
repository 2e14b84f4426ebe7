// The settings file: the port and timing values, read once at start-up and written back once at
// exit, and the COM port paths, written when the user chooses one. The windows keep their own
// values in the same file.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/profile.h"

namespace pelkam {

inline constexpr const char* kSettingsFileName = "Pelkam.ini";
inline constexpr const char* kSettingsSection = "Pelkam";
inline constexpr const char* kPortsSection = "Ports";
// Keys COM1 to COM999 of "Ports" are read (COM999: is the longest port name).
inline constexpr int kMaxPortsKey = 999;

struct Settings {
    int nCommPort = 1;
    int nCommSpeed = 2;  // 0 = 19200, 1 = 28800, 2 = 38400 bit/s
    int nCommandWait = 50;
    int nDataWait = 75;
    int nTimerSendWait = 15;
    // Section "Ports": COM port number (1..999) -> device path. Not written by SaveSettings: a
    // choice goes into the file when it is made (SavePortPaths), and the file keeps it.
    std::map<int, std::string> ports;
    // Set when the file exists but could not be read; SaveSettings then leaves it alone.
    bool bFileUnreadable = false;
};

// Reads the settings file of szDir into *pSettings; missing keys keep their defaults, numbers
// are held to their ranges (see settings.cpp). A missing file is no failure; an unreadable one
// is, and *pSettings then holds the defaults. fnReadMore reads what else the caller keeps in the
// file (the window's rectangle and column widths); it is not called for an unreadable file.
// *pSeen, when given, receives the file as read (for the saves below).
FileResult LoadSettings(const std::string& szDir, Settings* pSettings,
                        const std::function<void(const CProfile&)>& fnReadMore = {},
                        FileSeen* pSeen = nullptr);

// Writes every value (the ports excepted) in one save; other keys of the file are kept.
// fnWriteFirst writes what else the caller keeps in the file, before these values, so that a new
// file lists its keys in the order the program has always written them (WindowRect first). With
// pSeen, a file that another program changed since it was seen is not replaced (SaveKeptFile).
FileResult SaveSettings(const std::string& szDir, const Settings& settings,
                        const std::function<void(CProfile&)>& fnWriteFirst = {},
                        FileSeen* pSeen = nullptr);

// Writes the paths of the ports in changes (port number -> path; an empty path removes the key)
// under "Ports" at once, in one save that leaves every other line of the file as it was. Refused,
// as SaveSettings is, when the file could not be read at start-up (settings.bFileUnreadable), or
// changed since it was seen.
FileResult SavePortPaths(const std::string& szDir, const Settings& settings,
                         const std::map<int, std::string>& changes, FileSeen* pSeen = nullptr);

// The writes of SavePortPaths alone, unsaved (a path that cp932 cannot hold writes nothing).
FileResult WritePortPaths(CProfile& profile, const std::map<int, std::string>& changes);

// The ports whose paths differ between two maps, with their paths in after ("" for a port that
// after no longer names).
std::map<int, std::string> ChangedPortPaths(const std::map<int, std::string>& before,
                                            const std::map<int, std::string>& after);

// The same two over a profile already in memory (tests, tools).
void ReadSettings(const CProfile& profile, Settings* pSettings);
void WriteSettings(const Settings& settings, CProfile& profile);

}  // namespace pelkam
