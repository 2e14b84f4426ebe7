// pelkam-code: command-line companion for scripting and debugging timer codes.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/output.h"

namespace {

struct Command {
    const char* szName;
    int (*pRun)(int argc, char** argv);  // argv[0] is the command name
};

// One line per command; the groups live in their own files.
// clang-format off
const Command kCommands[] = {
    {"encode", pelkam::tools::RunEncode},
    {"decode", pelkam::tools::RunDecode},
    {"check", pelkam::tools::RunCheck},
    {"list", pelkam::tools::RunList},
    {"plan", pelkam::tools::RunPlan},
    {"send", pelkam::tools::RunSend},
    {"probe", pelkam::tools::RunProbe},
    {nullptr, nullptr},
};
// clang-format on

using pelkam::tools::FinishOutput;
using pelkam::tools::kProgramName;
using pelkam::tools::UsageError;

// What pelkam-code takes before a command.
const pelkam::FlagSpec kProgramFlags[] = {
    {"--help", pelkam::FlagValue::kStop},
    {.szName = "-h", .value = pelkam::FlagValue::kStop, .szNameOf = "--help"},
    {"--version", pelkam::FlagValue::kStop},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return UsageError("", "COMMAND is missing");
    if (argv[1][0] == '-') {
        // --help or --version, and nothing else: a command after them is an unknown argument.
        pelkam::CArgParser line;
        std::string szError;
        if (!line.Parse(argc, argv, kProgramFlags, pelkam::Positionals::kNone, &szError)) {
            return UsageError("", szError);
        }
        if (line.GetStop() == "--version") {
            pelkam::tools::WriteLine(pelkam::VersionLine(kProgramName));
            return FinishOutput("", 0);
        }
        return FinishOutput("", pelkam::tools::PrintHelp());
    }
    if (std::strcmp(argv[1], "help") == 0) return FinishOutput("", pelkam::tools::PrintHelp());
    for (const Command& c : kCommands) {
        if (c.szName != nullptr && std::strcmp(c.szName, argv[1]) == 0) {
            // Whatever the command printed must have reached its reader, or the run failed.
            return FinishOutput(c.szName, c.pRun(argc - 1, argv + 1));
        }
    }
    return UsageError("", std::string("unknown command '") + argv[1] + "'");
}
