// pelkam-code encode, decode and check as scripts see them: output, error text, exit code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/example_entries.h"
#include "tests/support/scoped_tz.h"
#include "tests/tools/pelkam_code_run.h"
#include "timer/timer_code.h"

namespace {

using pelkam::testing::Concat;
using pelkam::testing::RunResult;
using PelkamCodeCliTest = pelkam::testing::CPelkamCodeTest;

// Flags and values alternate, which With relies on to find the value behind a flag. The entry is
// the same as the library's pelkam::testing::kWedCh4, so the two must be changed together: the
// first test compares the code of one with the code of the other.
const std::vector<std::string> kWedCh4 = {
    "--variant",  "0",  "--day",        "3",  "--start-hour", "21", "--start-minute", "0",
    "--end-hour", "21", "--end-minute", "54", "--channel",    "4",  "--ab-code",      "0"};

// The arguments with the value of szFlag replaced (each flag may be given only once).
std::vector<std::string> With(std::vector<std::string> args, const std::string& szFlag,
                              const std::string& szValue) {
    // Stops one short of the end, so that args[i + 1] exists and an empty list is left alone. args
    // is a copy, so the shared constants keep their values. A flag that is not in the list is not
    // added: the arguments then come back unchanged.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == szFlag) args[i + 1] = szValue;
    }
    return args;
}

// The code of an entry as encode prints it: upper-case hex pairs, one blank between them.
std::string CodeHex(const pelkam::TimerEntry& e) {
    // Sized for a full code; the loop below goes by the length that the encoder returns, not by
    // the size of the buffer.
    std::uint8_t code[pelkam::kTimerCodeLength];
    const int nLength = pelkam::EncodeTimerCode(code, e);
    std::string sz;
    for (int i = 0; i < nLength; ++i) {
        // Holds exactly the longest piece: a blank, two digits and the closing NUL. The first byte
        // goes without the blank, so 0x85 and 0xEB become "85" and " EB", and the text neither
        // starts nor ends with a blank.
        char szPair[4];
        std::snprintf(szPair, sizeof szPair, i == 0 ? "%02X" : " %02X", code[i]);
        sz += szPair;
    }
    return sz;
}

// Checks the output in two ways: against the encoder called directly, which covers the full length
// and the format, and against a literal start.
TEST_F(PelkamCodeCliTest, EncodePrintsTheCodeAsOneHexLine) {
    RunResult r = Run(Concat({"encode"}, kWedCh4));
    ASSERT_EQ(r.nExit, 0) << r.szErr;
    EXPECT_EQ(r.szOut, CodeHex(pelkam::testing::kWedCh4) + "\n");
    // Eighteen pairs of three characters each make 54. These bytes are written out by hand, so a
    // change in the encoder is noticed even though CodeHex above would change along with the
    // command.
    EXPECT_EQ(r.szOut.substr(0, 54), "85 EB 25 50 25 50 25 50 25 15 25 15 25 50 25 50 25 50 ");
    EXPECT_TRUE(r.szErr.empty());
}

TEST_F(PelkamCodeCliTest, DecodeReadsStandardInputAndGivesEntry) {
    RunResult code = Run(Concat({"encode"}, kWedCh4));
    ASSERT_EQ(code.nExit, 0);
    // The output of encode goes in as it is, final newline included, so the two commands must work
    // when joined by a pipe.
    RunResult r = Run({"decode"}, code.szOut);
    ASSERT_EQ(r.nExit, 0) << r.szErr;
    // Searches for the entry object only, leaving the rest of the output free. The fields must
    // come in this order. target_day is null because the arguments gave no --target-day.
    EXPECT_NE(
        r.szOut.find("\"entry\":{\"variant\":0,\"day\":3,\"start_hour\":21,\"start_minute\":0,"
                     "\"end_hour\":21,\"end_minute\":54,\"channel\":4,\"bs\":false,"
                     "\"triple\":false,\"weekly\":false,\"weeks_ahead\":0,\"ab_code\":0,"
                     "\"target_day\":null}"),
        std::string::npos)
        << r.szOut;
}

