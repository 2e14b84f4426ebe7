// The README's examples, run as a reader pastes them into a shell in the top folder of a clone
// after the build: every block that runs pelkam-code or pelkam-devsim prints what it shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/readme_examples.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

using namespace std::chrono_literals;
using testing::MatchesShownOutput;
using testing::ParseReadmeExamples;
using testing::ReadmeCommand;
using testing::ReadmeExample;
using testing::SplitLines;

const std::filesystem::path kSourceDir =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

struct MatchCase {
    std::vector<std::string> shown;
    std::vector<std::string> actual;
    bool bMatches;
};

// The matcher decides whether a README example passes, so it must miss no difference that the
// README does not elide.
TEST(ReadmeExamplesTest, ShownOutputMatchesOnlyWhatItShows) {
    const MatchCase cases[] = {
        {{"{\"valid\":true}"}, {"{\"valid\":true}"}, true},
        {{"{\"valid\":true}"}, {"{\"valid\":tru3}"}, false},
        {{"{\"valid\":true}"}, {"{\"valid\":true} "}, false},
        {{}, {}, true},
        {{}, {"unexpected"}, false},
        {{"a"}, {"a", "b"}, false},
        {{"a", "b"}, {"a"}, false},
        // "..." at the end of a line: the shown part is a prefix.
        {{"85 EB 25 50 ..."}, {"85 EB 25 50 25 15 25 15"}, true},
        {{"85 EB 25 50 ..."}, {"85 EB 25 15 25 15 25 50"}, false},
        // "..." inside a line: both ends hold.
        {{"{\"code\":\"85 EB ...\"}"}, {"{\"code\":\"85 EB 25 50\"}"}, true},
        {{"{\"code\":\"85 EB ...\"}"}, {"{\"code\":\"85 EB 25 50\""}, false},
        {{"{\"ticks\":...}"}, {"{\"ticks\":13}"}, true},
        {{"a...b...c"}, {"a-b-c"}, true},
        {{"a...b...c"}, {"a-c-b"}, false},
        // The pieces around an elision may not share characters.
        {{"ab...ba"}, {"aba"}, false},
        {{"ab...ba"}, {"abba"}, true},
        // A line that is only "...": any number of lines, none included.
        {{"a", "...", "z"}, {"a", "b", "c", "z"}, true},
        {{"a", "...", "z"}, {"a", "z"}, true},
        {{"a", "...", "z"}, {"a", "b"}, false},
    };
    for (const MatchCase& c : cases) {
        std::string szCase;
        for (const std::string& sz : c.shown) szCase += sz + " | ";
        SCOPED_TRACE(szCase);
        EXPECT_EQ(MatchesShownOutput(c.shown, c.actual), c.bMatches);
    }
}

TEST(ReadmeExamplesTest, BlocksAreReadByThePromptNotByTheirPlace) {
    const std::string szMarkdown =
        "Intro\n"
        "\n"
        "    $ pelkam-code check --day 3 \\\n"
        "        --channel 4\n"
        "    {\"valid\":true}\r\n"
        "    $ echo $?\n"
        "    0\n"
        "\n"
        "    [Pelkam]\n"
        "    CommPort=1\n"
        "\n"
        "    $ cat man/pelkam-code.1\n"
        "text\n"
        "    $ build/bin/pelkam-devsim --dealy 50\n"
        "    pelkam-devsim: unknown argument '--dealy'\n";
    const std::vector<ReadmeExample> examples = ParseReadmeExamples(szMarkdown);
    ASSERT_EQ(examples.size(), 3u);
    ASSERT_EQ(examples[0].commands.size(), 2u);
    EXPECT_EQ(examples[0].nLine, 3);
    EXPECT_EQ(examples[0].commands[0].szCommand, "pelkam-code check --day 3 \\\n    --channel 4");
    EXPECT_EQ(examples[0].commands[0].shown, std::vector<std::string>{"{\"valid\":true}"});
    EXPECT_EQ(examples[0].commands[1].nLine, 6);
    EXPECT_EQ(examples[0].commands[1].szCommand, "echo $?");
    EXPECT_EQ(examples[0].commands[1].shown, std::vector<std::string>{"0"});
    // A block without a prompt (a file's contents) is no example; a block ends where the
    // indentation does.
    ASSERT_EQ(examples[1].commands.size(), 1u);
    EXPECT_EQ(examples[1].commands[0].szCommand, "cat man/pelkam-code.1");
    EXPECT_TRUE(examples[1].commands[0].shown.empty());
    EXPECT_EQ(examples[2].nLine, 14);
    EXPECT_TRUE(testing::RunsOurPrograms(examples[0]));
    EXPECT_FALSE(testing::RunsOurPrograms(examples[1]));
    EXPECT_TRUE(testing::RunsOurPrograms(examples[2]));
}

