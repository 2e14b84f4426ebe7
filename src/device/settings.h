// The settings file: the port and timing values, the window rectangle, the list's column
// widths and the COM port paths, read once at start-up and written back once at exit.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"
#include "timer/list_model.h"

namespace pelkam {

inline constexpr const char* kSettingsFileName = "Pelkam.ini";
inline constexpr const char* kSettingsSection = "Pelkam";
inline constexpr const char* kTimerListSection = "Timer List";
inline constexpr const char* kPortsSection = "Ports";
// Keys COM1 to COM999 of "Ports" are read (COM999: is the longest port name).
inline constexpr int kMaxPortsKey = 999;

// Keys of the column widths in section "Timer List", column 0 to 6.
extern const char* const kColumnWidthKeys[kListColumns];
// The texts whose width in the list's font is the default width of columns 0 to 5.
extern const char* const kColumnWidthSamples[kListColumns - 1];

struct WindowRect {
    int nTop = 0;
    int nLeft = 0;
    int nBottom = 0;
    int nRight = 0;
    bool operator==(const WindowRect&) const = default;
};

struct Settings {
    int nCommPort = 1;
    int nCommSpeed = 2;  // 0 = 19200, 1 = 28800, 2 = 38400 bit/s
    int nCommandWait = 50;
    int nDataWait = 75;
    int nTimerSendWait = 15;
    std::optional<WindowRect> windowRect;  // none: the window keeps its initial place and size
    // Widths read from the file; a column without one takes the caller's measured default.
    std::array<std::optional<int>, kListColumns> columnWidths;
    // Section "Ports": COM port number (1..999) -> device path. Read only; kept in the file.
    std::map<int, std::string> ports;
    // Set when the file exists but could not be read; SaveSettings then leaves it alone.
    bool bFileUnreadable = false;
};

// Reads the settings file of szDir into *pSettings; missing keys keep their defaults, numbers
// are held to their ranges (see settings.cpp). A missing file is no failure; an unreadable one
// is, and *pSettings then holds the defaults.
FileResult LoadSettings(const std::string& szDir, Settings* pSettings);

// Writes every value (the ports excepted) in one save; other keys of the file are kept.
FileResult SaveSettings(const std::string& szDir, const Settings& settings);

// The same two over a profile already in memory (tests, tools).
void ReadSettings(const CProfile& profile, Settings* pSettings);
void WriteSettings(const Settings& settings, CProfile& profile);

// The default width of the comment column: what the six measured defaults and the vertical
// scroll-bar arrow leave of the list's client width, or -1 when nothing is left.
int ComputeCommentWidthDefault(int nClientWidth, const std::array<int, kListColumns - 1>& defaults,
                               int nScrollArrowHeight);

// The seven widths to use: the saved ones, the given defaults for the others.
std::array<int, kListColumns> GetColumnWidths(const Settings& settings,
                                              const std::array<int, kListColumns>& defaults);

// "top,left,bottom,right"; a text without four integers gives nothing.
std::optional<WindowRect> ParseWindowRect(std::string_view text);
std::string FormatWindowRect(const WindowRect& rect);

}  // namespace pelkam