TEST_F(PelkamCodeCliTest, MalformedDecodeNamesOffsetAndExits1) {
    RunResult code = Run(Concat({"encode"}, kWedCh4));
    ASSERT_EQ(code.nExit, 0);
    std::string szHex = code.szOut;
    // Each byte takes three characters, so byte 36 starts at character 108. Two digits replace
    // two, which keeps the length and the offsets of the other bytes, and the changed one is the
    // first that can be wrong.
    szHex.replace(3 * 36, 2, "07");  // the first separator
    RunResult r = Run({"decode", szHex});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_TRUE(r.szOut.empty());
    EXPECT_NE(r.szErr.find("offset 36"), std::string::npos) << r.szErr;
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(r.szErr.find('\n'), r.szErr.size() - 1) << "one line";

    // The first digit of the byte at offset 2 is good and the second is not; the offset is still
    // that of the byte and not of the character.
    RunResult notHex = Run({"decode"}, "85 EB 2G");
    EXPECT_EQ(notHex.nExit, 1);
    EXPECT_NE(notHex.szErr.find("offset 2"), std::string::npos) << notHex.szErr;
}

TEST_F(PelkamCodeCliTest, UsageErrorsExit2) {
    // Each case has a single fault, and With replaces a value in place because adding the flag
    // again would be refused as a repetition and hide the fault meant here. The last case has no
    // known command, so the error line cannot be expected to name one.
    const std::vector<std::vector<std::string>> kBad = {
        {"encode", "--day", "3"},                                 // times and channel missing
        Concat({"encode", "--bogus"}, kWedCh4),                   // unknown flag
        Concat({"encode"}, With(kWedCh4, "--channel", "x")),      // non-numeric
        Concat({"encode"}, With(kWedCh4, "--channel", "")),       // empty only for the editor
        Concat({"check", "--now", "2026-13-01T10:00"}, kWedCh4),  // no such month
        Concat({"check", "--row", "--start-hour"}, {}),           // value missing
        {"decode", "--hex"},
        {"frobnicate"},
    };
    for (const auto& args : kBad) {
        RunResult r = Run(args);
        // The remainder keeps the index in range for a case of one argument: 1 % 1 is 0, so
        // "frobnicate" is printed twice instead of reading past the end.
        EXPECT_EQ(r.nExit, 2) << args[0] << " " << args[1 % args.size()];
        // One line that names the problem, then where the help is.
        const std::size_t nEol = r.szErr.find('\n');
        // Has to stop the test, since nEol + 1 is used below and would wrap to 0 if no newline was
        // found.
        ASSERT_NE(nEol, std::string::npos) << r.szErr;
        EXPECT_EQ(r.szErr.rfind("pelkam-code", 0), 0u) << r.szErr;
        // Everything after the first newline must equal the hint, so there are two lines and no
        // more.
        EXPECT_EQ(r.szErr.substr(nEol + 1), "Try 'pelkam-code --help'.\n") << r.szErr;
        EXPECT_TRUE(r.szOut.empty());
    }
}

