// What a person is told about a port that did not open: the group for a refused permission.
#include "serial/port_problem.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

// The texts the port object makes of an errno.
std::string ErrnoText(int nErrno) { return std::strerror(nErrno); }

// Supplies a file with a device's name and the group expected for it. Each test hands
// DescribePortProblem a path, a reason text and an errno, then checks the kind and which details
// are filled in. The group is expected only for a refused permission.
class PortProblemTest : public testing::CTempDirTest {
  protected:
    std::string DevicePath() {
        WriteFile("ttyUSB0", "");
        return (m_dir / "ttyUSB0").string();
    }
    static std::string OwnGroup() {
        // Null when the group database has no entry; the test using it asserts a non-empty name
        // first, so that an empty group cannot pass as a match.
        const struct group* pGroup = ::getgrgid(::getegid());
        return pGroup ? pGroup->gr_name : std::string();
    }
};

TEST_F(PortProblemTest, RefusedPermissionNamesTheGroupOfTheDeviceFile) {
    const std::string szPath = DevicePath();
    ASSERT_FALSE(OwnGroup().empty());
    // Both reasons come with EACCES, so extra text after the message must change neither the kind
    // nor the group, and must come back unaltered in szReason.
    for (const std::string& szReason :
         {ErrnoText(EACCES), ErrnoText(EACCES) + ": the lock file names process 123"}) {
        const PortProblem problem = DescribePortProblem(szPath, szReason, EACCES);
        EXPECT_EQ(problem.kind, PortProblem::kDenied);
        EXPECT_EQ(problem.szPath, szPath);
        EXPECT_EQ(problem.szReason, szReason);
        EXPECT_EQ(problem.szGroup, OwnGroup()) << szReason;
    }
}

TEST_F(PortProblemTest, RefusedPermissionOnAFileThatCannotBeReadNamesDialout) {
    // Never created, so its group cannot be read and the fallback name is expected.
    const std::string szPath = (m_dir / "gone").string();
    EXPECT_EQ(DescribePortProblem(szPath, ErrnoText(EACCES), EACCES).szGroup, "dialout");
}

TEST_F(PortProblemTest, OtherReasonsNameNoGroup) {
    const std::string szPath = DevicePath();
    // Points the lock folder at this test's own directory, so a lock file elsewhere on the machine
    // cannot supply a holder for the EBUSY case.
    testing::CScopedEnv lockDir("PELKAM_LOCK_DIR", m_dir.c_str());  // no lock file there
    const struct {
        int nErrno;
        PortProblem::Kind kind;
    } cases[] = {{ENOENT, PortProblem::kMissing}, {ENXIO, PortProblem::kMissing},
                 {EBUSY, PortProblem::kBusy},     {ENOTTY, PortProblem::kOther},
                 {EIO, PortProblem::kOther},      {0, PortProblem::kNone}};
    for (const auto& c : cases) {
        // For errno 0 strerror would still give a text, so the reason is left empty to stand for
        // no problem at all.
        const std::string szReason = c.nErrno ? ErrnoText(c.nErrno) : "";
        const PortProblem problem = DescribePortProblem(szPath, szReason, c.nErrno);
        EXPECT_EQ(problem.kind, c.kind) << c.nErrno;
        EXPECT_EQ(problem.szReason, szReason);
        EXPECT_EQ(problem.szGroup, "") << c.nErrno;
        // A busy file that nothing is known to hold names no holder.
        EXPECT_EQ(problem.szLockFile, "");
        EXPECT_EQ(problem.nHolderPid, 0);
    }
    // Errno 0 does not by itself mean all is well: with an empty path and a reason given, the kind
    // is kNoDevice, whereas the 0 case above, with a path and no reason, is kNone.
    const PortProblem none = DescribePortProblem("", "no device for this port", 0);
    EXPECT_EQ(none.kind, PortProblem::kNoDevice);
    EXPECT_EQ(none.szPath, "");
    EXPECT_EQ(none.szGroup, "");
}

}  // namespace
}  // namespace pelkam
