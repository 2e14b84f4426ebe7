// Reading and writing the settings file through the profile.
#include "device/settings.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace pelkam {

const char* const kColumnWidthKeys[kListColumns] = {"Week Width",   "Start Width", "End Width",
                                                    "Ch Width",     "Mode Width",  "Maker Width",
                                                    "Comment Width"};

const char* const kColumnWidthSamples[kListColumns - 1] = {"WWWWWWWWWW", "WWWWW", "WWWWW",
                                                           "WWWWW",      "WWWW",  "WWWWWWW"};

namespace {

// The ranges a hand-edited file is held to, so that nothing computed from a value overflows:
// window coordinates and column widths are those of X11 (16 bits), ports those the other
// platform names, pauses at most 10 s each, a batch waits at most 10 minutes between rows.
constexpr int kMinCommPort = 1, kMaxCommPort = kMaxPortsKey;
constexpr int kMaxPauseMs = 10000;
constexpr int kMaxTimerSendWait = 6000;
constexpr int kMinCoordinate = -32768, kMaxCoordinate = 32767;
constexpr int kMaxColumnWidth = 32767;  // -1: as wide as the contents

WindowRect ClampWindowRect(WindowRect r) {
    auto clamp = [](int n) { return std::clamp(n, kMinCoordinate, kMaxCoordinate); };
    r.nTop = clamp(r.nTop);
    r.nLeft = clamp(r.nLeft);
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
    if (i == nDigits) return false;
    *pnValue = LeadingInt(text.substr(nStart, i - nStart));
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
    return WindowRect{values[0], values[1], values[2], values[3]};
}

std::string FormatWindowRect(const WindowRect& rect) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", rect.nTop, rect.nLeft, rect.nBottom,
                  rect.nRight);
    return buffer;
}

void ReadSettings(const CProfile& profile, Settings* pSettings) {
    Settings& s = *pSettings;
    auto read = [&profile](const char* szKey, int nDefault, int nMin, int nMax) {
        return std::clamp(profile.GetInt(kSettingsSection, szKey, nDefault), nMin, nMax);
    };
    s.nCommPort = read("CommPort", s.nCommPort, kMinCommPort, kMaxCommPort);
    // Any other index than 0..2 means: no speed command, the code goes at 9600 bit/s.
    s.nCommSpeed = profile.GetInt(kSettingsSection, "CommSpeed", s.nCommSpeed);
    s.nCommandWait = read("CommandWait", s.nCommandWait, 0, kMaxPauseMs);
    s.nDataWait = read("DataWait", s.nDataWait, 0, kMaxPauseMs);
    s.nTimerSendWait = read("TimerSendWait", s.nTimerSendWait, 0, kMaxTimerSendWait);
    if (auto rect = ParseWindowRect(profile.GetString(kSettingsSection, "WindowRect"))) {
        s.windowRect = ClampWindowRect(*rect);
    }
    for (int i = 0; i < kListColumns; ++i) {
        std::string_view value = profile.GetStringView(kTimerListSection, kColumnWidthKeys[i]);
        if (!value.empty()) s.columnWidths[i] = std::clamp(LeadingInt(value), -1, kMaxColumnWidth);
    }
    // Every port number a port name can hold; the other platform's files may name COM5 and on.
    for (int n = 1; n <= kMaxPortsKey; ++n) {
        std::string szPath = profile.GetString(kPortsSection, "COM" + std::to_string(n));
        if (!szPath.empty()) s.ports[n] = Cp932ToUtf8(szPath);
    }
}

void WriteSettings(const Settings& settings, CProfile& profile) {
    if (settings.windowRect) {
        profile.WriteString(kSettingsSection, "WindowRect", FormatWindowRect(*settings.windowRect));
    }
    for (int i = 0; i < kListColumns; ++i) {
        if (settings.columnWidths[i]) {
            profile.WriteInt(kTimerListSection, kColumnWidthKeys[i], *settings.columnWidths[i]);
        }
    }
    profile.WriteInt(kSettingsSection, "CommPort", settings.nCommPort);
    profile.WriteInt(kSettingsSection, "CommSpeed", settings.nCommSpeed);
    profile.WriteInt(kSettingsSection, "CommandWait", settings.nCommandWait);
    profile.WriteInt(kSettingsSection, "DataWait", settings.nDataWait);
    profile.WriteInt(kSettingsSection, "TimerSendWait", settings.nTimerSendWait);
}

FileResult LoadSettings(const std::string& szDir, Settings* pSettings) {
    *pSettings = Settings{};
    CProfile profile;
    FileResult result = profile.Load(szDir, kSettingsFileName);
    if (!result.bOk) {
        pSettings->bFileUnreadable = true;
        return result;
    }
    ReadSettings(profile, pSettings);
    return result;
}

FileResult SaveSettings(const std::string& szDir, const Settings& settings) {
    CProfile profile;
    FileResult result = profile.Load(szDir, kSettingsFileName);
    if (settings.bFileUnreadable && result.bOk) {
        return FileResult::Failure(FileStep::kNotReadAtStart, profile.GetPath());
    }
    if (!result.bOk) return profile.Save();  // names the file and why it cannot be replaced
    WriteSettings(settings, profile);
    return profile.Save();
}

int ComputeCommentWidthDefault(int nClientWidth, const std::array<int, kListColumns - 1>& defaults,
                               int nScrollArrowHeight) {
    long long nWidth = static_cast<long long>(nClientWidth) - nScrollArrowHeight;
    for (int n : defaults) nWidth -= n;
    return nWidth > 0 ? static_cast<int>(nWidth) : -1;
}

std::array<int, kListColumns> GetColumnWidths(const Settings& settings,
                                              const std::array<int, kListColumns>& defaults) {
    std::array<int, kListColumns> widths{};
    for (int i = 0; i < kListColumns; ++i)
        widths[i] = settings.columnWidths[i].value_or(defaults[i]);
    return widths;
}

}  // namespace pelkam
