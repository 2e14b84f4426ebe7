// pelkam-code list as scripts see it: one JSON line per row, the save, the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "tests/tools/pelkam_code_run.h"

namespace {

namespace fs = std::filesystem;

using pelkam::testing::ReadFileBytes;

// Runs the built pelkam-code program on small list files and compares its exit status, its output
// and the file it saves. The list files are written in cp932 while the program's output is
// expected in UTF-8, so the rows with Japanese text also test the conversion. A run through the
// fixture leaves its two output streams in members, which the next run replaces. The test of a
// changed OUT drives a child process directly instead, because it has to act while the program is
// still printing. Days are fixed by the UTC zone together with --now.
class ListCommandTest : public pelkam::testing::CPelkamCodeTest {
  protected:
    ListCommandTest() { m_env = {{"TZ", "UTC"}}; }
    void Write(const char* szName, const std::string& szUtf8) {
        pelkam::testing::WriteFileBytes(m_dir / szName, pelkam::Utf8ToCp932(szUtf8).szBytes);
    }
    // Runs pelkam-code with the arguments; the exit code.
    int Run(std::vector<std::string> args) {
        // The base class must be named here, since this Run hides the inherited one of the same
        // name.
        const pelkam::testing::RunResult r = CPelkamCodeTest::Run(std::move(args));
        m_szOut = r.szOut;
        m_szErr = r.szErr;
        return r.nExit;
    }
    std::string m_szOut, m_szErr;
};

TEST_F(ListCommandTest, PrintsEveryRowAndSavesByTheRules) {
    Write(
        "Pelkam.Dat",
        "[Pelkam List]\nTimer0=月[毎],21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],\nTimer1=-\nTimer2=no comma\n");
    Write("out.dat",
          "[Pelkam List]\r\nTimer0=old,\r\nTimer1=old,\r\nTimer2=old,\r\nTimer3=old,\r\n");
    std::string szFile = (m_dir / "Pelkam.Dat").string();
    // 16 December 2026 is a Wednesday, so the weekly Monday row gets 21 as its target day.
    ASSERT_EQ(Run({"list", szFile, "--now", "2026-12-16T10:30", "--save-to",
                   (m_dir / "out.dat").string()}),
              0)
        << m_szErr;
    // Each row has seven cells: the comma that ends Timer0 leaves an empty seventh, and the
    // separator is filled up with six empty ones. Timer2 has no line of its own but is still
    // counted in loaded_keys.
    EXPECT_EQ(m_szOut,
              "{\"index\":0,\"cells\":[\"月[毎]\",\"21:00\",\"22:54\",\"12\",\"標準\","
              "\"ﾋﾞｸﾀｰ1[A]\",\"\"],\"separator\":false,\"valid\":true,\"target_day\":21}\n"
              "{\"index\":1,\"cells\":[\"-\",\"\",\"\",\"\",\"\",\"\",\"\"],\"separator\":true,"
              "\"valid\":false,\"target_day\":-1}\n"
              "{\"loaded_keys\":3}\n");
    // Three keys were read and two rows saved: Timer2 goes, Timer3 was never read and stays.
    EXPECT_EQ(
        ReadFileBytes(m_dir / "out.dat"),
        pelkam::Utf8ToCp932("[Pelkam List]\r\nTimer0=月[毎],21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],\r\n"
                            "Timer1=-\r\nTimer3=old,\r\n")
            .szBytes);
    EXPECT_EQ(m_szErr, "");
}

// OUT is read before the rows are printed; a change another program makes to it while a slow
// reader takes the rows is not written over. The reader here stops after the first row, long
// before the rows fill the pipe, so the save waits until OUT has been changed.
TEST_F(ListCommandTest, SaveLeavesAnOutThatChangedAfterItWasRead) {
    std::string szList = "[Pelkam List]\n";
    // A printed row takes more than 130 bytes, so 3000 of them come to over 390,000, far above the
    // 64 KiB a Linux pipe holds by default.
    for (int i = 0; i < 3000; ++i) {
        szList += "Timer" + std::to_string(i) + "=月[毎],21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],\n";
    }
    // The two files get a folder to themselves so that the count at the end of each round can show
    // that the save left no extra file behind.
    const fs::path dir = m_dir / "files";
    fs::create_directory(dir);
    const fs::path file = dir / "Pelkam.Dat", out = dir / "out.dat";
    pelkam::testing::WriteFileBytes(file, pelkam::Utf8ToCp932(szList).szBytes);
    const std::string kOther = "[Pelkam List]\r\nTimer0=other,\r\n";
    for (bool bChange : {false, true}) {
        SCOPED_TRACE(bChange ? "OUT changed" : "OUT as it was");
        // OUT is written anew in each round, because the unchanged round saves 3000 rows into it.
        pelkam::testing::WriteFileBytes(out, "[Pelkam List]\r\nTimer0=old,\r\n");
        pelkam::testing::CChildProcess child;
        // No --now is given, so the target days follow the clock; the checks below look only at
        // row numbers and line counts.
        ASSERT_TRUE(child.Start({PELKAM_CODE_BIN, "list", file.string(), "--save-to", out.string()},
                                {.env = m_env}));
        std::string szFirst;
        ASSERT_TRUE(child.ReadLine(&szFirst, std::chrono::seconds(30)));
        EXPECT_TRUE(szFirst.starts_with("{\"index\":0,")) << szFirst;
        // The first row has arrived by now, which means OUT has already been read, while the save
        // cannot have begun.
        if (bChange) pelkam::testing::WriteFileBytes(out, kOther);
        // The rest must be drained before the wait, or the child would stay blocked on the full
        // pipe and never reach its save.
        ASSERT_TRUE(child.ReadToEnd(std::chrono::seconds(60)));
        const pelkam::testing::ChildExit end = child.Wait(std::chrono::seconds(10));
        ASSERT_TRUE(end.bEnded);
        // 3000 rows and the loaded_keys line make 3001; the first was already taken by ReadLine.
        EXPECT_EQ(std::count(child.Out().begin(), child.Out().end(), '\n'), 3000);
        if (bChange) {
            EXPECT_EQ(end.nExit, 1);
            EXPECT_EQ(child.Err(), "pelkam-code list: " + out.string() +
                                       ": not saved, since another program changed it after it "
                                       "was read\n");
            EXPECT_EQ(ReadFileBytes(out), kOther);
        } else {
            EXPECT_EQ(end.nExit, 0) << child.Err();
            // OUT began with Timer0 alone, so finding the last row's key shows that the save ran
            // to the end.
            EXPECT_NE(ReadFileBytes(out).find("Timer2999="), std::string::npos);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    }
}

// A ビクター１ code says one week for two and three weeks ahead, so such rows are not valid,
// not sent and not planned; ビクター2 carries the weeks.
TEST_F(ListCommandTest, Victor1RowsTwoOrThreeWeeksAheadAreInvalidEverywhere) {
    Write("Pelkam.Dat",
          "[Pelkam List]\nTimer0=水[一週間後],21:00,22:00,4,標準,ﾋﾞｸﾀｰ1[A],\n"
          "Timer1=水[二週間後],21:00,22:00,4,標準,ﾋﾞｸﾀｰ1[A],\n"
          "Timer2=水[毎][三週間後],21:00,22:00,4,標準,ﾋﾞｸﾀｰ1[B],\n"
          "Timer3=水[二週間後],21:00,22:00,4,標準,ﾋﾞｸﾀｰ2[A],\n");
    const std::string szFile = (m_dir / "Pelkam.Dat").string();
    const char* const kNow = "2026-12-16T10:30";  // Wednesday

    ASSERT_EQ(Run({"list", szFile, "--now", kNow}), 0) << m_szErr;
    std::vector<std::string> validity;
    for (const char* szRow : {"\"index\":0,", "\"index\":1,", "\"index\":2,", "\"index\":3,"}) {
        const std::size_t nAt = m_szOut.find(szRow);
        ASSERT_NE(nAt, std::string::npos) << m_szOut;
        const std::size_t nValid = m_szOut.find("\"valid\":", nAt);
        // The slice runs from "valid" up to the closing brace, which takes in target_day as the
        // last field of the row.
        validity.push_back(m_szOut.substr(nValid, m_szOut.find('}', nValid) - nValid));
    }
    EXPECT_EQ(validity,
              (std::vector<std::string>{
                  "\"valid\":true,\"target_day\":23", "\"valid\":false,\"target_day\":-1",
                  "\"valid\":false,\"target_day\":-1", "\"valid\":true,\"target_day\":30"}));

    // Rows that are refused are reported in the output and do not make the command fail: it still
    // ends with 0.
    ASSERT_EQ(Run({"encode", "--list", szFile, "--rows", "1,2", "--now", kNow}), 0) << m_szErr;
    EXPECT_EQ(m_szOut,
              "{\"row\":1,\"sent\":false,\"reason\":\"invalid\"}\n"
              "{\"row\":2,\"sent\":false,\"reason\":\"invalid\"}\n");

    // Row 1 has the same day and hours as row 3, so it would clash on 30 December if it were
    // planned. The zero clashes and the 120 minutes, two recordings of 60, show that it takes no
    // part.
    ASSERT_EQ(Run({"plan", szFile, "--now", kNow, "--days", "21"}), 0) << m_szErr;
    EXPECT_EQ(m_szOut,
              "{\"row\":0,\"start\":\"2026-12-23T21:00\",\"end\":\"2026-12-23T22:00\","
              "\"channel\":\"4\",\"mode\":\"標準\",\"clashes\":[]}\n"
              "{\"row\":3,\"start\":\"2026-12-30T21:00\",\"end\":\"2026-12-30T22:00\","
              "\"channel\":\"4\",\"mode\":\"標準\",\"clashes\":[]}\n"
              "{\"row\":1,\"reason\":\"invalid\"}\n"
              "{\"row\":2,\"reason\":\"invalid\"}\n"
              "{\"clashes\":0,\"minutes_sp\":120,\"minutes_ep\":0,\"tape_sp_minutes\":120}\n");
}

TEST_F(ListCommandTest, FileThatCannotBeReadIsAnErrorWithTheReason) {
    ExpectUnreadableListFilesRefused("list");
    EXPECT_EQ(Run({"list"}), 2);
    // dir.dat is the folder made by the helper above. Reading it would end with 1, so the 2 shows
    // that a bad --now is reported in preference to the unreadable file.
    EXPECT_EQ(Run({"list", (m_dir / "dir.dat").string(), "--now", "tomorrow"}), 2);
}

}  // namespace
