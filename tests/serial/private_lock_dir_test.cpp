// The tests' lock folder: a port a test opens the way the program does locks it in a folder of
// the test program's own, never in the system's.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "serial/tcomm_sio.h"
#include "serial/uucp_lock.h"
#include "tests/support/ports_away.h"
#include "tests/support/pty.h"

namespace pelkam {
namespace {

TEST(PrivateLockDirTest, APortOpenedWithTheDefaultFolderIsLockedInTheTestsOwnFolder) {
    const std::filesystem::path dir = DefaultLockDir();
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    EXPECT_EQ(std::filesystem::canonical(dir).parent_path(),
              std::filesystem::canonical(std::filesystem::temp_directory_path()));

    std::string szSlave;
    const int nMaster = testing::OpenPtyMaster(&szSlave);
    ASSERT_GE(nMaster, 0);
    CTcommSio sio;  // CPosixSerialDevice with no folder of its own: the default one
    sio.SetPortMap({{9, szSlave}});
    ASSERT_EQ(sio.Open(9, 9600, 'n', 8, 1, 0), 0) << sio.GetLastError();
    EXPECT_TRUE(std::filesystem::exists(UucpLockFile(dir.string(), szSlave)));
    EXPECT_FALSE(std::filesystem::exists(UucpLockFile("/var/lock", szSlave)));
    sio.Close();
    EXPECT_FALSE(std::filesystem::exists(UucpLockFile(dir.string(), szSlave)));
    ::close(nMaster);
}

}  // namespace
}  // namespace pelkam
