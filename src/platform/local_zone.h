// The IANA name of the local time zone ("Europe/Berlin"), where the system names one.
#pragma once

#include <string>

namespace pelkam {

// What names the local zone, as the C library reads it.
struct ZoneSources {
    const char* szTz = nullptr;  // the TZ variable; nullptr when it is not set
    std::string szLocaltime = "/etc/localtime";
    std::string szTimezone = "/etc/timezone";
    std::string szZoneDir = "/usr/share/zoneinfo";
};

// The name of the zone local times are in, or "" where nothing names one: TZ when it names a
// zone of the zone folder (a rule such as "JST-9" names none, and still hides the files), else
// the zone /etc/localtime links to, else the name in /etc/timezone while /etc/localtime is there
// (without it the C library keeps UTC). A name is taken only when the zone folder holds it, so
// that it names the zone the local times were made in.
std::string ZoneNameOf(const ZoneSources& sources);

// The same for this process: TZ, TZDIR (the zone folder) and the system's files.
std::string LocalZoneName();

}  // namespace pelkam
