// The command lines of the three programs as a user meets them: --version, --help, the two forms
// of a flag's value, a flag given twice and the two lines of a usage error. No display is there:
// --help and --version must answer without one, and pelkam passes Qt's own options to Qt.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

using namespace std::chrono_literals;

struct Case {
    const char* szProgram;
    std::vector<std::string> args;
    int nExit;
    std::string szErr;           // all of standard error
    std::string szOut = "";      // all of standard output, unless szOutHas is given
    std::string szOutHas = "";   // a text standard output holds
    std::string szOutFile = "";  // where standard output goes instead of a pipe
};

// szWho: the program, and the command when the error is one of a command's.
std::string UsageError(const std::string& szWho, const std::string& szLine) {
    const std::string szProgram = szWho.substr(0, szWho.find(' '));
    return szWho + ": " + szLine + "\nTry '" + szProgram + " --help'.\n";
}

std::vector<Case> Cases() {
    const std::string kVersion = PELKAM_VERSION;
    const std::vector<std::string> kCheck = {"check",
                                             "--now",
                                             "2026-12-20T10:30",
                                             "--day",
                                             "3",
                                             "--start-hour",
                                             "21",
                                             "--start-minute",
                                             "0",
                                             "--end-hour",
                                             "21",
                                             "--end-minute",
                                             "54",
                                             "--channel",
                                             "4"};
    const std::vector<std::string> kCheckJoined = {"check",
                                                   "--now=2026-12-20T10:30",
                                                   "--day=3",
                                                   "--start-hour=21",
                                                   "--start-minute=0",
                                                   "--end-hour=21",
                                                   "--end-minute=54",
                                                   "--channel=4"};
    const char* const kChecked = "{\"valid\":true,\"target_month\":12,\"target_day\":23}\n";
    std::vector<Case> cases = {
        {"pelkam-code", {"--version"}, 0, "", "pelkam-code " + kVersion + "\n"},
        {"pelkam-devsim", {"--version"}, 0, "", "pelkam-devsim " + kVersion + "\n"},
        {"pelkam-code", {"--help"}, 0, "", "", "usage: pelkam-code COMMAND"},
        {"pelkam-code", {"-h"}, 0, "", "", "  probe [--port N] [--dir DIR]\n"},
        {"pelkam-devsim", {"--help"}, 0, "", "", "    --version\n"},
        // A flag's value joined by "=" is the same value.
        {"pelkam-code", kCheck, 0, "", kChecked},
        {"pelkam-code", kCheckJoined, 0, "", kChecked},
        {"pelkam-code",
         {"probe", "--port=0"},
         2,
         UsageError("pelkam-code probe", "--port: 0 is out of range (1-999)")},
        {"pelkam-devsim", {"--seconds=0", "--delay=5", "--product=X"}, 0, "", "", "/dev/"},
        // Usage errors: one line that names the problem, one that says where help is.
        {"pelkam-code", {}, 2, UsageError("pelkam-code", "COMMAND is missing")},
        {"pelkam-code",
         {"frobnicate"},
         2,
         UsageError("pelkam-code", "unknown command 'frobnicate'")},
        {"pelkam-code", {"--bogus"}, 2, UsageError("pelkam-code", "unknown argument '--bogus'")},
        {"pelkam-code",
         {"encode", "--bogus"},
         2,
         UsageError("pelkam-code encode", "unknown argument '--bogus'")},
        {"pelkam-code",
         {"check", "--row=1"},
         2,
         UsageError("pelkam-code check", "--row takes no value")},
        {"pelkam-devsim",
         {"--bogus"},
         2,
         UsageError("pelkam-devsim", "unknown argument '--bogus'")},
        {"pelkam-devsim", {"--delay"}, 2, UsageError("pelkam-devsim", "--delay needs a value")},
        {"pelkam-devsim",
         {"--delay=soon"},
         2,
         UsageError("pelkam-devsim", "--delay: 'soon' is not a decimal number")},
        {"pelkam-devsim",
         {"--behaviour", "loud"},
         2,
         UsageError("pelkam-devsim",
                    "--behaviour: 'loud' is not one of prompt, silent, wrong-connect, early, "
                    "no-answer, slow, vanish")},
        {"pelkam-code",
         {"probe", "--dir="},
         2,
         UsageError("pelkam-code probe", "--dir needs a folder")},
        // List files are named by their paths; --dir is only where send and probe read
        // Pelkam.ini.
        {"pelkam-code",
         {"list", "--dir", ".", "Pelkam.Dat"},
         2,
         UsageError("pelkam-code list", "unknown flag '--dir'")},
        // A flag given twice, in either form and under either of its names.
        {"pelkam-code",
         {"probe", "--port", "1", "--port=1"},
         2,
         UsageError("pelkam-code probe", "--port is given twice")},
        {"pelkam-devsim",
         {"--delay=5", "--delay", "5"},
         2,
         UsageError("pelkam-devsim", "--delay is given twice")},
        {"pelkam-devsim",
         {"--strict", "--strict"},
         2,
         UsageError("pelkam-devsim", "--strict is given twice")},
        {"pelkam-devsim",
         {"--behaviour", "silent", "--behavior=prompt"},
         2,
         UsageError("pelkam-devsim", "--behaviour is given twice")},
        // --help and --version answer only a line that is right otherwise.
        {"pelkam-code",
         {"--version", "--bogus"},
         2,
         UsageError("pelkam-code", "unknown argument '--bogus'")},
        {"pelkam-code",
         {"--help", "encode"},
         2,
         UsageError("pelkam-code", "unknown argument 'encode'")},
        {"pelkam-code",
         {"check", "--help", "--day", "10"},
         2,
         UsageError("pelkam-code check", "--day: 10 is out of range (0-9)")},
        {"pelkam-code",
         {"list", "-h", "--save-to"},
         2,
         UsageError("pelkam-code list", "--save-to needs a value")},
        {"pelkam-code", {"list", "--help"}, 0, "", "", "usage: pelkam-code list FILE"},
        {"pelkam-devsim",
         {"--help", "--delay=x"},
         2,
         UsageError("pelkam-devsim", "--delay: 'x' is not a decimal number")},
        {"pelkam-devsim",
         {"--version", "--strict", "--strict"},
         2,
         UsageError("pelkam-devsim", "--strict is given twice")},
        // An answer that cannot be written is a failure, told in one line.
        {"pelkam-devsim",
         {"--version"},
         1,
         "pelkam-devsim: cannot write output: No space left on device\n",
         "",
         "",
         "/dev/full"},
    };
#ifdef PELKAM_WITH_GUI
    const std::vector<Case> window = {
        {"pelkam", {"--version"}, 0, "", "pelkam " + kVersion + "\n"},
        {"pelkam", {"--help"}, 0, "", "", "usage: pelkam "},
        {"pelkam", {"-h"}, 0, "", "", "  --version "},
        {"pelkam", {"--help=all"}, 2, UsageError("pelkam", "--help takes no value")},
        // Qt takes its own options (here the one platform that needs no display) and leaves
        // the rest.
        {"pelkam",
         {"-platform", "offscreen", "--bogus"},
         2,
         UsageError("pelkam", "unknown argument '--bogus'")},
        {"pelkam",
         {"list.dat", "-platform", "offscreen"},
         2,
         UsageError("pelkam", "unknown argument 'list.dat'")},
        {"pelkam",
         {"-platform", "offscreen", "--dir"},
         2,
         UsageError("pelkam", "--dir needs a value")},
        {"pelkam",
         {"--dir=", "-platform", "offscreen"},
         2,
         UsageError("pelkam", "--dir needs a folder")},
        {"pelkam",
         {"--config-home", "-platform", "offscreen", "--dir", "."},
         2,
         UsageError("pelkam", "--dir and --config-home exclude each other")},
        // Before Qt starts, --help and --version look past Qt's options at the rest.
        {"pelkam", {"--version", "--bogus"}, 2, UsageError("pelkam", "unknown argument '--bogus'")},
        {"pelkam",
         {"-platform", "offscreen", "-style", "Fusion", "--version", "--reverse"},
         0,
         "",
         "pelkam " + kVersion + "\n"},
        {"pelkam",
         {"--help", "-qwindowtitle", "--bogus", "-style=Fusion", "--dir", "."},
         0,
         "",
         "",
         "usage: pelkam "},
        {"pelkam", {"-h", "list.dat"}, 2, UsageError("pelkam", "unknown argument 'list.dat'")},
        // Qt leaves -style without a value alone, after its -platform took what followed.
        {"pelkam",
         {"--help", "-style", "-platform", "offscreen"},
         2,
         UsageError("pelkam", "unknown argument '-style'")},
        {"pelkam",
         {"-platform", "offscreen", "-style"},
         2,
         UsageError("pelkam", "unknown argument '-style'")},
        {"pelkam",
         {"--version"},
         1,
         "pelkam: cannot write output: No space left on device\n",
         "",
         "",
         "/dev/full"},
    };
    cases.insert(cases.end(), window.begin(), window.end());
#endif
    return cases;
}

