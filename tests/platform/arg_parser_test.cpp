// The command-line conventions the programs share: names of a flag, what --help answers, and
// what counts as a flag beside the words a command takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/arg_parser.h"

namespace pelkam {
namespace {

// An empty result accepts the value, and any other text becomes the parse error. szFlag arrives as
// the user typed it: --color=green is reported under --color, not under --colour.
std::string CheckColour(std::string_view szFlag, std::string_view szValue) {
    return szValue == "red" || szValue == "blue"
               ? ""
               : std::string(szFlag) + ": '" + std::string(szValue) + "' is no colour";
}

// A row with szNameOf is another name for the flag it points to, and what is given under it is
// stored under that main name. The --color row still carries its own pCheck.
const FlagSpec kFlags[] = {
    {.szName = "--colour", .pCheck = CheckColour},
    {.szName = "--color", .pCheck = CheckColour, .szNameOf = "--colour"},
    {.szName = "--size", .value = FlagValue::kNumber, .nMin = 1, .nMax = 2147483647},
    {.szName = "--quiet", .value = FlagValue::kNone},
    {.szName = "--help", .value = FlagValue::kStop},
    {.szName = "-h", .value = FlagValue::kStop, .szNameOf = "--help"},
};

struct Parsed {
    bool bOk;
    std::string szError;
    CArgParser line;
};

// Runs one command line through a new parser, so no flag carries over from one case to the next.
// The arguments are string literals and so outlive args, which is gone on return.
Parsed Parse(std::vector<const char*> args, Positionals positionals) {
    // The parser skips the first element as the program's name; without it the first real argument
    // would be lost.
    args.insert(args.begin(), "prog");
    Parsed p;
    p.bOk = p.line.Parse(static_cast<int>(args.size()), const_cast<char**>(args.data()), kFlags,
                         positionals, &p.szError);
    return p;
}

TEST(ArgParserTest, AFlagIsAskedForByItsMainNameWhicheverNameWasGiven) {
    Parsed p = Parse({"--color=blue", "--size", "7"}, Positionals::kNone);
    ASSERT_TRUE(p.bOk) << p.szError;
    EXPECT_EQ(p.line.Text("--colour"), "blue");
    // The other name finds nothing, even though it is the one that was typed.
    EXPECT_FALSE(p.line.Has("--color"));
    EXPECT_EQ(p.line.Number("--size"), 7);
    EXPECT_EQ(p.line.GetStop(), "");

    // A repeat is counted per main name, so --colour followed by --color is already a second one.
    // 0 is a number below nMin, while 99999999999 is refused as no number at all.
    const struct {
        std::vector<const char*> args;
        const char* szError;
    } kBad[] = {
        {{"--colour", "red", "--color", "red"}, "--colour is given twice"},
        {{"--color=green"}, "--color: 'green' is no colour"},
        {{"--size", "0"}, "--size: 0 is out of range (at least 1)"},
        {{"--size", "99999999999"}, "--size: '99999999999' is not a decimal number"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"--help=all"}, "--help takes no value"},
        {{"--colour"}, "--colour needs a value"},
    };
    for (const auto& c : kBad) {
        Parsed bad = Parse(c.args, Positionals::kNone);
        EXPECT_FALSE(bad.bOk) << c.szError;
        EXPECT_EQ(bad.szError, c.szError);
    }
}

// A stop flag does not end the parse: --colour red comes after -h here and is still stored.
TEST(ArgParserTest, AStopFlagIsNamedByItsMainNameAndTheArgumentsBesideItAreStillChecked) {
    Parsed p = Parse({"--quiet", "-h", "--colour", "red"}, Positionals::kNone);
    EXPECT_TRUE(p.bOk) << p.szError;
    EXPECT_EQ(p.line.GetStop(), "--help");
    EXPECT_TRUE(p.line.Has("--quiet"));
    EXPECT_EQ(p.line.Text("--colour"), "red");

    // --help does not cover a mistake on either side of it.
    const struct {
        std::vector<const char*> args;
        const char* szError;
    } kBad[] = {
        {{"--help", "--bogus"}, "unknown argument '--bogus'"},
        {{"--bogus", "-h"}, "unknown argument '--bogus'"},
        {{"-h", "--size=x"}, "--size: 'x' is not a decimal number"},
        {{"--help", "--quiet", "--quiet"}, "--quiet is given twice"},
        {{"--help", "--colour"}, "--colour needs a value"},
        {{"--help", "file.dat"}, "unknown argument 'file.dat'"},
    };
    for (const auto& c : kBad) {
        Parsed bad = Parse(c.args, Positionals::kNone);
        EXPECT_FALSE(bad.bOk) << c.szError;
        EXPECT_EQ(bad.szError, c.szError);
    }
}

// With kWords a single dash does not make a flag, so -EB stays a word, but a leading double dash
// does: --quiet is taken out of the words and --x=1 is refused. With kOneFile -x is refused as a
// flag, yet a lone dash passes as the file.
TEST(ArgParserTest, WhatIsAFlagDependsOnWhatTheCommandTakesBesides) {
    const struct {
        std::vector<const char*> args;
        Positionals positionals;
        const char* szError;  // "" when taken
        std::vector<std::string> words;
    } kCases[] = {
        {{"a"}, Positionals::kNone, "unknown argument 'a'", {}},
        {{"f.dat", "--quiet"}, Positionals::kOneFile, "", {"f.dat"}},
        {{"-"}, Positionals::kOneFile, "", {"-"}},
        {{"-x"}, Positionals::kOneFile, "unknown flag '-x'", {}},
        {{"a", "b"}, Positionals::kOneFile, "unexpected argument 'b'", {}},
        {{"85", "-EB", "--quiet", "=x"}, Positionals::kWords, "", {"85", "-EB", "=x"}},
        {{"85", "--x=1"}, Positionals::kWords, "unknown flag '--x=1'", {}},
    };
    for (const auto& c : kCases) {
        Parsed p = Parse(c.args, c.positionals);
        EXPECT_EQ(p.bOk, *c.szError == '\0') << c.args[0];
        EXPECT_EQ(p.szError, c.szError);
        // The words are compared only after a successful parse; the failing rows leave theirs
        // empty.
        if (p.bOk) {
            EXPECT_EQ(p.line.GetPositionals(), c.words) << c.args[0];
        }
    }
}

}  // namespace
}  // namespace pelkam
