// The folder of the files: where the XDG rules put it, and how it is made ready.
#include "platform/prepare_files_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

namespace fs = std::filesystem;

// szDir is the whole path expected, with the program's own folder at its end, or "" when neither
// variable gives an absolute path to start from.
struct ConfigHomeCase {
    const char* szName;
    const char* szXdg;   // nullptr: unset
    const char* szHome;  // nullptr: unset
    const char* szDir;
};

class ConfigHomeTest : public ::testing::TestWithParam<ConfigHomeCase> {};

TEST_P(ConfigHomeTest, FollowsTheXdgRules) {
    const ConfigHomeCase c = GetParam();
    // Both variables are set or unset for each row, so the result does not depend on the
    // environment the tests are started from.
    testing::CScopedEnv xdg("XDG_CONFIG_HOME", c.szXdg);
    testing::CScopedEnv home("HOME", c.szHome);
    EXPECT_EQ(ConfigHomeFilesDir(), c.szDir);
}

// Slashes at the joints must not double: "/x/cfg/" gives "/x/cfg/pelkam", and a home of "/" gives
// "/.config/pelkam". RelativeHome has two relative values, so nothing is left to fall back on and
// the answer is empty.
INSTANTIATE_TEST_SUITE_P(
    Env, ConfigHomeTest,
    ::testing::Values(ConfigHomeCase{"XdgAbsolute", "/x/cfg", "/home/u", "/x/cfg/pelkam"},
                      ConfigHomeCase{"XdgWithSlash", "/x/cfg/", "/home/u", "/x/cfg/pelkam"},
                      ConfigHomeCase{"XdgUnset", nullptr, "/home/u", "/home/u/.config/pelkam"},
                      ConfigHomeCase{"XdgEmpty", "", "/home/u", "/home/u/.config/pelkam"},
                      // A relative value is ignored, not taken from the working directory.
                      ConfigHomeCase{"XdgRelative", "cfg", "/home/u", "/home/u/.config/pelkam"},
                      ConfigHomeCase{"HomeIsRoot", nullptr, "/", "/.config/pelkam"},
                      ConfigHomeCase{"NoHome", nullptr, nullptr, ""},
                      ConfigHomeCase{"RelativeHome", "cfg", "home", ""}),
    [](const auto& info) { return std::string(info.param.szName); });

// The mask drops the file type and keeps the permission bits with set-id and sticky. A path that
// cannot be read gives 0, which matches none of the modes expected here.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class PrepareFilesDirTest : public testing::CTempDirTest {};

TEST_F(PrepareFilesDirTest, CreatesTheFolderAndItsMissingParentsPrivate) {
    // Under this mask a folder made with the usual 0777 would end up as 0755, so finding 0700
    // shows that the narrow mode was asked for. The mask belongs to the whole process and is put
    // back before the checks.
    const mode_t nOldMask = ::umask(022);
    const fs::path dir = m_dir / "home" / ".config" / "pelkam";
    const FolderProblem problem = PrepareFilesDir(dir.string());
    ::umask(nOldMask);
    EXPECT_EQ(problem.nErrno, 0) << problem.szPath;
    // The parents are checked one by one, since a private last folder alone would not show how
    // those above it were made.
    for (const fs::path& p : {m_dir / "home", m_dir / "home" / ".config", dir}) {
        EXPECT_TRUE(fs::is_directory(p)) << p;
        EXPECT_EQ(ModeOf(p), 0700u) << p;
    }
    EXPECT_EQ(ModeOf(m_dir), 0700u);  // the test's own folder, as mkdtemp made it
}

TEST_F(PrepareFilesDirTest, ExistingFolderIsTakenAsItIs) {
    fs::create_directory(m_dir / "mine");
    // 0755 differs from the 0700 given to new folders, so a call that adjusted an existing folder
    // would show in the mode check below.
    fs::permissions(m_dir / "mine", fs::perms(0755));
    WriteFile("mine/Pelkam.ini", "[Pelkam]\r\n");
    // The second spelling ends in a slash, which must not be taken for a further, nameless folder.
    for (const std::string& szDir : {(m_dir / "mine").string(), (m_dir / "mine").string() + "/"}) {
        EXPECT_EQ(PrepareFilesDir(szDir).nErrno, 0) << szDir;
    }
    EXPECT_EQ(ModeOf(m_dir / "mine"), 0755u);
    EXPECT_EQ(ReadFile("mine/Pelkam.ini"), "[Pelkam]\r\n");
}

