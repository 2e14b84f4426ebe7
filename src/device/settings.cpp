// Reading and writing the settings file through the profile.
#include "device/settings.h"

#include <algorithm>

#include "platform/cp932.h"
#include "platform/kept_file.h"

namespace pelkam {

namespace {

// The ranges a hand-edited file is held to, so that nothing computed from a value overflows:
// every port a port name can hold (COM1 to COM999, beyond the four the dialog offers), pauses at
// most 10 s each, a batch waits at most 10 minutes between rows.
constexpr int kMinCommPort = 1, kMaxCommPort = kMaxPortsKey;
constexpr int kMaxPauseMs = 10000;
constexpr int kMaxTimerSendWait = 6000;

}  // namespace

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
    // Every port number a port name can hold: a file written by hand or kept from an older
    // machine may give COM5 and on a device too.
    for (int n = 1; n <= kMaxPortsKey; ++n) {
        std::string szPath = profile.GetString(kPortsSection, "COM" + std::to_string(n));
        if (!szPath.empty()) s.ports[n] = Cp932ToUtf8(szPath);
    }
}

void WriteSettings(const Settings& settings, CProfile& profile) {
    profile.WriteInt(kSettingsSection, "CommPort", settings.nCommPort);
    profile.WriteInt(kSettingsSection, "CommSpeed", settings.nCommSpeed);
    profile.WriteInt(kSettingsSection, "CommandWait", settings.nCommandWait);
    profile.WriteInt(kSettingsSection, "DataWait", settings.nDataWait);
    profile.WriteInt(kSettingsSection, "TimerSendWait", settings.nTimerSendWait);
}

FileResult LoadSettings(const std::string& szDir, Settings* pSettings,
                        const std::function<void(const CProfile&)>& fnReadMore, FileSeen* pSeen) {
    *pSettings = Settings{};
    CProfile profile;
    FileResult result = profile.Load(szDir, kSettingsFileName);
    if (!result.bOk) {
        pSettings->bFileUnreadable = true;
        return result;
    }
    ReadSettings(profile, pSettings);
    if (fnReadMore) fnReadMore(profile);
    if (pSeen != nullptr) *pSeen = profile.GetSeen();
    return result;
}

namespace {

// The save of some of the file's keys: refused when the file could not be read at start-up,
// since this run's values would replace whatever it holds.
FileResult SaveSettingsKeys(const std::string& szDir, const Settings& settings, FileSeen* pSeen,
                            const std::function<FileResult(CProfile&)>& fnWrite) {
    return SaveKeptFile(szDir, kSettingsFileName, pSeen, [&](CProfile& profile) {
        if (settings.bFileUnreadable) {
            return FileResult::Failure(FileStep::kNotReadAtStart, profile.GetPath());
        }
        return fnWrite(profile);
    });
}

}  // namespace

FileResult SaveSettings(const std::string& szDir, const Settings& settings,
                        const std::function<void(CProfile&)>& fnWriteFirst, FileSeen* pSeen) {
    return SaveSettingsKeys(szDir, settings, pSeen, [&](CProfile& profile) {
        if (fnWriteFirst) fnWriteFirst(profile);
        WriteSettings(settings, profile);
        return FileResult{};
    });
}

FileResult WritePortPaths(CProfile& profile, const std::map<int, std::string>& changes) {
    for (const auto& [nPort, szPath] : changes) {
        if (nPort < 1 || nPort > kMaxPortsKey) continue;
        // A path is the system's bytes; one that cp932 cannot hold could not be read back.
        const Cp932Text path = Utf8ToCp932(szPath);
        if (!path.IsExact()) {
            return FileResult::Failure(FileStep::kWrite, profile.GetPath(), 0,
                                       FileReason::kNotCp932);
        }
        profile.WriteString(kPortsSection, "COM" + std::to_string(nPort), path.szBytes);
    }
    return {};
}

FileResult SavePortPaths(const std::string& szDir, const Settings& settings,
                         const std::map<int, std::string>& changes, FileSeen* pSeen) {
    return SaveSettingsKeys(szDir, settings, pSeen,
                            [&](CProfile& profile) { return WritePortPaths(profile, changes); });
}

std::map<int, std::string> ChangedPortPaths(const std::map<int, std::string>& before,
                                            const std::map<int, std::string>& after) {
    std::map<int, std::string> changes;
    for (const auto& [nPort, szPath] : after) {
        auto it = before.find(nPort);
        if (it == before.end() || it->second != szPath) changes[nPort] = szPath;
    }
    for (const auto& [nPort, szPath] : before) {
        if (!after.count(nPort)) changes[nPort] = "";
    }
    return changes;
}

}  // namespace pelkam
