// The IANA name of the local time zone, from TZ, the link /etc/localtime or /etc/timezone.
#include "platform/local_zone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace pelkam {

namespace {

// A zone's name has parts of letters, digits and "_+-", joined by single "/": so it cannot
// climb out of the zone folder.
bool IsZoneNameForm(std::string_view sz) {
    if (sz.empty() || sz.front() == '/' || sz.back() == '/' || sz.find("//") != sz.npos) {
        return false;
    }
    return std::all_of(sz.begin(), sz.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '+' || c == '-' || c == '/';
    });
}

// Whether the file at szPath is a compiled zone.
bool IsZoneFile(const std::string& szPath) {
    const int fd = ::open(szPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    char magic[4] = {};
    const bool bZone = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       ::read(fd, magic, sizeof magic) == 4 && std::string_view(magic, 4) == "TZif";
    ::close(fd);
    return bZone;
}

// The zone a path into a zone folder names: what follows its last "zoneinfo/", without the
// "posix/" and "right/" folders that hold the same zones again.
std::string ZoneOfPath(std::string_view szPath) {
    constexpr std::string_view kFolder = "zoneinfo/";
    const std::size_t nAt = szPath.rfind(kFolder);
    if (nAt == std::string_view::npos) return {};
    std::string_view sz = szPath.substr(nAt + kFolder.size());
    for (std::string_view szAlso : {"posix/", "right/"}) {
        if (sz.starts_with(szAlso)) sz.remove_prefix(szAlso.size());
    }
    return std::string(sz);
}

// szName when the zone folder holds a zone of that name.
std::string NameIfZone(const ZoneSources& sources, std::string szName) {
    if (!IsZoneNameForm(szName) || !IsZoneFile(sources.szZoneDir + "/" + szName)) return {};
    return szName;
}

}  // namespace

std::string ZoneNameOf(const ZoneSources& sources) {
    if (sources.szTz != nullptr) {
        std::string_view szTz = sources.szTz;
        // ":NAME" is the C library's way to name a file; a path may lead into a zone folder.
        if (szTz.starts_with(':')) szTz.remove_prefix(1);
        if (!szTz.starts_with('/')) return NameIfZone(sources, std::string(szTz));
        const std::string szName = ZoneOfPath(szTz);
        return IsZoneNameForm(szName) && IsZoneFile(std::string(szTz)) ? szName : std::string();
    }
    // A link that leads nowhere leaves the C library in UTC, as no file does.
    if (!IsZoneFile(sources.szLocaltime)) return {};
    struct stat st {};
    if (::lstat(sources.szLocaltime.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::string szLink(PATH_MAX, '\0');
        const ssize_t n = ::readlink(sources.szLocaltime.c_str(), szLink.data(), szLink.size());
        if (n > 0 && static_cast<std::size_t>(n) < szLink.size()) {
            szLink.resize(static_cast<std::size_t>(n));
            if (std::string sz = NameIfZone(sources, ZoneOfPath(szLink)); !sz.empty()) return sz;
        }
    }
    std::ifstream file(sources.szTimezone);
    std::string szLine;
    if (!std::getline(file, szLine)) return {};
    const std::size_t nEnd = szLine.find_last_not_of(" \t\r");
    szLine.resize(nEnd == std::string::npos ? 0 : nEnd + 1);
    return NameIfZone(sources, szLine);
}

std::string LocalZoneName() {
    ZoneSources sources;
    sources.szTz = std::getenv("TZ");
    if (const char* szDir = std::getenv("TZDIR"); szDir != nullptr && *szDir != '\0') {
        sources.szZoneDir = szDir;
    }
    return ZoneNameOf(sources);
}

}  // namespace pelkam
