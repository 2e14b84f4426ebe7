// What a person is told about a port that did not open: the group for a refused permission.
#include "platform/serial_device.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

// The texts the port object makes of an errno.
std::string ErrnoText(int nErrno) { return std::strerror(nErrno); }

// Gives the tests a plain file with a serial port's name and, from OwnGroup, the group expected
// for it. The two agree because a new file normally takes the effective group of the process that
// makes it.
class PortProblemTest : public testing::CTempDirTest {
  protected:
    std::string DevicePath() {
        WriteFile("ttyUSB0", "");
        return (m_dir / "ttyUSB0").string();
    }
    static std::string OwnGroup() {
        // The returned record belongs to the C library and is null when the group has no entry, so
        // the name is copied out, or an empty string is given.
        const struct group* pGroup = ::getgrgid(::getegid());
        return pGroup ? pGroup->gr_name : std::string();
    }
};

TEST_F(PortProblemTest, RefusedPermissionNamesTheGroupOfTheDeviceFile) {
    const std::string szPath = DevicePath();
    ASSERT_FALSE(OwnGroup().empty());
    // The second reason has text after the errno message, so the group must also be found when the
    // message only begins the reason.
    for (const std::string& szReason :
         {ErrnoText(EACCES), ErrnoText(EACCES) + ": the lock file names process 123"}) {
        const PortProblem problem = DescribePortProblem(szPath, szReason);
        EXPECT_EQ(problem.szPath, szPath);
        EXPECT_EQ(problem.szReason, szReason);
        EXPECT_EQ(problem.szGroup, OwnGroup()) << szReason;
    }
}

TEST_F(PortProblemTest, RefusedPermissionOnAFileThatCannotBeReadNamesDialout) {
    // Nothing creates this file, so there is no owner to look up and the fixed group name has to
    // come back.
    const std::string szPath = (m_dir / "gone").string();
    EXPECT_EQ(DescribePortProblem(szPath, ErrnoText(EACCES)).szGroup, "dialout");
}

TEST_F(PortProblemTest, OtherReasonsNameNoGroup) {
    const std::string szPath = DevicePath();
    // The file exists and has a group here, so an empty szGroup shows that the reason decides, not
    // the lookup.
    for (int nErrno : {ENOENT, EBUSY, ENOTTY, EIO}) {
        const PortProblem problem = DescribePortProblem(szPath, ErrnoText(nErrno));
        EXPECT_EQ(problem.szReason, ErrnoText(nErrno));
        EXPECT_EQ(problem.szGroup, "") << nErrno;
    }
    const PortProblem none = DescribePortProblem("", "no device for this port");
    EXPECT_EQ(none.szPath, "");
    EXPECT_EQ(none.szGroup, "");
}

}  // namespace
}  // namespace pelkam