TEST_F(PelkamCodeCliTest, CheckEditorAndRowAtGivenTime) {
    pelkam::testing::CScopedTz tz("UTC");  // for the child; this process reads no local time here
    // Day 4 is Thursday, counting from Sunday as 0. The time given is Wednesday 23 December 2026,
    // so the next such day is the 24th, the base for the dates below.
    const std::vector<std::string> kEntry = {"--day",          "4", "--start-hour", "21",
                                             "--start-minute", "0", "--end-hour",   "22",
                                             "--end-minute",   "0", "--channel",    "12"};
    // Without --row the answer has a month as well, and the two checks judge differently: day 8 is
    // valid with the date -1 for the editor but invalid for a row. An empty channel makes the
    // editor's entry invalid yet leaves its date. Each week ahead adds seven days to the 24th: one
    // gives the 31st, and three with variant 1 give 45, less the 31 days of December, the 14th of
    // January.
    struct {
        std::vector<std::string> args;
        const char* szOut;
    } const kCases[] = {
        {Concat({"check", "--now", "2026-12-23T10:30"}, kEntry),
         "{\"valid\":true,\"target_month\":12,\"target_day\":24}\n"},
        {Concat({"check", "--now", "2026-12-23T10:30"}, With(kEntry, "--channel", "")),
         "{\"valid\":false,\"target_month\":12,\"target_day\":24}\n"},
        {Concat({"check", "--row", "--now", "2026-12-23T10:30"}, kEntry),
         "{\"valid\":true,\"target_day\":24}\n"},
        {Concat({"check", "--row", "--now", "2026-12-23T10:30"}, With(kEntry, "--day", "8")),
         "{\"valid\":false,\"target_day\":-1}\n"},
        {Concat({"check", "--now", "2026-12-23T10:30"}, With(kEntry, "--day", "8")),
         "{\"valid\":true,\"target_month\":-1,\"target_day\":-1}\n"},
        // ビクター１'s code says one week for two and three; ビクター2's carries them.
        {Concat({"check", "--row", "--now", "2026-12-23T10:30", "--weeks-ahead", "1"}, kEntry),
         "{\"valid\":true,\"target_day\":31}\n"},
        {Concat({"check", "--row", "--now", "2026-12-23T10:30", "--weeks-ahead", "2"}, kEntry),
         "{\"valid\":false,\"target_day\":-1}\n"},
        {Concat({"check", "--row", "--now", "2026-12-23T10:30", "--weekly", "--weeks-ahead", "3"},
                kEntry),
         "{\"valid\":false,\"target_day\":-1}\n"},
        {Concat({"check", "--row", "--now", "2026-12-23T10:30", "--variant", "1", "--weeks-ahead",
                 "3"},
                kEntry),
         "{\"valid\":true,\"target_day\":14}\n"},
    };
    for (const auto& c : kCases) {
        RunResult r = Run(c.args);
        // An invalid entry is an answer and not a failure, so scripts must read "valid" from the
        // output; the exit code is 0 in both cases.
        EXPECT_EQ(r.nExit, 0) << r.szErr;
        EXPECT_EQ(r.szOut, c.szOut);
    }
}

// Built from the place of this source file, so the sample list is found without being copied into
// the test's own directory.
const std::string kPlanList =
    std::filesystem::path(__FILE__).parent_path() / "data/plan/Pelkam.Dat";

