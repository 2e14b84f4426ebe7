// The main window's own values in the settings file: its rectangle and the list's column widths,
// and the comment column's default width.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"
#include "timer/list_model.h"

namespace pelkam {

inline constexpr const char* kTimerListSection = "Timer List";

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

struct WindowSettings {
    std::optional<WindowRect> windowRect;  // none: the window keeps its initial place and size
    // Widths read from the file; a column without one takes the caller's measured default.
    std::array<std::optional<int>, kListColumns> columnWidths;
};

// WindowRect of section "Pelkam" and the widths of "Timer List", held to the ranges of X11's
// coordinates (see window_settings.cpp); what the file does not hold stays as it was.
void ReadWindowSettings(const CProfile& profile, WindowSettings* pSettings);
// Writes what *pSettings holds; LoadSettings and SaveSettings take these two as their extra.
void WriteWindowSettings(const WindowSettings& settings, CProfile& profile);

// The default width of the comment column: what the six measured defaults and the vertical
// scroll-bar arrow leave of the list's client width, or -1 when nothing is left.
int ComputeCommentWidthDefault(int nClientWidth, const std::array<int, kListColumns - 1>& defaults,
                               int nScrollArrowHeight);

// The seven widths to use: the saved ones, the given defaults for the others.
std::array<int, kListColumns> GetColumnWidths(const WindowSettings& settings,
                                              const std::array<int, kListColumns>& defaults);

// "top,left,bottom,right"; a text without four integers gives nothing.
std::optional<WindowRect> ParseWindowRect(std::string_view text);
std::string FormatWindowRect(const WindowRect& rect);

}  // namespace pelkam
