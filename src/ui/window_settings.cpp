// The main window's rectangle and column widths in the settings file.
#include "ui/window_settings.h"

#include <algorithm>
#include <cstdio>

#include "device/settings.h"
#include "platform/cp932.h"
#include "platform/leading_int.h"

namespace pelkam {

// Rectangle and widths travel between the profile and WindowSettings: the read side parses text
// and holds numbers to their ranges, the write side puts back what is present. A value the file
// lacks stays an empty optional, so the writer leaves its key alone and GetColumnWidths can fill
// the gap with a measured default. The reading and writing loops both index this table by column,
// so its order has to match the list's columns.
const char* const kColumnWidthKeys[kListColumns] = {"Week Width",   "Start Width", "End Width",
                                                    "Ch Width",     "Mode Width",  "Maker Width",
                                                    "Comment Width"};

const char* const kColumnWidthSamples[kListColumns - 1] = {"WWWWWWWWWW", "WWWWW", "WWWWW",
                                                           "WWWWW",      "WWWW",  "WWWWWWW"};

namespace {

// The ranges a hand-edited file is held to, so that nothing computed from a value overflows:
// window coordinates and column widths are those of X11 (16 bits).
constexpr int kMinCoordinate = -32768, kMaxCoordinate = 32767;
constexpr int kMaxColumnWidth = 32767;  // -1: as wide as the contents

// Each edge is clamped by itself first; the far edges are then raised to the near ones, so height
// and width never come out negative.
WindowRect ClampWindowRect(WindowRect r) {
    auto clamp = [](int n) { return std::clamp(n, kMinCoordinate, kMaxCoordinate); };
    r.nTop = clamp(r.nTop);
    r.nLeft = clamp(r.nLeft);
    // Compares with the top already clamped: top 40000 and bottom 100 give 32767 for both, an
    // empty height rather than an inverted one.
    r.nBottom = std::max(clamp(r.nBottom), r.nTop);
    r.nRight = std::max(clamp(r.nRight), r.nLeft);
    return r;
}

// One integer of a window rectangle: blanks, an optional sign and at least one digit.
bool ReadRectNumber(std::string_view& text, int* pnValue) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t nStart = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t nDigits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // A sign without digits, as in "-,5", fails here with text and *pnValue untouched.
    if (i == nDigits) return false;
    *pnValue = LeadingInt(text.substr(nStart, i - nStart));
    // Leaves text at the first character after the number, where ParseWindowRect looks for the
    // comma.
    text.remove_prefix(i);
    return true;
}

}  // namespace

std::optional<WindowRect> ParseWindowRect(std::string_view text) {
    int values[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            while (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.remove_prefix(1);
            if (text.empty() || text[0] != ',') return std::nullopt;
            text.remove_prefix(1);
        }
        if (!ReadRectNumber(text, &values[i])) return std::nullopt;
    }
    // Text after the fourth number is not looked at: "10,20,300,400,5" gives 10, 20, 300, 400.
    return WindowRect{values[0], values[1], values[2], values[3]};
}

std::string FormatWindowRect(const WindowRect& rect) {
    // Four ints of at most 11 characters, three commas and the terminator take 48 bytes, so
    // nothing is cut off.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", rect.nTop, rect.nLeft, rect.nBottom,
                  rect.nRight);
    return buffer;
}

void ReadWindowSettings(const CProfile& profile, WindowSettings* pSettings) {
    WindowSettings& s = *pSettings;
    if (auto rect = ParseWindowRect(profile.GetString(kSettingsSection, "WindowRect"))) {
        s.windowRect = ClampWindowRect(*rect);
    }
    for (int i = 0; i < kListColumns; ++i) {
        std::string_view value = profile.GetStringView(kTimerListSection, kColumnWidthKeys[i]);
        // Out-of-range widths move to the nearest limit: -5 becomes -1, 40000 becomes 32767.
        if (!value.empty()) s.columnWidths[i] = std::clamp(LeadingInt(value), -1, kMaxColumnWidth);
    }
}

void WriteWindowSettings(const WindowSettings& settings, CProfile& profile) {
    if (settings.windowRect) {
        profile.WriteString(kSettingsSection, "WindowRect", FormatWindowRect(*settings.windowRect));
    }
    for (int i = 0; i < kListColumns; ++i) {
        if (settings.columnWidths[i]) {
            profile.WriteInt(kTimerListSection, kColumnWidthKeys[i], *settings.columnWidths[i]);
        }
    }
}

int ComputeCommentWidthDefault(int nClientWidth, const std::array<int, kListColumns - 1>& defaults,
                               int nScrollArrowHeight) {
    // Summed in 64 bits, since seven subtractions of int values could leave the range of int.
    long long nWidth = static_cast<long long>(nClientWidth) - nScrollArrowHeight;
    for (int n : defaults) nWidth -= n;
    // With a client width of 600, an arrow of 16 and defaults adding up to 340, 244 is left; a
    // remainder of exactly 0 already gives -1.
    return nWidth > 0 ? static_cast<int>(nWidth) : -1;
}

std::array<int, kListColumns> GetColumnWidths(const WindowSettings& settings,
                                              const std::array<int, kListColumns>& defaults) {
    std::array<int, kListColumns> widths{};
    // A saved -1 is a value like any other and wins over the default; only an empty optional takes
    // it.
    for (int i = 0; i < kListColumns; ++i)
        widths[i] = settings.columnWidths[i].value_or(defaults[i]);
    return widths;
}

}  // namespace pelkam