// The sample list on Sunday 20 December 2026, 10:30: each row's code with the day of the month
// the batch would send it for, and the reason of each row it would pass over.
TEST_F(PelkamCodeCliTest, EncodeListPrintsTheCodeOfEachRowTheBatchWouldSend) {
    pelkam::testing::CScopedTz tz("UTC");
    // Kept one string per row, so that the checks below can pick rows by their number. The target
    // days follow from Sunday the 20th: row 0 is for the same day, as 21:00 is still to come at
    // 10:30. Row 2 is for Friday the 25th plus one week, 1 January; row 4 for Thursday the 24th;
    // row 5 for Wednesday the 23rd plus two weeks, 6 January.
    const std::string kRows[] = {
        "{\"row\":0,\"code\":\"" +
            CodeHex({.nVariant = 0,
                     .nDay = 0,
                     .nStartHour = 21,
                     .nStartMinute = 0,
                     .nEndHour = 22,
                     .nEndMinute = 54,
                     .nChannel = 12,
                     .bWeekly = true,
                     .nAbCode = 0,
                     .nTargetDay = 20}) +
            "\"}\n",
        "{\"row\":1,\"sent\":false,\"reason\":\"separator\"}\n",
        "{\"row\":2,\"code\":\"" +
            CodeHex({.nVariant = 1,
                     .nDay = 5,
                     .nStartHour = 7,
                     .nStartMinute = 5,
                     .nEndHour = 7,
                     .nEndMinute = 30,
                     .nChannel = 5,
                     .bTriple = true,
                     .bBs = true,
                     .nWeeksAhead = 1,
                     .nAbCode = 1,
                     .nTargetDay = 1}) +
            "\"}\n",
        "{\"row\":3,\"sent\":false,\"reason\":\"pattern\"}\n",
        "{\"row\":4,\"code\":\"" +
            CodeHex({.nVariant = 1,
                     .nDay = 4,
                     .nStartHour = 22,
                     .nStartMinute = 30,
                     .nEndHour = 23,
                     .nEndMinute = 45,
                     .nChannel = 11,
                     .bTriple = true,
                     .bBs = true,
                     .nAbCode = 0,
                     .nTargetDay = 24}) +
            "\"}\n",
        "{\"row\":5,\"code\":\"" +
            CodeHex({.nVariant = 1,
                     .nDay = 3,
                     .nStartHour = 21,
                     .nStartMinute = 0,
                     .nEndHour = 22,
                     .nEndMinute = 0,
                     .nChannel = 8,
                     .nWeeksAhead = 2,
                     .nAbCode = 1,
                     .nTargetDay = 6}) +
            "\"}\n",
        "{\"row\":6,\"sent\":false,\"reason\":\"invalid\"}\n",
    };
    // Rows that are passed over do not change the exit code and write nothing to standard error;
    // their reasons are part of the normal output.
    const RunResult all = Run({"encode", "--list", kPlanList, "--now", "2026-12-20T10:30"});
    EXPECT_EQ(all.nExit, 0) << all.szErr;
    EXPECT_EQ(all.szOut,
              kRows[0] + kRows[1] + kRows[2] + kRows[3] + kRows[4] + kRows[5] + kRows[6]);
    EXPECT_EQ(all.szErr, "");

    // The rows given, in the list's order as the batch takes them, each once.
    const RunResult some =
        Run({"encode", "--now=2026-12-20T10:30", "--rows=4,1,4", "--list", kPlanList});
    EXPECT_EQ(some.nExit, 0) << some.szErr;
    // Asked for as 4,1,4, the rows come out as 1 and then 4. Row 1 is a separator, and naming it
    // gives its reason line, not an error.
    EXPECT_EQ(some.szOut, kRows[1] + kRows[4]);

    // The next day, a week before its recording, the Sunday row is sent for the 27th.
    const RunResult later =
        Run({"encode", "--list", kPlanList, "--rows", "0", "--now", "2026-12-21T10:30"});
    // Now it is Monday the 21st, so the next Sunday is the 20th plus seven days. The code differs
    // from the one in kRows[0] by its target day alone; the start minute left out here takes the
    // default of the entry.
    EXPECT_EQ(later.szOut, "{\"row\":0,\"code\":\"" +
                               CodeHex({.nVariant = 0,
                                        .nDay = 0,
                                        .nStartHour = 21,
                                        .nEndHour = 22,
                                        .nEndMinute = 54,
                                        .nChannel = 12,
                                        .bWeekly = true,
                                        .nAbCode = 0,
                                        .nTargetDay = 27}) +
                               "\"}\n");
}

TEST_F(PelkamCodeCliTest, EncodeListRefusesWhatItCannotPreview) {
    // Exit 1 is for a list that cannot serve, being unreadable or without the row; exit 2 is for
    // arguments that do not go together. The sample has rows 0 to 6, so 7 is the first number that
    // does not exist.
    const struct {
        std::vector<std::string> args;
        int nExit;
        const char* szErr;  // the first line
    } kCases[] = {
        {{"encode", "--list", kPlanList, "--rows", "7"}, 1, "has no row 7 (7 rows)"},
        {{"encode", "--list", m_szDir + "/missing.dat"}, 1, "missing.dat: cannot read: "},
        {Concat({"encode", "--list", kPlanList}, kWedCh4), 2, "give either ENTRY or --list"},
        {Concat({"encode", "--rows", "0"}, kWedCh4), 2, "--rows needs --list"},
        {Concat({"encode", "--now", "2026-12-20T10:30"}, kWedCh4), 2, "--now needs --list"},
    };
    for (const auto& c : kCases) {
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.nExit, c.nExit) << c.szErr;
        // Nothing may be printed before the refusal, so a script never takes part of a list for
        // the whole.
        EXPECT_EQ(r.szOut, "") << c.szErr;
        EXPECT_EQ(r.szErr.rfind("pelkam-code encode: ", 0), 0u) << r.szErr;
        // A search and not a comparison, because the path of the list or a usage hint may stand
        // around the text.
        EXPECT_NE(r.szErr.find(c.szErr), std::string::npos) << r.szErr;
    }
}