// A folder laid out as the top of a clone after the build, as far as the examples reach:
// build/bin leads to the programs under test, docs/examples holds the sample files.
void LayOutClone(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "build");
    std::filesystem::create_directory_symlink(testing::ProgramDir(), dir / "build/bin");
    std::filesystem::create_directories(dir / "docs");
    std::filesystem::copy(kSourceDir / "docs/examples", dir / "docs/examples",
                          std::filesystem::copy_options::recursive);
}

// One shell for the block, each command's standard output and error in a file of its own, so
// that "echo $?" and exported variables reach the next command as in a terminal. What the
// block leaves running in the background is stopped at its end.
std::string BlockScript(const ReadmeExample& example, const std::filesystem::path& outDir) {
    std::string sz = "exec </dev/null\ntrap 'kill $(jobs -p) 2>/dev/null' EXIT\n";
    for (std::size_t n = 0; n < example.commands.size(); ++n) {
        sz += "{ " + example.commands[n].szCommand + "\n} >'" +
              (outDir / std::to_string(n)).string() + "' 2>&1\n";
    }
    return sz;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string sz;
    for (const std::string& szLine : lines) sz += "    " + szLine + "\n";
    return sz;
}

TEST(ReadmeExamplesTest, EveryExampleOfOurProgramsPrintsWhatTheReadmeShows) {
    const std::vector<ReadmeExample> examples =
        ParseReadmeExamples(testing::ReadFileBytes(kSourceDir / "README.md"));
    testing::CTempDir clone{"pelkam-readme"};
    testing::CTempDir scratch{"pelkam-readme-out"};
    ASSERT_FALSE(clone.Path().empty());
    ASSERT_FALSE(scratch.Path().empty());
    LayOutClone(clone.Dir());
    std::filesystem::create_directories(scratch.Dir() / "tmp");

    // The device of the examples that talk to one; the examples that start their own map
    // COM1 to it themselves. COM2 to COM4 and the system's ports lead nowhere (inherited).
    testing::CChildProcess device;
    ASSERT_TRUE(device.Start({testing::ProgramDir() + "/pelkam-devsim", "--seconds", "300"},
                             {.err = testing::ChildStream::kInherit}));
    std::string szSlave;
    ASSERT_TRUE(device.ReadLine(&szSlave, 10s)) << "pelkam-devsim printed no path";
    const char* szPath = std::getenv("PATH");
    const std::map<std::string, std::string> env = {
        {"PATH", testing::ProgramDir() + ":" + (szPath ? szPath : "/usr/bin:/bin")},
        {"PELKAM_COM1", szSlave},
        {"TMPDIR", (scratch.Dir() / "tmp").string()},
    };

    int nRun = 0;
    for (const ReadmeExample& example : examples) {
        if (!testing::RunsOurPrograms(example)) continue;
        ++nRun;
        const std::filesystem::path outDir = scratch.Dir() / ("block" + std::to_string(nRun));
        std::filesystem::create_directories(outDir);
        const std::filesystem::path script = outDir / "example.sh";
        testing::WriteFileBytes(script, BlockScript(example, outDir));
        const testing::ChildResult r = testing::RunChild({"/bin/bash", script.string()},
                                                         {.env = env, .szDir = clone.Path()}, 90s);
        EXPECT_FALSE(r.bTimedOut) << "README.md:" << example.nLine << ": the example hangs";
        for (std::size_t n = 0; n < example.commands.size(); ++n) {
            const ReadmeCommand& command = example.commands[n];
            const std::filesystem::path out = outDir / std::to_string(n);
            const std::vector<std::string> printed = std::filesystem::exists(out)
                                                         ? SplitLines(testing::ReadFileBytes(out))
                                                         : std::vector<std::string>{"(not run)"};
            EXPECT_TRUE(MatchesShownOutput(command.shown, printed))
                << "README.md:" << command.nLine << ": $ " << command.szCommand << "\nshows:\n"
                << Joined(command.shown) << "prints:\n"
                << Joined(printed);
        }
    }
    EXPECT_GT(nRun, 0) << "no example of pelkam-code or pelkam-devsim found in README.md";
    EXPECT_EQ(device.Stop(10s), 0);
}

}  // namespace
}  // namespace pelkam
