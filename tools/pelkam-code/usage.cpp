// The usage text of pelkam-code and the answer to a command line that is not right.
#include <cstdio>

#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/output.h"

namespace pelkam::tools {

const char* const kUsageText =
    "  encode ENTRY\n"
    "      print the 290-byte timer code as upper-case hex pairs separated by single spaces,\n"
    "      on one line (the entry is encoded as given; 'check' tells whether it may be sent)\n"
    "  decode [HEX]\n"
    "      read a timer code as hex from the arguments or standard input (blanks and newlines\n"
    "      ignored); print one JSON object with the fields of each frame and the entry values\n"
    "      the code determines (null where it does not, with the reasons in \"undetermined\");\n"
    "      a malformed code: one-line error on stderr naming the first bad offset, exit 1;\n"
    "      standard input is read only as long as it can still be a code, and never past\n"
    "      65536 bytes\n"
    "  check [--row] [--now YYYY-MM-DDTHH:MM] ENTRY\n"
    "      the editor's check (default) or the list row check (--row) at local time --now\n"
    "      (default: the clock); print one JSON object such as\n"
    "      {\"valid\":true,\"target_month\":12,\"target_day\":23}; the row check gives no\n"
    "      target_month; -1 where there is no date\n"
    "  list FILE [--now YYYY-MM-DDTHH:MM] [--save-to OUT]\n"
    "      load the list file FILE as the window program does and print one JSON line per row\n"
    "      (its seven cells in UTF-8, separator, valid, target_day), then {\"loaded_keys\":N};\n"
    "      --save-to saves the rows into OUT by the saving rules (OUT is not written when that\n"
    "      would change nothing in it); an unreadable FILE: one-line error with the reason,\n"
    "      exit 1\n"
    "  plan FILE [--now YYYY-MM-DDTHH:MM] [--days D]\n"
    "      the recordings the rows of the list file FILE make after local time --now\n"
    "      (default: the clock) and up to the same time D days on (default 14, 1-366), in time\n"
    "      order: {\"row\":0,\"start\":\"2026-12-24T21:00\",\"end\":\"2026-12-24T22:54\",\n"
    "      \"channel\":\"12\",\"mode\":\"標準\",\"clashes\":[3]} (clashes: the rows of the\n"
    "      recordings it overlaps by a minute or more); then each row that makes none, with\n"
    "      its reason: {\"row\":1,\"reason\":\"separator\"}, \"invalid\" (fails the row check;\n"
    "      a day pattern records on its days unless it fails for another reason), or \"later\"\n"
    "      with the \"start\" and \"end\" of its first recording; then\n"
    "      {\"clashes\":K,\"minutes_sp\":M,\"minutes_ep\":M,\"tape_sp_minutes\":T} (T: the tape\n"
    "      they fill in 標準 minutes, a ３倍 minute a third, rounded up); exit 3 when any\n"
    "      recordings clash\n"
    "  send [--port N] [--speed S] ENTRY\n"
    "      open the port as the window program does (settings from Pelkam.ini in the working\n"
    "      directory, the flags override them: N the port number 1-999, S the CommSpeed 0-2),\n"
    "      send the entry's code, wait for the answer or 100 ticks and end the transfer; print\n"
    "      {\"sent\":true,\"answered\":true,\"ticks\":14}\n"
    "  send [--port N] [--speed S] --list FILE [--rows 1,3,5]\n"
    "      send those rows of the list file (all rows when --rows is not given) one after the\n"
    "      other with the TimerSendWait pause; rows are numbered from 0 as 'list' gives their\n"
    "      index; one JSON line per row: "
    "{\"row\":1,\"sent\":true,\"answered\":true,\"ticks\":14},\n"
    "      or {\"row\":3,\"sent\":false} for a separator or a row that fails the row check\n"
    "      either form of send: a port that fails during it (the device unplugged): one-line\n"
    "      error naming the device and the reason, nothing more is sent, exit 1 (the row under\n"
    "      way gets no line); a device that did not answer a code: exit 3\n"
    "  probe [--port N]\n"
    "      probe the interface device as the device information dialog does; print\n"
    "      {\"port\":\"COM1:\",\"connect\":\"OK\",\"product\":\"...\",\"rom\":\"...\"} with the "
    "dialog's\n"
    "      texts (\"未接続\", \"エラー\") where it would show them; a port that cannot be\n"
    "      opened: one-line error with the device path and the reason, exit 1; a field that\n"
    "      ends on \"エラー\": exit 3\n"
    "\n"
    "ENTRY: --variant N --day N --start-hour T --start-minute T --end-hour T --end-minute T\n"
    "       --channel T --weeks-ahead N --ab-code N [--bs] [--triple] [--weekly]\n"
    "       [--target-day N]\n"
    "  decimal numbers. N within its range: variant 0 \"ビクター１\", 1 \"ビクター2\"; day 0-6\n"
    "  Sunday-Saturday, 7 Sunday-Saturday every day, 8 Monday-Saturday, 9 Monday-Friday;\n"
    "  weeks-ahead 0-3; ab-code 0 A, 1 B; target-day 1-31, or -1 for none. T (the times and\n"
    "  the channel) any number, judged by 'check'; for the editor check an empty T (\"\") is\n"
    "  an empty edit. Defaults: variant 0, weeks-ahead 0, ab-code 0, target-day -1; the day,\n"
    "  the four times and the channel are required for encode, the row check and send.\n"
    "\n"
    "Each flag may be given once. A value out of its range (--speed: 0-2) or a flag given\n"
    "twice: one-line error, exit 2.\n"
    "\n"
    "COMn is the device named by the environment variable PELKAM_COMn if set, else by key COMn\n"
    "of section [Ports] in Pelkam.ini, else the system's n-th serial port /dev/ttyS<n-1>; with\n"
    "PELKAM_NO_SYSTEM_PORTS=1 that last fallback is off and such a port has no device.\n"
    "\n"
    "exit status: 0 success; 1 a malformed code, a file that cannot be read, a port that\n"
    "cannot be opened or one lost during send or probe, or standard output that cannot be\n"
    "written (one line \"pelkam-code COMMAND: cannot write output: REASON\"; list then saves\n"
    "nothing); 2 a bad flag, a missing or non-numeric value (with this usage), a value out of\n"
    "its range or a flag given twice; 3 send: the device did not answer a code sent, probe: it\n"
    "ended on \"エラー\", plan: recordings clash.\n";

namespace {
const char kUsageHead[] = "usage: pelkam-code COMMAND [ARGS]\ncommands:\n";
}  // namespace

void PrintUsage(std::FILE* out) {
    std::fputs(kUsageHead, out);
    std::fputs(kUsageText, out);
}

int PrintHelp() {
    WriteOut(kUsageHead);
    WriteOut(kUsageText);
    return 0;
}

int UsageError(const char* szCommand, const std::string& szMessage) {
    std::fprintf(stderr, "pelkam-code %s: %s\n", szCommand, szMessage.c_str());
    PrintUsage(stderr);
    return 2;
}

int ParseCommandLine(int argc, char** argv, const std::vector<std::string_view>& flags,
                     Positionals positionals, CCommandLine* pLine) {
    ArgError error;
    if (!pLine->Parse(argc, argv, flags, positionals, &error)) {
        if (error.bShowUsage) return UsageError(argv[0], error.szMessage);
        std::fprintf(stderr, "pelkam-code %s: %s\n", argv[0], error.szMessage.c_str());
        return 2;
    }
    return pLine->IsHelp() ? PrintHelp() : -1;
}

}  // namespace pelkam::tools
