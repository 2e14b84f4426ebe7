// The help of pelkam-code, whole and per command, and the answer to a command line that is not
// right.
#include <string>

#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/output.h"

namespace pelkam::tools {

namespace {

// What a command's help tells besides its own lines.
enum Notes : unsigned {
    // Each note is a bit of its own, so a command can ask for several: send has kEntryNotes |
    // kPortNotes, which is 3. A further note would take 4. The enum is unscoped over unsigned, so
    // the or-ed value goes into nNotes without a cast.
    kEntryNotes = 1,  // the ENTRY flags
    kPortNotes = 2,   // which device COMn is
};

// One row of kCommandHelp. The pointers refer to string literals, so a row owns nothing. The order
// of the rows is the order of the commands in the whole help, and a command without a row gets
// that whole help as the answer to its own --help.
struct CommandHelp {
    // Compared whole with the command the user typed, and also searched for at the line starts of
    // szText. The two must be spelled alike, or UsageLines finds no form and the command's help
    // comes out without a "usage:" line.
    const char* szName;
    // Its lines in the whole help: each form of the command ("  NAME ...") and what it does.
    const char* szText;
    // Notes bits or-ed together; 0 when the command's help needs just its own lines and kFlagText,
    // which PrintCommandHelp adds whatever the bits say.
    unsigned nNotes;
};

// clang-format off
const CommandHelp kCommandHelp[] = {
    {"encode",
     "  encode ENTRY\n"
     "      print the 290-byte timer code as upper-case hex pairs separated by single spaces,\n"
     "      on one line (the entry is encoded as given; 'check' tells whether it may be sent)\n"
     "  encode --list FILE [--rows 1,3,5] [--now YYYY-MM-DDTHH:MM]\n"
     "      the codes that 'send --list' would send for those rows of the list file FILE (all\n"
     "      rows when --rows is not given), each with the day of the month the row check gives\n"
     "      at local time --now (default: the clock), without a device; one JSON line per row\n"
     "      in list order: {\"row\":0,\"code\":\"85 EB ...\"}, or for a row the batch passes over\n"
     "      {\"row\":1,\"sent\":false,\"reason\":\"separator\"}: \"separator\", \"pattern\" (a day\n"
     "      pattern, which only the editor's \"送信\" sends) or \"invalid\" (fails the row\n"
     "      check); a row beyond the list or an unreadable FILE: one-line error, exit 1\n",
     kEntryNotes},
    {"decode",
     "  decode [HEX]\n"
     "      read a timer code as hex from the arguments or standard input (blanks and newlines\n"
     "      ignored); print one JSON object with the fields of each frame and the entry values\n"
     "      the code determines (null where it does not, with the reasons in \"undetermined\");\n"
     "      a malformed code: one-line error on stderr naming the first bad offset, exit 1;\n"
     "      standard input is read only as long as it can still be a code, and never past\n"
     "      65536 bytes\n",
     0},
    {"check",
     "  check [--row] [--now YYYY-MM-DDTHH:MM] ENTRY\n"
     "      the editor's check (default) or the list row check (--row) at local time --now\n"
     "      (default: the clock); print one JSON object such as\n"
     "      {\"valid\":true,\"target_month\":12,\"target_day\":23}; the row check gives no\n"
     "      target_month; -1 where there is no date; the row check also refuses variant 0\n"
     "      with --weeks-ahead 2 or 3 (its code says one week for both), with target_day -1,\n"
     "      and list, encode --list, send --list and plan take such a row as \"invalid\"\n",
     kEntryNotes},
    {"list",
     "  list FILE [--now YYYY-MM-DDTHH:MM] [--save-to OUT]\n"
     "      load the list file FILE as the window program does and print one JSON line per row\n"
     "      (its seven cells in UTF-8, separator, valid, target_day), then {\"loaded_keys\":N};\n"
     "      --save-to saves the rows into OUT by the saving rules (OUT is not written when that\n"
     "      would change nothing in it; OUT is read before the rows are printed, and one that\n"
     "      another program changes before it would be replaced is left alone: one-line error,\n"
     "      exit 1); an unreadable FILE: one-line error with the reason, exit 1\n",
     0},
    {"plan",
     "  plan FILE [--now YYYY-MM-DDTHH:MM] [--days D] [--format json|ics]\n"
     "      the recordings the rows of the list file FILE make after local time --now\n"
     "      (default: the clock) and up to the same time D days on (default 14, 1-366), in time\n"
     "      order: {\"row\":0,\"start\":\"2026-12-24T21:00\",\"end\":\"2026-12-24T22:54\",\n"
     "      \"channel\":\"12\",\"mode\":\"標準\",\"clashes\":[3]} (clashes: the rows of the\n"
     "      recordings it overlaps by a minute or more, ascending, each once; of more than 16\n"
     "      such rows the first 16, and after them \"more_clashes\":N, the number of the\n"
     "      others); then each row that makes none, with its reason:\n"
     "      {\"row\":1,\"reason\":\"separator\"}, \"invalid\" (fails the row check;\n"
     "      a day pattern records on its days unless it fails for another reason), or \"later\"\n"
     "      with the \"start\" and \"end\" of its first recording; then\n"
     "      {\"clashes\":K,\"minutes_sp\":M,\"minutes_ep\":M,\"tape_sp_minutes\":T} (K: the\n"
     "      pairs of recordings that clash; T: the tape they fill in 標準 minutes, a ３倍\n"
     "      minute a third, rounded up); exit 3 when any recordings clash\n"
     "      --format ics prints the same recordings as an iCalendar file instead (json, the\n"
     "      default, the lines above), one VEVENT each: start and end in the local zone, as\n"
     "      its IANA name with its VTIMEZONE, when TZ, /etc/localtime or /etc/timezone names\n"
     "      one, else in UTC; SUMMARY the channel and the comment (\"CH4 ニュース\", \"BS5\");\n"
     "      DESCRIPTION the mode, the row (from 1, \"1行目\") and the rows it clashes with\n"
     "      (\"重なり: 3行目\"); DTSTAMP --now (default: the clock); a UID that stays the same\n"
     "      for the same row text and start (a second row alike gets its own), so a calendar\n"
     "      that imports the file again updates its events; a weekly row gives an event for\n"
     "      each recording within the D days and no repeat rule; the same exit statuses\n",
     0},
    {"send",
     "  send [--port N] [--speed S] [--dir DIR] ENTRY\n"
     "      open the port as the window program does (settings from Pelkam.ini in the folder\n"
     "      DIR, default the working directory; the flags override them: N the port number\n"
     "      1-999, S the CommSpeed 0-2), send the entry's code, wait for the answer or 100\n"
     "      ticks and end the transfer; print {\"sent\":true,\"answered\":true,\"ticks\":14}\n"
     "  send [--port N] [--speed S] [--dir DIR] --list FILE [--rows 1,3,5]\n"
     "      send those rows of the list file (all rows when --rows is not given) one after the\n"
     "      other with the TimerSendWait pause; rows are numbered from 0 as 'list' gives their\n"
     "      index; one JSON line per row: {\"row\":1,\"sent\":true,\"answered\":true,\"ticks\":14},\n"
     "      or {\"row\":3,\"sent\":false,\"reason\":\"separator\"} for a row the batch passes over,\n"
     "      with the reasons of 'encode --list': \"separator\", \"pattern\" or \"invalid\"; FILE\n"
     "      is a path as given (--dir only says where Pelkam.ini is)\n"
     "      either form of send: a port that fails during it (the device unplugged): one-line\n"
     "      error naming the device and the reason, nothing more is sent, exit 1 (the row under\n"
     "      way gets no line); a device that did not answer a code: exit 3\n",
     kEntryNotes | kPortNotes},
    {"probe",
     "  probe [--port N] [--dir DIR]\n"
     "      probe the interface device as the device information dialog does (settings from\n"
     "      Pelkam.ini in DIR, default the working directory); print\n"
     "      {\"port\":\"COM1:\",\"connect\":\"OK\",\"product\":\"...\",\"rom\":\"...\"} with the dialog's\n"
     "      texts (\"未接続\", \"エラー\") where it would show them; a port that cannot be\n"
     "      opened: one-line error with the device path and the reason (a second line names\n"
     "      the group that may open it when this user may not, or the process that holds a\n"
     "      busy one), exit 1; a field that ends on \"エラー\": exit 3\n",
     kPortNotes},
};

// Follows the command's lines when kEntryNotes is set, and stands in the whole help once for all
// commands that take an ENTRY. Like the other texts here it ends in a newline and starts without a
// blank line, because the printing code puts the blank line in front.
const char kEntryText[] =
    "ENTRY: --variant N --day N --start-hour T --start-minute T --end-hour T --end-minute T\n"
    "       --channel T --weeks-ahead N --ab-code N [--bs] [--triple] [--weekly]\n"
    "       [--target-day N]\n"
    "  decimal numbers. N within its range: variant 0 \"ビクター１\", 1 \"ビクター2\"; day 0-6\n"
    "  Sunday-Saturday, 7 Sunday-Saturday every day, 8 Monday-Saturday, 9 Monday-Friday;\n"
    "  weeks-ahead 0-3; ab-code 0 A, 1 B; target-day 1-31, or -1 for none. T (the times and\n"
    "  the channel) any number, judged by 'check'; for the editor check an empty T (\"\") is\n"
    "  an empty edit. Defaults: variant 0, weeks-ahead 0, ab-code 0, target-day -1; the day,\n"
    "  the four times and the channel are required for encode, the row check and send.\n";

// Has no Notes bit because it goes with every command's help. The usage error line it quotes and
// the exit status 2 are plain text here, so they have to be kept in step with what
// ReportUsageError does.
const char kFlagText[] =
    "Each flag may be given once, with its value as the next argument or joined by '='\n"
    "(--port 2 or --port=2). A usage error (an unknown flag, a value missing, malformed or\n"
    "out of its range (--speed: 0-2), an empty FILE, OUT or DIR, a flag given twice, also\n"
    "beside --help or --version): one line naming it and the line\n"
    "\"Try 'pelkam-code --help'.\" on stderr, exit 2.\n";

// The lookup goes from the most specific setting to the general one. For port 3 that is the
// environment variable PELKAM_COM3, then the key COM3 in [Ports], then /dev/ttyS2: the system's
// devices count from 0, hence the n-1.
const char kPortText[] =
    "COMn is the device named by the environment variable PELKAM_COMn if set, else by key COMn\n"
    "of section [Ports] in Pelkam.ini, else the system's n-th serial port /dev/ttyS<n-1>; with\n"
    "PELKAM_NO_SYSTEM_PORTS=1 that last fallback is off and such a port has no device.\n"
    "The window program started from the desktop menu keeps Pelkam.ini in\n"
    "$XDG_CONFIG_HOME/pelkam (default ~/.config/pelkam): --dir ~/.config/pelkam reads it there.\n"
    "A DIR that is not an existing folder: one-line error, exit 1.\n";

// Printed in the whole help alone; a command's own help has just the statuses its szText mentions.
// The numbers are literals: the 3 for plan is kExitClash in plan_commands.cpp, and a change there
// must be made here and in the plan text by hand.
const char kExitText[] =
    "exit status: 0 success; 1 a malformed code, a file that cannot be read, a port that\n"
    "cannot be opened or one lost during send or probe, or standard output that cannot be\n"
    "written (one line \"pelkam-code COMMAND: cannot write output: REASON\"; list then saves\n"
    "nothing); 2 a usage error; 3 send: the device did not answer a code sent, probe: it\n"
    "ended on \"エラー\", plan: recordings clash.\n";

// Ends with "commands:" and no blank line, since the first text of kCommandHelp follows directly
// and brings its own indent of two blanks.
const char kHelpHead[] =
    "usage: pelkam-code COMMAND [ARGS]\n"
    "       pelkam-code [COMMAND] --help | --version\n"
    "--help (-h) prints this text, COMMAND --help only that command's part, --version the\n"
    "version.\n"
    "commands:\n";
// clang-format on

// The command's lines with each form of it as a usage line.
std::string UsageLines(const CommandHelp& help) {
    // The two blanks in front and the one behind make this match a form line alone: explanation
    // lines are indented by six blanks, and the blank behind keeps a longer word that merely
    // begins with the name from matching.
    const std::string szForm = std::string("  ") + help.szName + " ";
    std::string szText = help.szText;
    std::string szOut;
    for (std::size_t nStart = 0; nStart < szText.size();) {
        // Just past the newline, so that szLine keeps it. Every szText must therefore end in a
        // newline: for a last line without one, find gives npos, the sum wraps to 0, and the loop
        // would begin again at the start of the text and not end.
        const std::size_t nEnd = szText.find('\n', nStart) + 1;
        const std::string szLine = szText.substr(nStart, nEnd - nStart);
        // With position 0, rfind looks at the start of the line and nowhere else, so this asks
        // whether szLine begins with szForm.
        if (szLine.rfind(szForm, 0) == 0) {
            // An empty szOut means the first form, which holds because each text opens with a form
            // line. substr(2) drops the indent: "  encode ENTRY" becomes "usage: pelkam-code
            // encode ENTRY", and the next form "   or: pelkam-code encode --list FILE ...". Both
            // prefixes are equally wide, so the forms line up.
            szOut +=
                (szOut.empty() ? "usage: pelkam-code " : "   or: pelkam-code ") + szLine.substr(2);
        } else {
            szOut += szLine;
        }
        nStart = nEnd;
    }
    return szOut;
}

}  // namespace

// The command texts go out unchanged, one directly after the other, and then each general text
// after a blank line. The results of WriteOut are not looked at: a failed write is remembered, and
// FinishOutput turns the 0 returned here into 1.
int PrintHelp() {
    WriteOut(kHelpHead);
    for (const CommandHelp& help : kCommandHelp) WriteOut(help.szText);
    for (const char* szNotes : {kEntryText, kFlagText, kPortText, kExitText}) {
        WriteOut("\n");
        WriteOut(szNotes);
    }
    return 0;
}

// Finds the command's row by its name and puts its parts together in a fixed order: usage lines,
// ENTRY notes, flags, port notes. For decode that is the usage lines and the flags, for send all
// four. A name that is not in the table, an empty one included, falls through to the whole help,
// so the result is 0 either way.
int PrintCommandHelp(std::string_view szCommand) {
    for (const CommandHelp& help : kCommandHelp) {
        if (szCommand != help.szName) continue;
        WriteOut(UsageLines(help));
        if (help.nNotes & kEntryNotes) WriteOut(std::string("\n") + kEntryText);
        WriteOut(std::string("\n") + kFlagText);
        if (help.nNotes & kPortNotes) WriteOut(std::string("\n") + kPortText);
        return 0;
    }
    return PrintHelp();
}

// Builds the name the error line starts with: "pelkam-code plan" for a command, or "pelkam-code"
// alone, without a trailing blank, when szCommand is empty. The bare program name is passed as
// well, apart from szWho. The exit status is the one ReportUsageError returns.
int UsageError(std::string_view szCommand, const std::string& szMessage) {
    const std::string szWho =
        szCommand.empty() ? kProgramName : std::string(kProgramName) + " " + std::string(szCommand);
    return ReportUsageError(kProgramName, szWho, szMessage);
}

// Returns -1 when the command should go on, otherwise the exit status to end with, help or error
// already printed; callers test for >= 0, as 0 is the status after help. argv[0] must be the
// command's name, not the program's, since it is used for the messages and to look up the help.
int ParseCommandLine(int argc, char** argv, const std::vector<std::string_view>& flags,
                     Positionals positionals, CCommandLine* pLine) {
    std::string szError;
    // Comes before the look at --help, so a wrong flag beside --help is still a usage error, as
    // kFlagText says.
    if (!pLine->Parse(argc, argv, flags, positionals, &szError)) {
        return UsageError(argv[0], szError);
    }
    // The one FILE of such a command is not optional; an empty one is a wrong argument, which
    // --help does not cover, a FILE left out only one the help does not need.
    const std::vector<std::string>& files = pLine->GetPositionals();
    const bool bOneFile = positionals == Positionals::kOneFile;
    // plan "" --help ends here with an error, while plan --help passes on to the help because
    // files is empty.
    if (bOneFile && !files.empty() && files[0].empty())
        return UsageError(argv[0], "FILE is missing");
    if (pLine->IsHelp()) return PrintCommandHelp(argv[0]);
    // After this a kOneFile command has a FILE that is there and not empty; RunPlan relies on it
    // when it takes GetPositionals()[0] without a check. For other kinds of Positionals nothing is
    // promised about their number or content here.
    if (bOneFile && files.empty()) return UsageError(argv[0], "FILE is missing");
    return -1;
}

}  // namespace pelkam::tools
