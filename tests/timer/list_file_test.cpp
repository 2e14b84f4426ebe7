// The list file: sample files with their expected rows, the saving rules, failures.
#include "timer/list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "timer/list_row.h"

namespace pelkam {
namespace {

namespace fs = std::filesystem;

// Built from __FILE__, the path the compiler was given, so an absolute one finds the samples from
// whatever folder the tests run in.
const fs::path kDataDir = fs::path(__FILE__).parent_path() / "data";

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The text has the form of the .expected files, so a change here means rewriting them all. With
// seven columns, a row whose first cell is "a" and the rest empty becomes "0: a||||||", and the
// last line holds the key count.
std::string Describe(const ListModel& list, int nLoadedKeys) {
    std::string out;
    for (int i = 0; i < list.GetRowCount(); ++i) {
        out += std::to_string(i) + ": ";
        for (int c = 0; c < kListColumns; ++c) out += (c ? "|" : "") + list.GetCell(i, c);
        out += "\n";
    }
    return out + "loaded_keys " + std::to_string(nLoadedKeys) + "\n";
}

// A row is inserted empty and then filled: InsertRow takes just a position, and after it the new
// row is at GetRowCount() - 1.
CMemoryListModel Rows(std::initializer_list<ListCells> rows) {
    CMemoryListModel list;
    for (const ListCells& cells : rows) {
        list.InsertRow(list.GetRowCount());
        list.SetRow(list.GetRowCount() - 1, cells);
    }
    return list;
}

TEST(ListFileSampleTest, EverySampleLoadsAsExpectedAndItsRowsSurviveASave) {
    int nSamples = 0;
    // The iterator gives the samples in no set order, which does no harm since everything a sample
    // needs is made anew inside the loop.
    for (const auto& entry : fs::directory_iterator(kDataDir)) {
        if (entry.path().extension() != ".dat") continue;
        ++nSamples;
        SCOPED_TRACE(entry.path().filename().string());
        CProfile profile;
        profile.Parse(ReadFileBytes(entry.path()));
        CMemoryListModel list;
        // Starts at a value that is no key count, so a load that forgot to set it would fail the
        // comparison with the .expected text.
        int nLoadedKeys = -2;
        LoadListFile(profile, list, &nLoadedKeys);
        // A copy, because replace_extension changes the path it is called on.
        fs::path expected = entry.path();
        EXPECT_EQ(Describe(list, nLoadedKeys),
                  ReadFileBytes(expected.replace_extension(".expected")));

        // Saved into a new file and loaded again, every row comes back as it was.
        CProfile saved;
        // An empty profile, so what the second load finds comes from the rows written below and
        // from nothing else in the sample.
        saved.Parse({});
        for (int i = 0; i < list.GetRowCount(); ++i) {
            saved.WriteString(kListSection, ListKey(i), FormatListValue(list.GetRow(i)));
        }
        CMemoryListModel again;
        int nAgain = 0;
        LoadListFile(saved, again, &nAgain);
        // The count expected is the number of rows, not nLoadedKeys: the new file has one key per
        // row, numbered from 0 without a gap.
        EXPECT_EQ(Describe(again, nAgain), Describe(list, list.GetRowCount()));
    }
    // Without this an empty data folder would pass, as the loop would have nothing to compare.
    EXPECT_GE(nSamples, 10) << "sample files missing in " << kDataDir;
}

TEST(ListFileSampleTest, FilesOfTheOtherPlatformAreWrittenBackByteForByte) {
    for (const char* szName : {"windows_cp932.dat", "damaged_bytes.dat"}) {
        std::string bytes = ReadFileBytes(kDataDir / szName);
        CProfile profile;
        profile.Parse(bytes);
        CMemoryListModel list;
        int nLoadedKeys = 0;
        LoadListFile(profile, list, &nLoadedKeys);
        // Every row is formatted and written under the key of its own number. For the bytes to
        // stay equal, a loaded value has to format to the same bytes again, and the profile has to
        // give back the rest of the file untouched.
        for (int i = 0; i < list.GetRowCount(); ++i) {
            profile.WriteString(kListSection, ListKey(i), FormatListValue(list.GetRow(i)));
        }
        EXPECT_EQ(profile.Serialize(), bytes) << szName;
    }
}

class ListFileTest : public testing::CTempDirTest {
  protected:
    // Takes the bytes as they are, so a test decides on line ends and cp932 text itself.
    void WriteList(const std::string& bytes) { WriteFileBytes(m_dir / kListFileName, bytes); }
    std::string ReadList() { return ReadFileBytes(m_dir / kListFileName); }
    // For tests in which loading has to succeed. The check is EXPECT_TRUE because gtest's ASSERT
    // macros return without a value and cannot stand in a function that returns a list.
    CMemoryListModel Load(int* pnLoadedKeys) {
        CMemoryListModel list;
        EXPECT_TRUE(LoadListFile(m_dir.string(), list, pnLoadedKeys).bOk);
        return list;
    }
};

TEST_F(ListFileTest, SaveRemovesOnlyTheKeysLoadedAndNoLongerUsed) {
    const struct {
        int nLoaded;  // keys Timer0.. in the file, then Timer<n+1> after a gap
        // Rows in the list when it is saved: fewer than nLoaded in the first case, more in the
        // second.
        int nRows;
        const char* szExpected;
    } cases[] = {
        {5, 3,
         "[Pelkam List]\r\nTimer0=r0,,,,,,\r\nTimer1=r1,,,,,,\r\nTimer2=r2,,,,,,\r\n"
         "Timer6=beyond,\r\n"},
        {3, 5,
         "[Pelkam List]\r\nTimer0=r0,,,,,,\r\nTimer1=r1,,,,,,\r\nTimer2=r2,,,,,,\r\n"
         "Timer4=r4,,,,,,\r\nTimer3=r3,,,,,,\r\n"},
    };
    // With {5, 3} the file has Timer0 to Timer4 and Timer6. Five keys load, two rows go, and the
    // save drops Timer3 and Timer4 but keeps Timer6, which was not loaded. With {3, 5} it has
    // Timer0 to Timer2 and Timer4: the list grows to five rows, so Timer4 is overwritten where it
    // stands and the new Timer3 goes to the end.
    for (const auto& c : cases) {
        std::string file = "[Pelkam List]\r\n";
        for (int i = 0; i < c.nLoaded; ++i)
            file += ListKey(i) + "=old" + std::to_string(i) + ",\r\n";
        file += ListKey(c.nLoaded + 1) + "=beyond,\r\n";
        WriteList(file);
        int nLoadedKeys = 0;
        CMemoryListModel list = Load(&nLoadedKeys);
        // The count stops at the first missing number, so the "beyond" key is not part of it.
        ASSERT_EQ(nLoadedKeys, c.nLoaded);
        while (list.GetRowCount() > c.nRows) list.RemoveRow(list.GetRowCount() - 1);
        while (list.GetRowCount() < c.nRows) list.InsertRow(list.GetRowCount());
        for (int i = 0; i < c.nRows; ++i) list.SetCell(i, 0, "r" + std::to_string(i));
        ASSERT_TRUE(SaveListFile(m_dir.string(), list, nLoadedKeys).bOk);
        EXPECT_EQ(ReadList(), c.szExpected) << c.nLoaded << " keys, " << c.nRows << " rows";
    }
}

TEST_F(ListFileTest, KeyAfterAGapIsKeptUntilTheListReachesIt) {
    WriteList("[Pelkam List]\r\nTimer0=a,\r\nTimer1=b,\r\nTimer3=d,\r\n");
    int nLoadedKeys = 0;
    CMemoryListModel list = Load(&nLoadedKeys);
    EXPECT_EQ(nLoadedKeys, 2);
    // No cell has changed, yet the file is written: "a," is shorter than the seven cells a save
    // writes, so it becomes "a,,,,,,". Timer3 lies past the two loaded keys and keeps its short
    // form.
    ASSERT_TRUE(SaveListFile(m_dir.string(), list, nLoadedKeys).bOk);
    EXPECT_EQ(ReadList(), "[Pelkam List]\r\nTimer0=a,,,,,,\r\nTimer1=b,,,,,,\r\nTimer3=d,\r\n");
    // Two rows are needed to reach Timer3, as row i is saved under number i. Row 2 stays empty and
    // is still saved, as "Timer2=,,,,,,", because leaving it out would end the next load there.
    list.InsertRow(2);
    list.InsertRow(3);
    list.SetCell(3, 0, "new");
    ASSERT_TRUE(SaveListFile(m_dir.string(), list, nLoadedKeys).bOk);
    EXPECT_EQ(ReadList(),
              "[Pelkam List]\r\nTimer0=a,,,,,,\r\nTimer1=b,,,,,,\r\nTimer3=new,,,,,,\r\n"
              "Timer2=,,,,,,\r\n");
}

TEST_F(ListFileTest, RowsComeBackAsTheFileRulesAllow) {
    CMemoryListModel list = Rows({
        {"月[毎]", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", ""},
        {"-", "ignored", "", "", "", "", "ignored"},
        {"火", "1:00", "2:00", "3", "３倍", "ﾋﾞｸﾀｰ2[B]", "ニュース, 天気"},
        {"水", "1:00", "2:00", "3", "標準", "ﾋﾞｸﾀｰ2[B]", "blanks at the end   "},
    });
    int nLoadedKeys = 0;
    ASSERT_TRUE(SaveListFile(m_dir.string(), list, nLoadedKeys).bOk);
    // The expected bytes are cp932. The literal is broken before "1[A]" since a hex escape takes
    // in every hex digit that follows, and \xb0 would swallow the "1". A separator row is saved as
    // a bare "-".
    EXPECT_NE(ReadList().find("Timer0=\x8c\x8e[\x96\x88],21:00,22:54,12,\x95W\x8f\x80,"
                              "\xcb\xde\xb8\xc0\xb0"
                              "1[A],\r\nTimer1=-\r\n"),
              std::string::npos);
    CMemoryListModel back = Load(&nLoadedKeys);
    EXPECT_EQ(nLoadedKeys, 4);
    EXPECT_EQ(back.GetRow(0), list.GetRow(0));
    // The other cells of a separator are not saved, so both "ignored" texts are gone after
    // loading.
    EXPECT_EQ(back.GetRow(1), (ListCells{"-", "", "", "", "", "", ""}));
    // Commas in a comment are not escaped, so the text is cut at the first one.
    EXPECT_EQ(back.GetCell(2, 6), "ニュース");  // the rest was an eighth cell
    EXPECT_EQ(back.GetCell(3, 6), "blanks at the end");
}

TEST_F(ListFileTest, CharactersCp932CannotHoldAreSavedAsQuestionMarksAndReported) {
    CMemoryListModel list = Rows({{"月", "1:00", "2:00", "3", "標準", "ﾋﾞｸﾀｰ1[A]", "ok"},
                                  {"月", "1:00", "2:00", "3", "標準", "ﾋﾞｸﾀｰ1[A]", "€ 5"}});
    FileResult r = SaveListFile(m_dir.string(), list, 0);
    EXPECT_TRUE(r.bOk);
    // A save can succeed and still carry a message, so bOk alone does not tell that every
    // character was kept. Rows count from 0 here: row 1 is the second one, saved as Timer1.
    EXPECT_NE(r.szError.find("row 1"), std::string::npos) << r.szError;
    EXPECT_NE(ReadList().find("Timer1=\x8c\x8e,1:00,2:00,3,\x95W\x8f\x80,\xcb\xde\xb8\xc0\xb0"
                              "1[A],? 5\r\n"),
              std::string::npos);
}

TEST_F(ListFileTest, UnchangedListIsNotWrittenBack) {
    std::string foreign(1 << 20, 'x');  // a file that merely has the name
    foreign[0] = '\0';
    foreign[4096] = '\n';
    // The first text differs in form from what a save would write: LF line ends, a key in small
    // letters and blanks around "=". Saving the same rows must not tidy any of it.
    const std::string cases[] = {
        "; LF ends\n[Pelkam List]\ntimer0 = a,b,,,,,\nTimer1=-\n",
        "[Pelkam List]\r\nTimer0=\x8c\x8e,21:00,22:54,12,\x95W\x8f\x80,,\r\n",
        foreign,
    };
    for (const std::string& bytes : cases) {
        WriteList(bytes);
        // The inode tells what the bytes cannot: a file replaced by a renamed copy with the same
        // content gets another inode. The word struct is needed because stat is also a function.
        struct stat before {};
        ASSERT_EQ(::stat((m_dir / kListFileName).c_str(), &before), 0);
        int nLoadedKeys = 0;
        CMemoryListModel list = Load(&nLoadedKeys);
        ASSERT_TRUE(SaveListFile(m_dir.string(), list, nLoadedKeys).bOk);
        struct stat after {};
        ASSERT_EQ(::stat((m_dir / kListFileName).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << bytes.substr(0, 40);
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print the whole megabyte of the third
        // case on failure.
        EXPECT_TRUE(ReadList() == bytes) << bytes.substr(0, 40);
    }
}

TEST_F(ListFileTest, InterruptedSaveLeavesTheOldFile) {
    const std::string old = "[Pelkam List]\nTimer0=a,b\nTimer1=c,d\n";
    WriteList(old);
    CProfile profile;
    // The profile is loaded here, not through the folder's overload, because the rename step below
    // is set on this object and the save has to use the same one.
    ASSERT_TRUE(profile.Load(m_dir.string(), kListFileName).bOk);
    CMemoryListModel list;
    int nLoadedKeys = 0;
    LoadListFile(profile, list, &nLoadedKeys);
    // Something has to change, as an unchanged list might not get as far as the rename.
    list.RemoveRow(0);
    // Fails the way rename() does, with -1 and the reason in errno, which the message must then
    // carry as text.
    profile.SetRenameStep([](const std::string&, const std::string&) {
        errno = ENOSPC;
        return -1;
    });
    FileResult r = SaveListFile(profile, list, nLoadedKeys);
    EXPECT_FALSE(r.bOk);
    EXPECT_NE(r.szError.find(kListFileName), std::string::npos) << r.szError;
    EXPECT_NE(r.szError.find("No space left on device"), std::string::npos) << r.szError;
    EXPECT_EQ(ReadList(), old);
    // One entry is left in the folder, the list file: the failed save removes its temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(ListFileTest, UnreadableFileIsReportedAndNotReplacedByTheNextSave) {
    // Reading a folder fails with "Is a directory" for every user, root included, whom missing
    // read permission would not stop. The name is in small letters, unlike kListFileName, and is
    // still found.
    fs::create_directory(m_dir / "pelkam.dat");
    CMemoryListModel list;
    int nLoadedKeys = 0;
    FileResult r = LoadListFile(m_dir.string(), list, &nLoadedKeys);
    EXPECT_FALSE(r.bOk);
    EXPECT_NE(r.szError.find("pelkam.dat: cannot read: Is a directory"), std::string::npos)
        << r.szError;
    // The failure travels in the key count, so the caller has to hand this value on to the save
    // unchanged.
    EXPECT_EQ(nLoadedKeys, kListFileUnreadable);

    // Even once the file can be read again, this run's (empty) list does not replace it.
    fs::remove(m_dir / "pelkam.dat");
    WriteFileBytes(m_dir / "pelkam.dat", "[Pelkam List]\nTimer0=a,b\n");
    r = SaveListFile(m_dir.string(), list, nLoadedKeys);
    EXPECT_FALSE(r.bOk);
    EXPECT_NE(r.szError.find("pelkam.dat"), std::string::npos) << r.szError;
    EXPECT_EQ(ReadFileBytes(m_dir / "pelkam.dat"), "[Pelkam List]\nTimer0=a,b\n");
}

// A list kept while the program runs is saved over the file it was loaded from only while no
// other program has changed that file; with nothing of its own to save it leaves the other
// program's file alone.
TEST_F(ListFileTest, KeptListIsNotSavedOverAnotherProgramsChange) {
    // Already in the form a save writes, so with the rows left alone there is nothing to write.
    const std::string kLoaded = "[Pelkam List]\r\nTimer0=a,,,,,,\r\nTimer1=b,,,,,,\r\n";
    const std::string kOther = "[Pelkam List]\r\nTimer0=other,,,,,,\r\n";
    const struct {
        const char* szWhat;
        bool bOtherWrites;
        bool bChangeRows;
        FileStep step;
        // Two cases point into kOther, which therefore has to outlive the table.
        const char* szLeft;
    } cases[] = {
        {"nobody else wrote", false, true, FileStep::kNone, "[Pelkam List]\r\nTimer0=a,,,,,,\r\n"},
        {"another program wrote, the rows changed", true, true, FileStep::kChanged, kOther.c_str()},
        {"another program wrote, the rows as loaded", true, false, FileStep::kNone, kOther.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        WriteList(kLoaded);
        CMemoryListModel list;
        int nLoadedKeys = 0;
        FileSeen seen;
        ASSERT_TRUE(LoadListFile(m_dir.string(), list, &nLoadedKeys, &seen).bOk);
        EXPECT_EQ(seen.szBytes, kLoaded);
        // The other program's write has to fall between the load that fills seen and the save that
        // compares with it.
        if (c.bOtherWrites) WriteList(kOther);
        if (c.bChangeRows) list.RemoveRow(1);
        // The save gets a pointer to seen and brings it up to date after writing, so the earlier
        // state is copied first.
        const FileSeen before = seen;
        const FileResult r = SaveListFile(m_dir.string(), list, nLoadedKeys, &seen);
        // The third case succeeds although the file is no longer the one loaded: with no change to
        // save, there is no conflict to report.
        EXPECT_EQ(r.bOk, c.step == FileStep::kNone) << r.szError;
        EXPECT_EQ(r.step, c.step);
        EXPECT_EQ(ReadList(), c.szLeft);
        CProfile now;
        // Read afresh, so seen is compared with what is on disk now.
        ASSERT_TRUE(now.Load(m_dir.string(), kListFileName).bOk);
        // After a save the file is the one seen; otherwise what was seen stays.
        EXPECT_EQ(now.IsAsSeen(seen), !c.bOtherWrites);
        if (c.bOtherWrites) {
            EXPECT_EQ(seen, before);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    }
}

TEST_F(ListFileTest, SaveIntoAMissingFolderIsReported) {
    CMemoryListModel list = Rows({{"-", "", "", "", "", "", ""}});
    int nLoadedKeys = 0;
    CMemoryListModel empty;
    // A missing folder or file is no error when loading, so the trouble first shows when saving.
    ASSERT_TRUE(LoadListFile((m_dir / "gone").string(), empty, &nLoadedKeys).bOk);
    FileResult r = SaveListFile((m_dir / "gone").string(), list, nLoadedKeys);
    EXPECT_FALSE(r.bOk);
    EXPECT_NE(r.szError.find("gone/Pelkam.Dat"), std::string::npos) << r.szError;
    EXPECT_NE(r.szError.find("No such file or directory"), std::string::npos) << r.szError;
}

}  // namespace
}  // namespace pelkam