TEST(CommandLineEndToEndTest, EveryProgramAnswersHelpVersionAndUsageErrorsAlike) {
    testing::CTempDir dir;
    for (const Case& c : Cases()) {
        std::vector<std::string> argv = {testing::ProgramDir() + "/" + c.szProgram};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string szCase = c.szProgram;
        for (const std::string& sz : c.args) szCase += " " + sz;
        SCOPED_TRACE(szCase);
        // Qt warns on standard error without a runtime folder of its own.
        const testing::ChildResult r = testing::RunChild(
            argv,
            {.env = {{"TZ", "UTC"}, {"XDG_RUNTIME_DIR", dir.Path()}},
             .unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
             .szDir = dir.Path(),
             .out = c.szOutFile.empty() ? testing::ChildStream::kPipe : testing::ChildStream::kFile,
             .szOutPath = c.szOutFile},
            30s);
        EXPECT_EQ(r.nExit, c.nExit) << r.szErr;
        EXPECT_EQ(r.szErr, c.szErr);
        if (c.szOutHas.empty()) {
            EXPECT_EQ(r.szOut, c.szOut);
        } else {
            EXPECT_NE(r.szOut.find(c.szOutHas), std::string::npos) << r.szOut;
        }
    }
}

}  // namespace
}  // namespace pelkam