TEST_F(PrepareFilesDirTest, FileInTheWayIsNamedAndNothingIsMade) {
    WriteFile("plain", "x");
    // The folder itself, or a parent: the message names the file, not the folder under it.
    for (const fs::path& dir :
         {m_dir / "plain", m_dir / "plain" / "pelkam", m_dir / "plain" / "sub" / "pelkam"}) {
        // With "plain/sub/pelkam" the obstacle is two levels up, and still the path reported has
        // to be "plain", the one thing a user can move out of the way.
        const FolderProblem problem = PrepareFilesDir(dir.string());
        EXPECT_EQ(problem.nErrno, ENOTDIR) << dir;
        EXPECT_EQ(problem.szPath, (m_dir / "plain").string()) << dir;
    }
    EXPECT_EQ(ReadFile("plain"), "x");
}

TEST_F(PrepareFilesDirTest, CheckCreatesNothing) {
    WriteFile("plain", "x");
    // CheckFilesDir answers with an errno value alone, 0 for a usable folder, where
    // PrepareFilesDir also reports a path.
    EXPECT_EQ(CheckFilesDir(m_dir.string()), 0);
    EXPECT_EQ(CheckFilesDir((m_dir / "missing").string()), ENOENT);
    EXPECT_EQ(CheckFilesDir((m_dir / "plain").string()), ENOTDIR);
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

// One hold per folder, whatever path names it; the refusal names the holder.
TEST_F(PrepareFilesDirTest, FolderIsHeldOnceByWhateverPath) {
    fs::create_directory(m_dir / "files");
    fs::create_directory_symlink("files", m_dir / "link");
    // This hold has to live through the whole loop, since each refusal below depends on it.
    CFolderHold first;
    ASSERT_EQ(first.Take((m_dir / "files").string()).nErrno, 0);
    for (const fs::path& dir : {m_dir / "files", m_dir / "link", m_dir / "files" / "."}) {
        CFolderHold second;
        // Both holds are in one process, so the refusal must work between two objects as well as
        // between two programs, and the holder's pid is the test's own.
        const FolderHoldProblem problem = second.Take(dir.string());
        EXPECT_EQ(problem.nErrno, EWOULDBLOCK) << dir;
        EXPECT_EQ(problem.nHolderPid, ::getpid()) << dir;
        EXPECT_FALSE(problem.szHolderName.empty()) << dir;
    }
    CFolderHold other;
    EXPECT_EQ(other.Take(m_dir.string()).nErrno, 0);  // the folder above is another folder
    EXPECT_EQ(CFolderHold().Take((m_dir / "missing").string()).nErrno, ENOENT);
}

// The hold ends with its process, also one that is killed.
TEST_F(PrepareFilesDirTest, HoldEndsWithAKilledProcess) {
    // The pipe tells the parent when the child has tried to take the folder. Without it the parent
    // could try first and get the folder itself.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    testing::CChildProcess holder;
    ASSERT_TRUE(holder.Fork(
        [&] {
            CFolderHold hold;
            const char c = hold.Take(m_dir.string()).nErrno == 0 ? 'y' : 'n';
            // One byte reports the outcome, then the child sleeps with the hold still alive. It
            // does not let go by itself, so only the kill can end the hold.
            if (::write(fds[1], &c, 1) != 1) return 1;
            ::pause();
            return 0;
        },
        {.out = testing::ChildStream::kInherit, .err = testing::ChildStream::kInherit}));
    ::close(fds[1]);
    // The parent's write end is already closed, so a child that dies before reporting makes the
    // read return 0 and fail the test instead of waiting for good.
    char c = 0;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ::close(fds[0]);
    ASSERT_EQ(c, 'y');
    {
        // This attempt runs while the child sleeps, and proves that the folder was really held
        // before the kill. Otherwise the success at the end would say nothing.
        CFolderHold mine;
        const FolderHoldProblem problem = mine.Take(m_dir.string());
        EXPECT_EQ(problem.nErrno, EWOULDBLOCK);
        EXPECT_EQ(problem.nHolderPid, holder.Pid());
    }
    holder.Kill();
    // The folder is taken once, with no retry, so the child must be gone by the time Kill()
    // returns.
    CFolderHold after;
    EXPECT_EQ(after.Take(m_dir.string()).nErrno, 0);
}

}  // namespace
}  // namespace pelkam
