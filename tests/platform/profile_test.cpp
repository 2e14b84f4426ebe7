/*
 * Checks how a profile of sections and keys is parsed, edited and written back, first on text in
 * memory and then on files in a temporary folder. The file tests follow one path: Load finds the
 * file and remembers what it saw, writes change the lines in memory, and Save puts a temporary
 * file in place by a rename. Save acts only when something changed and the file on disk is still
 * as it was seen, so Load has to come first. Two hooks, one before the replacing and one in place
 * of the rename, let a test step into the middle of a save. Many tests end by counting the
 * folder's entries, which shows up a forgotten temporary file.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scoped_locale.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public testing::CTempDirTest {
  protected:
    // Counts the folder's direct entries, hidden ones included but not those in subfolders. A
    // temporary file's name starts with a dot, so it is counted too.
    int CountEntries() {
        int n = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(m_dir)) ++n;
        return n;
    }
    // The inode and modification time: a save that replaces a file changes both.
    std::pair<ino_t, timespec> Identity(const std::string& szName) {
        // stat follows links, so for a linked name this describes the file at the end of the link.
        // If it fails, the test is marked failed and zeros are returned.
        struct stat st {};
        EXPECT_EQ(::stat((m_dir / szName).c_str(), &st), 0) << szName;
        return {st.st_ino, st.st_mtim};
    }
};

TEST(ProfileTest, ReadsByThePrivateProfileRules) {
    CProfile p;
    p.Parse(
        "; comment=not a key\r\n"
        "[Pelkam List]\r\n"
        "Timer0 = 月[毎],21:00 \t\r\n"
        "timer1=first\n"
        "TIMER1=second\n"
        "Size Z = zz\n"  // Z and A: the ends of the letters that are folded
        "  Empty =\n"
        "no equals sign\n"
        "[ \x83\x5d ]\n"  // a header whose name ends in a double-byte character with ']'
        "k=v\n"
        "[Pelkam List]\n"
        "Timer2=in a second section of the same name\n"
        "[ZONE]\n"
        "azimuth=270\n"
        "Timer1=zone's own\n");
    // The expected values fix these rules: names match without regard to ASCII case, the first of
    // several equal keys wins, and a second section of the same name is not read, so Timer2 there
    // gives "". The header "[ \x83\x5d ]" must end at its last ']', since \x5d is that same byte;
    // ending at the first would cut the name to "\x83".
    const struct {
        const char* szSection;
        const char* szKey;
        const char* szValue;
    } cases[] = {
        {"pelkam list", "timer0", "月[毎],21:00"},
        // The line after the key found last is another section's key of the name asked for.
        {"zone", "Timer1", "zone's own"},
        {"PELKAM LIST", "Timer1", "first"},
        {"Pelkam List", "TIMER1", "first"},  // asked again next to the second "TIMER1" line
        {"Pelkam List", "size z", "zz"},
        {"zone", "AZIMUTH", "270"},
        {"Pelkam List", "Empty", ""},
        {"Pelkam List", "Missing", ""},
        {"Pelkam List", "no equals sign", ""},
        {"Missing", "Timer0", ""},
        {"\x83\x5d", "K", "v"},
        {"Pelkam List", "Timer2", ""},
        {"", "; comment", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.GetString(c.szSection, c.szKey), c.szValue) << c.szSection << "/" << c.szKey;
    }
    // GetString gives "" both for "Empty", which is in the file, and for "Missing", which is not,
    // so a caller who must know whether a key is there has to ask HasKey.
    EXPECT_TRUE(p.HasKey("pelkam list", "TIMER0"));
    EXPECT_FALSE(p.HasKey("Pelkam List", "Missing"));
}

TEST(ProfileTest, ByteOrderMarkDoesNotHideTheFirstSection) {
    CProfile p;
    // The three bytes stand before the '[', so unless they are skipped the first line is no header
    // and CommPort belongs to no section. They must still come out again when the text is written.
    p.Parse("\xEF\xBB\xBF[Pelkam]\r\nCommPort=3\r\n");
    EXPECT_EQ(p.GetInt("Pelkam", "CommPort", 1), 3);
    EXPECT_EQ(p.Serialize(), "\xEF\xBB\xBF[Pelkam]\r\nCommPort=3\r\n");
}

TEST(ProfileTest, ReadsIntegersAsTheLeadingNumber) {
    CProfile p;
    // The default is for a missing key or an empty value only: "abc" has no leading digits and
    // gives 0, not the default 1. Blanks and a sign may come before the digits, and e, too large
    // for an int, stops at 2147483647.
    p.Parse("[S]\na=42\nb= -7x\nc=abc\nd=\ne=99999999999\nf=+3\n");
    EXPECT_EQ(p.GetInt("S", "a", 1), 42);
    EXPECT_EQ(p.GetInt("S", "b", 1), -7);
    EXPECT_EQ(p.GetInt("S", "c", 1), 0);
    EXPECT_EQ(p.GetInt("S", "d", 5), 5);
    EXPECT_EQ(p.GetInt("S", "missing", 5), 5);
    EXPECT_EQ(p.GetInt("S", "e", 1), 2147483647);
    EXPECT_EQ(p.GetInt("S", "f", 1), 3);
}

TEST(ProfileTest, WritesKeepEverythingElseAndEndLinesWithCrLf) {
    CProfile p;
    p.Parse(
        "; kept\n"
        "[Other]\n"
        "x = 1 ; odd but kept\n"
        "\n"
        "[Pelkam]\r\n"
        "CommPort = 1\r\n"
        "Old=gone\r\n"
        "\r\n"
        "[Tail]\n"
        "z=9");
    // Section and key are matched without regard to case, but the line keeps the name "CommPort"
    // from the file. The blanks around its equals sign go, since the line is built anew.
    p.WriteString("pelkam", "COMMPORT", "3");   // replaced in place, with the file's spelling
    p.WriteString("Pelkam", "CommSpeed", "2");  // added after the last key, before the blank
    p.RemoveKey("PELKAM", "old");
    // Writing an empty value means removing the key, so this leaves no "Missing=" line behind.
    p.WriteString("Pelkam", "Missing", "");  // removing a missing key changes nothing
    // A line feed inside a value would start a new line in the file, which could pass for a key or
    // a header. It is written as a blank, so "a\r\nb" becomes "a\r b" on one line.
    p.WriteString("New Section", "Key", "a\r\nb");
    // Untouched lines keep their text, inner blanks and comments included, but each now ends with
    // CR LF, even "z=9", which had no line end. The new section goes last, with a blank line
    // before it.
    EXPECT_EQ(p.Serialize(),
              "; kept\r\n"
              "[Other]\r\n"
              "x = 1 ; odd but kept\r\n"
              "\r\n"
              "[Pelkam]\r\n"
              "CommPort=3\r\n"
              "CommSpeed=2\r\n"
              "\r\n"
              "[Tail]\r\n"
              "z=9\r\n"
              "\r\n"
              "[New Section]\r\n"
              "Key=a\r b\r\n");
    EXPECT_EQ(p.GetString("PELKAM", "commspeed"), "2");
    p.WriteString("Pelkam", "Old", "back");  // a removed key comes back at its old place
    // The removed line's position is remembered, so Old returns between CommPort and CommSpeed and
    // not after the last key.
    EXPECT_NE(p.Serialize().find("CommPort=3\r\nOld=back\r\nCommSpeed=2\r\n"), std::string::npos);
}

TEST(ProfileTest, LongWrittenValuesReadBackWhole) {
    // Written lines are kept in blocks of 64 KiB; values around that size end a block early,
    // exactly at its end or just past it, with the blank line and the header of a new section
    // after them.
    for (std::size_t n = 65520; n <= 65540; ++n) {
        const std::string value(n, 'v');
        CProfile p;
        p.WriteString("S", "k", value);
        p.WriteString("T", "k2", "w");
        // The value is read only after the second section was added, so text stored earlier must
        // still be intact when later lines need a new block.
        EXPECT_EQ(p.GetString("S", "k"), value) << n;
        EXPECT_EQ(p.GetString("T", "k2"), "w") << n;
        EXPECT_EQ(p.Serialize(), "[S]\r\nk=" + value + "\r\n\r\n[T]\r\nk2=w\r\n") << n;
    }
}

TEST_F(ProfileFileTest, FindsTheFileWithoutRegardToCase) {
    WriteFile("PELKAM.INI", "[Pelkam]\nCommPort=4\n");
    CProfile p;
    ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.ini").bOk);
    EXPECT_EQ(p.GetInt("Pelkam", "CommPort", 1), 4);
    // A different value is needed here, since Save would write nothing for the same one.
    p.WriteInt("Pelkam", "CommPort", 2);
    ASSERT_TRUE(p.Save().bOk);
    // The save goes to the name found on disk, not the one asked for. A save under "Pelkam.ini"
    // would leave two files differing only in case, which the count below would show.
    EXPECT_EQ(ReadFile("PELKAM.INI"), "[Pelkam]\r\nCommPort=2\r\n");
    EXPECT_EQ(CountEntries(), 1);
}

// The window program runs in the user's locale, whose case rules need not be ASCII's: in
// Turkish, "I" is not the capital of "i".
TEST_F(ProfileFileTest, FindsTheFileWithoutRegardToCaseInATurkishLocale) {
    WriteFile("PELKAM.INI", "[Pelkam]\nCommPort=4\n");
    // The locale must be active before Load, because the search for the name happens there. "INI"
    // holds the letter whose case differs in Turkish.
    testing::CScopedLocale turkish("tr_TR.UTF-8");
    // A missing locale fails the test instead of passing it, because in another locale the test
    // would prove nothing.
    ASSERT_TRUE(turkish.IsActive()) << "localedef could not build tr_TR.UTF-8 (package locales)";
    CProfile p;
    ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.ini").bOk);
    EXPECT_EQ(p.GetInt("Pelkam", "CommPort", 1), 4);
    EXPECT_EQ(p.GetPath(), m_dir.string() + "/PELKAM.INI");
}

TEST_F(ProfileFileTest, MissingFileIsEmptyAndIsCreatedUnderItsOwnName) {
    CProfile p;
    // A file that is not there is no error, just an empty profile, as on a first start. With no
    // existing spelling to follow, the save uses the name given here.
    ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.Dat").bOk);
    EXPECT_EQ(p.GetString("Pelkam List", "Timer0"), "");
    p.WriteString("Pelkam List", "Timer0", "-");
    ASSERT_TRUE(p.Save().bOk);
    EXPECT_EQ(ReadFile("Pelkam.Dat"), "[Pelkam List]\r\nTimer0=-\r\n");
}

TEST_F(ProfileFileTest, LinkedFileIsSavedWhereTheLinkPoints) {
    fs::create_directory(m_dir / "real");
    WriteFile("real/settings.ini", "[Pelkam]\nCommPort=1\n");
    fs::create_symlink("real/settings.ini", m_dir / "Pelkam.ini");
    CProfile p;
    ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.ini").bOk);
    // The rename has to aim at the link's target. Renaming onto the link would replace it with a
    // plain file and leave the real settings old.
    p.WriteInt("Pelkam", "CommPort", 3);
    ASSERT_TRUE(p.Save().bOk);
    EXPECT_TRUE(fs::is_symlink(m_dir / "Pelkam.ini"));
    EXPECT_EQ(ReadFile("real/settings.ini"), "[Pelkam]\r\nCommPort=3\r\n");
}

// A link that points to no file yet stays a link: the save creates the file where it points,
// or, when that cannot be, fails and names both.
TEST_F(ProfileFileTest, LinkToAMissingFileStaysALink) {
    // In the chain, "../real/sub/last.ini" counts from the folder real, where the second link
    // lies, and so leads to real/sub/last.ini. Counted from the top folder it would lead outside
    // the temporary folder.
    const struct {
        const char* szWhat;
        std::vector<std::pair<const char*, const char*>> links;  // name, where it points
        const char* szWritten;  // relative to the folder; nullptr: the save fails
    } cases[] = {
        {"a link beside its file", {{"Pelkam.ini", "settings.ini"}}, "settings.ini"},
        {"a link into a folder", {{"Pelkam.ini", "real/settings.ini"}}, "real/settings.ini"},
        {"a chain, each relative to its own folder",
         {{"Pelkam.ini", "real/next.ini"}, {"real/next.ini", "../real/sub/last.ini"}},
         "real/sub/last.ini"},
        {"a link into a folder that is not there", {{"Pelkam.ini", "gone/settings.ini"}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        testing::CTempDir dir;
        const fs::path d = dir.Dir();
        // Only real and real/sub are made. The folder "gone" stays missing, which is what makes
        // the last case fail.
        fs::create_directories(d / "real" / "sub");
        for (const auto& [szName, szTo] : c.links) fs::create_symlink(szTo, d / szName);
        CProfile p;
        // Loading through a link without a target succeeds like loading a missing file, so the
        // trouble with "gone" comes up only at the save.
        ASSERT_TRUE(p.Load(d.string(), "Pelkam.ini").bOk);
        p.WriteInt("Pelkam", "CommPort", 3);
        const FileResult r = p.Save();
        EXPECT_TRUE(fs::is_symlink(d / "Pelkam.ini"));
        // Each case lists Pelkam.ini first, so links[0] is the link that must still point where it
        // did.
        EXPECT_EQ(fs::read_symlink(d / "Pelkam.ini"), c.links[0].second);
        if (c.szWritten != nullptr) {
            ASSERT_TRUE(r.bOk) << r.szError;
            EXPECT_EQ(testing::ReadFileBytes(d / c.szWritten), "[Pelkam]\r\nCommPort=3\r\n");
        } else {
            EXPECT_FALSE(r.bOk);
            // The step tells a link that cannot be followed from other failures, and the message
            // gives both the link and its target, since the user knows the first but has to mend
            // the second.
            EXPECT_EQ(r.step, FileStep::kFollowLink);
            EXPECT_NE(r.szError.find((d / "Pelkam.ini").string() +
                                     ": cannot save where the link points (" + d.string() + "/" +
                                     c.links[0].second + "): "),
                      std::string::npos)
                << r.szError;
            // A failed save must not create the folder the link asks for.
            EXPECT_FALSE(fs::exists(d / "gone"));
        }
    }
}

TEST_F(ProfileFileTest, SaveThatChangesNoValueAndRemovesNoKeyWritesNothing) {
    // The LF ends and the blanks around "=" would not survive a rewrite, so even a save that
    // writes the same values would show in the bytes.
    const std::string kFile = "; LF ends, odd blanks\n[Pelkam]\nCommPort = 3\nOld=x\n";
    const struct {
        const char* szWhat;
        std::function<void(CProfile&)> write;
        bool bWritten;
    } cases[] = {
        {"nothing written", [](CProfile&) {}, false},
        {"the same value", [](CProfile& p) { p.WriteInt("Pelkam", "CommPort", 3); }, false},
        {"the same value, names in another case, blanks around it",
         [](CProfile& p) { p.WriteString("PELKAM", "commport", " 3\t"); }, false},
        {"a missing key removed", [](CProfile& p) { p.RemoveKey("Pelkam", "Missing"); }, false},
        {"a key removed and written back as it was",
         [](CProfile& p) {
             p.RemoveKey("Pelkam", "Old");
             p.WriteString("Pelkam", "Old", "x");
         },
         false},
        {"another value", [](CProfile& p) { p.WriteInt("Pelkam", "CommPort", 4); }, true},
        {"a key removed", [](CProfile& p) { p.RemoveKey("Pelkam", "old"); }, true},
        {"a key added", [](CProfile& p) { p.WriteInt("Pelkam", "CommSpeed", 2); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        WriteFile("Pelkam.ini", kFile);
        // Taken after the file is set up and before Load, so that anything Load or Save does to
        // the file shows as a difference.
        const auto before = Identity("Pelkam.ini");
        CProfile p;
        ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.ini").bOk);
        c.write(p);
        // The answer depends on the outcome, not on the calls made: removing Old and writing "x"
        // back leaves nothing to save, and " 3\t" equals 3 once its blanks are trimmed.
        EXPECT_EQ(p.IsChanged(), c.bWritten);
        ASSERT_TRUE(p.Save().bOk);
        const auto after = Identity("Pelkam.ini");
        if (c.bWritten) {
            // The new file exists beside the old one until the rename, so the two cannot share an
            // inode number, and a different number proves a replacement.
            EXPECT_NE(after.first, before.first);
            EXPECT_EQ(ReadFile("Pelkam.ini"), p.Serialize());
        } else {
            EXPECT_EQ(after.first, before.first);
            EXPECT_EQ(after.second.tv_nsec, before.second.tv_nsec);
            EXPECT_EQ(ReadFile("Pelkam.ini"), kFile);
        }
        EXPECT_EQ(CountEntries(), 1);
    }
}

TEST_F(ProfileFileTest, UnchangedSaveLeavesALinkedFileAndCreatesNoMissingOne) {
    fs::create_directory(m_dir / "real");
    WriteFile("real/settings.ini", "[Pelkam]\nCommPort=1\n");
    fs::create_symlink("real/settings.ini", m_dir / "Pelkam.ini");
    const auto before = Identity("real/settings.ini");
    CProfile p;
    ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.ini").bOk);
    // The value is the one already in the file, so neither the link nor its target has a reason to
    // be touched.
    p.WriteInt("Pelkam", "CommPort", 1);
    ASSERT_TRUE(p.Save().bOk);
    EXPECT_EQ(Identity("real/settings.ini").first, before.first);
    EXPECT_EQ(ReadFile("real/settings.ini"), "[Pelkam]\nCommPort=1\n");

    CProfile missing;
    ASSERT_TRUE(missing.Load(m_dir.string(), "Pelkam.Dat").bOk);
    // Removing a key from a file that does not exist is no change either, and so must not leave an
    // empty file behind.
    missing.RemoveKey("Pelkam List", "Timer0");
    ASSERT_TRUE(missing.Save().bOk);
    EXPECT_FALSE(fs::exists(m_dir / "Pelkam.Dat"));
}

// What a save killed between creating its temporary file and the rename leaves behind is
// removed by the next save of that file, changed or not; nothing else is touched, least of all
// a person's own copies beside the file.
TEST_F(ProfileFileTest, NextSaveRemovesOnlyTheTemporaryFilesOfAKilledSave) {
    // The round without a change matters because Save then has nothing to write, and the clean-up
    // must run all the same.
    for (bool bChange : {false, true}) {
        SCOPED_TRACE(bChange ? "a save that writes" : "a save that writes nothing");
        testing::CTempDir dir;
        const fs::path d = dir.Dir();
        auto write = [&](const std::string& szName) { testing::WriteFileBytes(d / szName, "x"); };
        write("Pelkam.ini");
        write("settings.ini");
        // The fixed part is a dot, the file's own name and the program's mark. Six letters or
        // digits follow, as in "a1B2c3", and only that whole shape counts as left over.
        const std::string kTemp = ".Pelkam.ini.pelkam-save-";
        const std::string kLeftOver[] = {kTemp + "a1B2c3", kTemp + "ZZZZZZ"};
        for (const std::string& szName : kLeftOver) write(szName);
        // A person's copies, names of other files or not of the shape, a link, a folder, a FIFO,
        // a file another save still holds, a file of another user.
        const std::string kKept[] = {"Pelkam.ini.backup",
                                     "Pelkam.ini.201226",
                                     "Pelkam.ini.before",
                                     "Pelkam.ini.a1B2c3",
                                     kTemp + "a1B2c",
                                     kTemp + "a1B2c3d",
                                     kTemp + "a1B-c3",
                                     kTemp + "a1B2c3.",
                                     kTemp.substr(1) + "a1B2c3",
                                     ".pelkam.ini.pelkam-save-a1B2c3",
                                     ".Pelkam.Dat.pelkam-save-a1B2c3",
                                     "X" + kTemp + "a1B2c3",
                                     ".Pelkam.ini.pelkam-savX-a1B2c3"};
        for (const std::string& szName : kKept) write(szName);
        fs::create_symlink("settings.ini", d / (kTemp + "Link01"));
        fs::create_directory(d / (kTemp + "Dir001"));
        // A plain open of a FIFO for reading waits for a writer, so a clean-up that opened it that
        // way would hang here.
        ASSERT_EQ(::mkfifo((d / (kTemp + "Fifo01")).c_str(), 0600), 0);
        write(kTemp + "Held01");
        int nHeld = ::open((d / (kTemp + "Held01")).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(nHeld, 0);
        // A flock lock belongs to the open file, not to the process, so this one stands in the way
        // of the save even though both run in the same process. It is held until Save has
        // returned.
        ASSERT_EQ(::flock(nHeld, LOCK_EX), 0);
        std::vector<std::string> kept(std::begin(kKept), std::end(kKept));
        kept.insert(kept.end(), {"Pelkam.ini", "settings.ini", kTemp + "Link01", kTemp + "Dir001",
                                 kTemp + "Fifo01", kTemp + "Held01"});
        // Only root may give a file away, so other users run the test without this entry.
        if (geteuid() == 0) {
            write(kTemp + "Other1");
            ASSERT_EQ(::chown((d / (kTemp + "Other1")).c_str(), 65534, 65534), 0);
            kept.push_back(kTemp + "Other1");
        }

        CProfile p;
        ASSERT_TRUE(p.Load(d.string(), "Pelkam.ini").bOk);
        if (bChange) p.WriteInt("Pelkam", "CommPort", 2);
        ASSERT_TRUE(p.Save().bOk);
        ::close(nHeld);

        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename());
        // A folder is listed in no fixed order, so both lists are sorted before they are compared.
        // The comparison then catches a leftover that stayed as well as a file wrongly removed.
        std::sort(names.begin(), names.end());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(names, kept);
        // The link Link01 points to this file, so it also shows that nothing was done through the
        // link.
        EXPECT_EQ(testing::ReadFileBytes(d / "settings.ini"), "x");
    }
}

// The temporary file a save writes has the shape the clean-up looks for, beside the file.
TEST_F(ProfileFileTest, SaveWritesItsTemporaryUnderTheProgramsOwnName) {
    WriteFile("Pelkam.Dat", "[Pelkam List]\nTimer0=-\n");
    CProfile p;
    ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.Dat").bOk);
    p.WriteString("Pelkam List", "Timer0", "a,");
    std::string szTemp;
    // The hook stands in for the rename: it notes the temporary file's path and then does the real
    // rename, so the save still completes.
    p.SetRenameStep([&](const std::string& szFrom, const std::string& szTo) {
        szTemp = szFrom;
        return ::rename(szFrom.c_str(), szTo.c_str());
    });
    ASSERT_TRUE(p.Save().bOk);
    const fs::path temp(szTemp);
    // A rename works only within one file system, so the temporary file has to lie in the same
    // folder as the file it replaces.
    EXPECT_EQ(temp.parent_path(), m_dir);
    const std::string szName = temp.filename().string();
    // The six characters at the end differ from save to save, so only their number is checked, and
    // the fixed part before them by its text.
    ASSERT_EQ(szName.size(), std::string(".Pelkam.Dat.pelkam-save-").size() + 6) << szName;
    EXPECT_EQ(szName.substr(0, szName.size() - 6), ".Pelkam.Dat.pelkam-save-");
    EXPECT_EQ(CountEntries(), 1);
}

// Another program's change to the file after this profile read it, whether made before the save
// or while it writes, is not replaced: the save fails, and the file is as that program left it.
TEST_F(ProfileFileTest, FileChangedSinceItWasReadIsNotReplaced) {
    const std::string kOld = "[Pelkam]\r\nCommPort=1\r\n";
    const fs::path file = m_dir / "Pelkam.ini";
    // The new text is as long as the old, "CommPort=4" for "CommPort=1", and the modification time
    // is set back afterwards. Size and time therefore show nothing; the contents do.
    auto rewriteKeepingItsTime = [&] {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        testing::WriteFileBytes(file, "[Pelkam]\r\nCommPort=4\r\n");
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    // Writes another file and renames it over the profile's, as a program that saves by replacing
    // would. It also serves the case where no file was there at load.
    auto replace = [&] {
        testing::WriteFileBytes(m_dir / "other", "[Other]\r\n");
        ASSERT_EQ(::rename((m_dir / "other").c_str(), file.c_str()), 0);
    };
    const struct {
        const char* szWhat;
        bool bExistsAtLoad;
        std::function<void()> change;
        const char* szLeft;  // what the file holds after the save; nullptr: not there
    } cases[] = {
        {"rewritten in place, its size and time as they were", true, rewriteKeepingItsTime,
         "[Pelkam]\r\nCommPort=4\r\n"},
        {"replaced by another program's save", true, replace, "[Other]\r\n"},
        {"grown", true, [&] { std::ofstream(file, std::ios::app) << "x=1\r\n"; },
         "[Pelkam]\r\nCommPort=1\r\nx=1\r\n"},
        {"removed", true, [&] { fs::remove(file); }, nullptr},
        {"made where there was none", false, replace, "[Other]\r\n"},
    };
    // Each change is tried twice, between Load and Save and then inside Save, so one check at the
    // start of a save would not be enough to pass.
    for (bool bWhileSaving : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.szWhat) + (bWhileSaving ? ", while the save writes" : ""));
            // A case can leave the file behind or have removed it, so each one starts from a clean
            // folder. Removing a file that is not there is no error.
            fs::remove(file);
            if (c.bExistsAtLoad) WriteFile("Pelkam.ini", kOld);
            CProfile p;
            ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.ini").bOk);
            p.WriteInt("Pelkam", "CommPort", 2);
            if (bWhileSaving) {
                // The change waits in the hook and runs just before the replacing, when the new
                // contents are already being saved.
                p.SetBeforeReplace(c.change);
            } else {
                c.change();
            }
            const FileResult r = p.Save();
            EXPECT_FALSE(r.bOk);
            EXPECT_EQ(r.step, FileStep::kChanged);
            EXPECT_EQ(r.szError, file.string() +
                                     ": not saved, since another program changed it after it "
                                     "was read");
            if (c.szLeft != nullptr) {
                EXPECT_EQ(ReadFile("Pelkam.ini"), c.szLeft);
            } else {
                EXPECT_FALSE(fs::exists(file));
            }
            // In the round where the save had begun to write, its temporary file must be gone too.
            // After "removed" the folder is therefore empty.
            EXPECT_EQ(CountEntries(), c.szLeft != nullptr ? 1 : 0);
        }
    }
}

// The profile's own save is no change: it saves again, and a change after that is caught.
TEST_F(ProfileFileTest, SavedFileIsTheProfilesOwnUntilAnotherProgramChangesIt) {
    WriteFile("Pelkam.ini", "[Pelkam]\r\nCommPort=1\r\n");
    CProfile p;
    ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.ini").bOk);
    p.WriteInt("Pelkam", "CommPort", 2);
    ASSERT_TRUE(p.Save().bOk);
    // After a save the profile takes its own output as the state last seen. If it kept the old
    // bytes, its next save would refuse its own work as another program's change.
    EXPECT_EQ(p.GetSeen().szBytes, "[Pelkam]\r\nCommPort=2\r\n");
    CProfile again;
    ASSERT_TRUE(again.Load(m_dir.string(), "Pelkam.ini").bOk);
    // A second profile that reads the file afresh agrees with the first one's record, so that
    // record matches what is on disk.
    EXPECT_TRUE(again.IsAsSeen(p.GetSeen()));
    // This second save is made without a new Load in between.
    p.WriteInt("Pelkam", "CommPort", 3);
    ASSERT_TRUE(p.Save().bOk);
    EXPECT_EQ(ReadFile("Pelkam.ini"), "[Pelkam]\r\nCommPort=3\r\n");
    // From here on the file differs from the record by one added line, and the refused save must
    // leave that line in place.
    std::ofstream(m_dir / "Pelkam.ini", std::ios::app) << "x=1\r\n";
    p.WriteInt("Pelkam", "CommPort", 4);
    EXPECT_EQ(p.Save().step, FileStep::kChanged);
    EXPECT_EQ(ReadFile("Pelkam.ini"), "[Pelkam]\r\nCommPort=3\r\nx=1\r\n");
}

TEST_F(ProfileFileTest, FailedRenameLeavesTheOldFileAndNoTemporary) {
    WriteFile("Pelkam.ini", "[Pelkam]\nCommPort=1\n");
    CProfile p;
    ASSERT_TRUE(p.Load(m_dir.string(), "Pelkam.ini").bOk);
    p.WriteInt("Pelkam", "CommPort", 2);
    std::string szWritten;
    // The hook fails as rename does, with -1 and errno set, so the message must carry the text for
    // EIO. The temporary file is read here because it is gone once Save returns.
    p.SetRenameStep([&](const std::string& szFrom, const std::string&) {
        szWritten = testing::ReadFileBytes(szFrom);
        errno = EIO;
        return -1;
    });
    FileResult r = p.Save();
    EXPECT_FALSE(r.bOk);
    EXPECT_NE(r.szError.find("Pelkam.ini"), std::string::npos) << r.szError;
    EXPECT_NE(r.szError.find("Input/output error"), std::string::npos) << r.szError;
    EXPECT_EQ(szWritten, "[Pelkam]\r\nCommPort=2\r\n");  // the whole new file was ready
    // The old LF line ends are still there, so the file was left alone and not written back.
    EXPECT_EQ(ReadFile("Pelkam.ini"), "[Pelkam]\nCommPort=1\n");
    EXPECT_EQ(CountEntries(), 1);
}

TEST_F(ProfileFileTest, UnreadableFileIsReportedAndNeverOverwritten) {
    // A folder cannot be read as a file by any user, root included, so this case needs no
    // permissions.
    fs::create_directory(m_dir / "Pelkam.Dat");  // a directory where the file should be
    CProfile p;
    FileResult r = p.Load(m_dir.string(), "Pelkam.Dat");
    EXPECT_FALSE(r.bOk);
    EXPECT_NE(r.szError.find("Pelkam.Dat"), std::string::npos) << r.szError;
    EXPECT_NE(r.szError.find("Is a directory"), std::string::npos) << r.szError;
    // The failed Load must block the save, even with a change waiting: the profile holds none of
    // the file's old keys, and writing it would lose them.
    p.WriteString("Pelkam List", "Timer0", "-");
    EXPECT_FALSE(p.Save().bOk);
    EXPECT_TRUE(fs::is_directory(m_dir / "Pelkam.Dat"));
    EXPECT_EQ(CountEntries(), 1);
}

TEST_F(ProfileFileTest, FileWithoutReadPermissionIsReported) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    WriteFile("Pelkam.Dat", "[Pelkam List]\nTimer0=-\n");
    // The file can be written but not read, so the save is not stopped by permissions. It has to
    // fail because of the failed Load.
    fs::permissions(m_dir / "Pelkam.Dat", fs::perms::owner_write);
    CProfile p;
    FileResult r = p.Load(m_dir.string(), "Pelkam.Dat");
    EXPECT_FALSE(r.bOk);
    EXPECT_NE(r.szError.find("Permission denied"), std::string::npos) << r.szError;
    EXPECT_FALSE(p.Save().bOk);
    // Read permission is given back only so that the test itself can check the contents.
    fs::permissions(m_dir / "Pelkam.Dat", fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(ReadFile("Pelkam.Dat"), "[Pelkam List]\nTimer0=-\n");
}

TEST_F(ProfileFileTest, SaveIntoAnUnwritableDirectoryIsReported) {
    // Root ignores a read-only directory, but not a directory that cannot exist.
    WriteFile("plain", "x");
    struct Case {
        fs::path dir;
        const char* szReason;
    };
    // Both folders fail for any user: one path is a plain file, the other does not exist.
    std::vector<Case> cases = {{m_dir / "plain", "Not a directory"},
                               {m_dir / "missing", "No such file or directory"}};
    if (geteuid() != 0) {
        fs::create_directory(m_dir / "ro");
        // Reading and entering stay allowed, so the file can be looked for, but no temporary file
        // can be created in the folder.
        fs::permissions(m_dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({m_dir / "ro", "Permission denied"});
    }
    for (const Case& c : cases) {
        CProfile p;
        (void)p.Load(c.dir.string(), "Pelkam.ini");
        // Without a change Save would have nothing to write and so would not meet the folder's
        // fault.
        p.WriteInt("Pelkam", "CommPort", 1);
        FileResult r = p.Save();
        EXPECT_FALSE(r.bOk) << c.dir;
        // The message has to give the full path of the file meant to be saved, also where the
        // folder itself is what is wrong.
        EXPECT_NE(r.szError.find(c.dir.string() + "/Pelkam.ini"), std::string::npos) << r.szError;
        EXPECT_NE(r.szError.find(c.szReason), std::string::npos) << r.szError;
    }
}

}  // namespace
}  // namespace pelkam