TEST_F(PelkamCodeCliTest, HelpPrintsUsageOfEveryCommand) {
    // The usage lines are written out in full, so a change to the arguments of a command has to be
    // made here too. Each must start with "usage: pelkam-code ", since the loop cuts that part off
    // by its length.
    const struct {
        const char* szCommand;
        const char* szUsage;  // its first line
    } kCommands[] = {
        {"encode", "usage: pelkam-code encode ENTRY\n"},
        {"decode", "usage: pelkam-code decode [HEX]\n"},
        {"check", "usage: pelkam-code check [--row] [--now YYYY-MM-DDTHH:MM] ENTRY\n"},
        {"list", "usage: pelkam-code list FILE [--now YYYY-MM-DDTHH:MM] [--save-to OUT]\n"},
        {"plan",
         "usage: pelkam-code plan FILE [--now YYYY-MM-DDTHH:MM] [--days D] [--format json|ics]\n"},
        {"send", "usage: pelkam-code send [--port N] [--speed S] [--dir DIR] ENTRY\n"},
        {"probe", "usage: pelkam-code probe [--port N] [--dir DIR]\n"},
    };
    RunResult all = Run({"--help"});
    EXPECT_EQ(all.nExit, 0);
    EXPECT_EQ(all.szErr, "");
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.szCommand);
        // Every command in the whole help, and each on its own with only its own part.
        const std::string szSynopsis = std::string("  ") + (c.szUsage + 19);
        // The prefix cut off has 19 characters: 7 for "usage: ", 11 for the program's name and 1
        // for the blank. For decode this leaves "  decode [HEX]\n", indented by two, as the whole
        // help lists it.
        EXPECT_NE(all.szOut.find(szSynopsis), std::string::npos) << szSynopsis;
        const RunResult own = Run({c.szCommand, "--help"});
        EXPECT_EQ(own.nExit, 0);
        EXPECT_EQ(own.szErr, "");
        EXPECT_EQ(own.szOut.rfind(c.szUsage, 0), 0u) << own.szOut;
        // A rough guard against a command that prints the whole help after its own first line.
        EXPECT_LT(own.szOut.size(), all.szOut.size() / 2) << own.szOut;
        for (const auto& other : kCommands) {
            // c refers to an element of the same array, so comparing addresses is enough to leave
            // out the command itself.
            if (&other == &c) continue;
            // The blank after the name keeps the search to that whole word, so a longer word that
            // starts with the same letters would not match.
            EXPECT_EQ(own.szOut.find(std::string("pelkam-code ") + other.szCommand + " "),
                      std::string::npos)
                << own.szOut;
        }
        // ENTRY is told where a command takes one.
        const bool bEntry = std::string(c.szUsage).find("ENTRY") != std::string::npos;
        // Holds in both directions: the help of encode, check and send must explain the flags of
        // an entry, and that of the other four must not.
        EXPECT_EQ(own.szOut.find("--target-day N") != std::string::npos, bEntry) << own.szOut;
    }
    // The other spellings are compared with the output of --help itself, so they have to give the
    // same text to the last byte.
    EXPECT_EQ(Run({"help"}).szOut, all.szOut);
    EXPECT_EQ(Run({"encode", "-h"}).szOut, Run({"encode", "--help"}).szOut);
}

}  // namespace
