// The commands of pelkam-code, each returning the process exit code.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pelkam-code/command_line.h"

namespace pelkam::tools {

inline constexpr const char* kProgramName = "pelkam-code";

// The whole help on standard output (output.h); returns 0, the exit code of --help.
int PrintHelp();
// The help of one command alone (the whole help for a name that is none); returns 0.
int PrintCommandHelp(std::string_view szCommand);
// "pelkam-code COMMAND: MESSAGE" (without COMMAND when szCommand is empty) and
// "Try 'pelkam-code --help'." on standard error; returns 2, the exit code of a usage error.
int UsageError(std::string_view szCommand, const std::string& szMessage);

// Parses the command line of the command argv[0] into *pLine. -1 to go on; otherwise the exit
// code: 0 after printing the command's help for --help, 2 after a usage error (among them a
// FILE missing for Positionals::kOneFile).
int ParseCommandLine(int argc, char** argv, const std::vector<std::string_view>& flags,
                     Positionals positionals, CCommandLine* pLine);

// Exit codes of every command: 0 done, 1 failed (malformed code, unreadable file, port), 2 usage.
// argv[0] is the command's name. Standard output goes through output.h; main turns a failed
// write into exit code 1.
// encode ENTRY | encode --list FILE [--rows 1,3,5] [--now YYYY-MM-DDTHH:MM]
int RunEncode(int argc, char** argv);
int RunDecode(int argc, char** argv);  // decode [HEX]
int RunCheck(int argc, char** argv);   // check [--row] [--now YYYY-MM-DDTHH:MM] ENTRY
int RunList(int argc, char** argv);    // list FILE [--now YYYY-MM-DDTHH:MM] [--save-to OUT]
// plan FILE [--now YYYY-MM-DDTHH:MM] [--days D]; 3 when recordings clash
int RunPlan(int argc, char** argv);
// send [--port N] [--speed S] ENTRY | send [--port N] [--speed S] --list FILE [--rows 1,3,5]
int RunSend(int argc, char** argv);
int RunProbe(int argc, char** argv);  // probe [--port N]

}  // namespace pelkam::tools
