// The usage text of pelkam-code.
#include <cstdio>

#include "tools/pelkam-code/commands.h"

namespace pelkam::tools {

const char* const kUsageText =
    "  encode ENTRY\n"
    "      print the 290-byte timer code as upper-case hex pairs separated by single spaces,\n"
    "      on one line (the entry is encoded as given; 'check' tells whether it may be sent)\n"
    "  decode [HEX]\n"
    "      read a timer code as hex from the arguments or standard input (blanks and newlines\n"
    "      ignored); print one JSON object with the fields of each frame and the entry values\n"
    "      the code determines (null where it does not, with the reasons in \"undetermined\");\n"
    "      a malformed code: one-line error on stderr naming the first bad offset, exit 1\n"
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
    "  send [--port N] [--speed S] ENTRY\n"
    "      open the port as the window program does (settings from Pelkam.ini in the working\n"
    "      directory, the flags override them: N the port 1-4, S the CommSpeed 0-2), send the\n"
    "      entry's code, wait for the answer or 100 ticks and end the transfer; print\n"
    "      {\"sent\":true,\"answered\":true,\"ticks\":14}\n"
    "  send [--port N] [--speed S] --list FILE [--rows 1,3,5]\n"
    "      send those rows of the list file (all rows when --rows is not given) one after the\n"
    "      other with the TimerSendWait pause; rows are numbered from 0 as 'list' gives their\n"
    "      index; one JSON line per row: {\"row\":1,\"sent\":true,\"answered\":true,\"ticks\":14},\n"
    "      or {\"row\":3,\"sent\":false} for a separator or a row that fails the row check\n"
    "  probe [--port N]\n"
    "      probe the interface device as the device information dialog does; print\n"
    "      {\"port\":\"COM1:\",\"connect\":\"OK\",\"product\":\"...\",\"rom\":\"...\"} with the "
    "dialog's\n"
    "      texts (\"未接続\", \"エラー\") where it would show them; a port that cannot be\n"
    "      opened: one-line error with the device path and the reason, exit 1\n"
    "\n"
    "ENTRY: --variant N --day N --start-hour T --start-minute T --end-hour T --end-minute T\n"
    "       --channel T --weeks-ahead N --ab-code N [--bs] [--triple] [--weekly]\n"
    "       [--target-day N]\n"
    "  decimal numbers; for the editor check an empty T (\"\") is an empty edit. Defaults:\n"
    "  variant 0, weeks-ahead 0, ab-code 0, target-day -1; the day, the four times and the\n"
    "  channel are required for encode, the row check and send.\n"
    "  variant: 0 \"ビクター１\", 1 \"ビクター2\"; day: 0-6 Sunday-Saturday, 7 Sunday-Saturday\n"
    "  every day, 8 Monday-Saturday, 9 Monday-Friday; ab-code: 0 A, 1 B; weeks-ahead: 0-3.\n"
    "\n"
    "COMn is the device named by the environment variable PELKAM_COMn if set, else by key COMn\n"
    "of section [Ports] in Pelkam.ini, else the system's n-th serial port.\n"
    "\n"
    "exit status: 0 success; 1 a malformed code, a file that cannot be read or a port that\n"
    "cannot be opened; 2 a bad flag or a missing or non-numeric value.\n";

void PrintUsage(std::FILE* out) {
    std::fputs("usage: pelkam-code COMMAND [ARGS]\ncommands:\n", out);
    std::fputs(kUsageText, out);
}

int PrintHelp() {
    PrintUsage(stdout);
    return 0;
}

int UsageError(const char* szCommand, const std::string& szMessage) {
    std::fprintf(stderr, "pelkam-code %s: %s\n", szCommand, szMessage.c_str());
    PrintUsage(stderr);
    return 2;
}

}  // namespace pelkam::tools
