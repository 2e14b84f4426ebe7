// The local zone's name from TZ, the link /etc/localtime and /etc/timezone, on a made-up system.
#include "platform/local_zone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

// A row leaves a source out with nullptr, which is not the same as an empty one: TzEmptyIsUtc sets
// TZ to "" and expects no name, even with a good link beside it.
struct ZoneCase {
    const char* szName;
    const char* szTz;         // nullptr: not set; "ZONES/" stands for the zone folder's path
    const char* szLocaltime;  // nullptr: none; "=" a copy of a zone; else where the link leads
    const char* szTimezone;   // nullptr: none
    const char* szZone;
};

// GoogleTest finds this by argument type and prints a failed row by its name, not as raw bytes.
void PrintTo(const ZoneCase& c, std::ostream* pOut) { *pOut << c.szName; }

const ZoneCase kCases[] = {
    {"TzName", "Europe/Berlin", "zoneinfo/Asia/Tokyo", nullptr, "Europe/Berlin"},
    {"TzFileName", ":Europe/Berlin", nullptr, nullptr, "Europe/Berlin"},
    {"TzPathIntoTheZoneFolder", "ZONES/Asia/Tokyo", nullptr, nullptr, "Asia/Tokyo"},
    {"TzPathToNoZone", "ZONES/Asia/Seoul", nullptr, nullptr, ""},
    // A rule names no zone, and the C library reads no file beside it.
    {"TzRuleHidesTheFiles", "JST-9", "zoneinfo/Europe/Berlin", "Europe/Berlin", ""},
    {"TzEmptyIsUtc", "", "zoneinfo/Europe/Berlin", nullptr, ""},
    {"TzNotInTheZoneFolder", "Nowhere/Atlantis", nullptr, nullptr, ""},
    {"TzOutOfTheZoneFolder", "../zoneinfo/Asia/Tokyo", nullptr, nullptr, ""},
    {"TzNoCompiledZone", "zone.tab", nullptr, nullptr, ""},
    {"LinkIntoTheZoneFolder", nullptr, "zoneinfo/Europe/Berlin", "Asia/Tokyo", "Europe/Berlin"},
    {"LinkIntoItsPosixFolder", nullptr, "zoneinfo/posix/Asia/Tokyo", nullptr, "Asia/Tokyo"},
    {"CopyThenTimezoneFile", nullptr, "=", "Asia/Tokyo \n", "Asia/Tokyo"},
    {"LinkElsewhereThenTimezoneFile", nullptr, "elsewhere/Berlin", "Europe/Berlin\n",
     "Europe/Berlin"},
    // Without /etc/localtime the C library keeps UTC, whatever /etc/timezone says.
    {"NoLocaltime", nullptr, nullptr, "Asia/Tokyo", ""},
    {"LinkToNothing", nullptr, "zoneinfo/Asia/Seoul", "Asia/Tokyo", ""},
    {"NothingNamesAZone", nullptr, "=", nullptr, ""},
};

class LocalZoneTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(LocalZoneTest, NameOfTheZoneLocalTimesAreIn) {
    const ZoneCase& c = GetParam();
    testing::CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::filesystem::path zones = dir.Dir() / "zoneinfo";
    std::filesystem::create_directories(zones / "Europe");
    std::filesystem::create_directories(zones / "Asia");
    std::filesystem::create_directories(zones / "posix/Asia");
    std::filesystem::create_directories(dir.Dir() / "elsewhere");
    // Asia/Seoul is left out on purpose, so that TzPathToNoZone and LinkToNothing lead to a file
    // that is not there.
    for (const char* szZone : {"Europe/Berlin", "Asia/Tokyo", "posix/Asia/Tokyo"}) {
        testing::WriteFileBytes(zones / szZone, "TZif2...");
    }
    testing::WriteFileBytes(dir.Dir() / "elsewhere/Berlin", "TZif2...");
    // This file does lie in the zone folder, but lacks the "TZif" start the others have, so being
    // found there must not be enough to make a name a zone.
    testing::WriteFileBytes(zones / "zone.tab", "# tz zone descriptions\n");

    ZoneSources sources;
    std::string szTz = c.szTz != nullptr ? c.szTz : "";
    // Cutting five characters keeps the slash: "ZONES/Asia/Tokyo" becomes the zone folder's path
    // followed by "/Asia/Tokyo".
    if (szTz.starts_with("ZONES/")) szTz = zones.string() + szTz.substr(5);
    // The pointer is taken only after the prefix is replaced, and szTz must stay alive and
    // unchanged until ZoneNameOf has run.
    sources.szTz = c.szTz != nullptr ? szTz.c_str() : nullptr;
    sources.szZoneDir = zones.string();
    sources.szLocaltime = (dir.Dir() / "localtime").string();
    sources.szTimezone = (dir.Dir() / "timezone").string();
    if (c.szLocaltime != nullptr && std::string(c.szLocaltime) == "=") {
        // A plain copy has no target to read a name from, so the name can only come from the
        // timezone file, or stays empty without one.
        std::filesystem::copy_file(zones / "Europe/Berlin", sources.szLocaltime);
    } else if (c.szLocaltime != nullptr) {
        // A relative target counts from the link's own folder, here the temporary one. Creating a
        // link does not need its target to exist, which LinkToNothing relies on.
        std::filesystem::create_symlink(c.szLocaltime, sources.szLocaltime);
    }
    if (c.szTimezone != nullptr) testing::WriteFileBytes(sources.szTimezone, c.szTimezone);
    EXPECT_EQ(ZoneNameOf(sources), c.szZone);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, LocalZoneTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace
}  // namespace pelkam
