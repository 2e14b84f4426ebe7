// pelkam-code send and probe against pelkam-devsim on a pseudo-terminal, through the real port.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/cp932.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

using namespace std::chrono_literals;
using testing::CChildProcess;
using testing::ChildResult;
using testing::ChildStream;
using testing::CTempDir;
using testing::ProgramDir;
using testing::RunChild;
using testing::WriteFileBytes;

// args, then the flags of one entry: day 3, 21:00 to 21:54, channel 4.
std::vector<std::string> WithEntry(std::vector<std::string> args) {
    // The entry's flags go behind what the caller gave, so args may begin with the command alone
    // or with a program path and the command, as the busy-port test needs for a child it starts
    // itself.
    args.insert(args.end(), {"--day", "3", "--start-hour", "21", "--start-minute", "0",
                             "--end-hour", "21", "--end-minute", "54", "--channel", "4"});
    return args;
}

// Each test gets a fresh folder, which is the working directory of every pelkam-code run made
// through Code, and so the place for Pelkam.ini and list files. StartDevice runs the simulator
// beside the test and keeps the terminal path it prints; Code hands that path on as COM1. A test
// then compares the output of pelkam-code with what the device reports through DeviceLine.
// StartDevice has to come before Code, unless the test sets m_szSlave itself to a path that is
// meant to fail.
class DeviceEndToEndTest : public ::testing::Test {
  protected:
    // The ASSERT macros leave the function with a plain return, so it has to be void; the path
    // goes back through m_szSlave.
    void StartDevice(const std::vector<std::string>& options) {
        std::vector<std::string> argv = {ProgramDir() + "/pelkam-devsim", "--seconds", "120"};
        argv.insert(argv.end(), options.begin(), options.end());
        ASSERT_TRUE(m_device.Start(argv, {.err = ChildStream::kInherit}));
        // The path is the first line of the device's output. Taking it here also leaves the log
        // lines as the next thing for DeviceLine to read.
        ASSERT_TRUE(m_device.ReadLine(&m_szSlave, 10s)) << "pelkam-devsim printed no path";
        // rfind with position 0 can match at the start alone, so 0 means "begins with"; the other
        // prefix checks below use the same form.
        ASSERT_EQ(m_szSlave.rfind("/dev/", 0), 0u) << m_szSlave;
    }
    ChildResult Code(const std::vector<std::string>& args,
                     std::map<std::string, std::string> env = {}) {
        std::vector<std::string> argv = {ProgramDir() + "/pelkam-code"};
        argv.insert(argv.end(), args.begin(), args.end());
        // emplace leaves an existing key as it is, so a PELKAM_COM1 given by the caller wins over
        // the fixture's device.
        env.emplace("PELKAM_COM1", m_szSlave);
        return RunChild(argv, {.env = env, .szDir = m_dir.Path()}, 60s);
    }
    // The next device line that starts with szPrefix.
    std::string DeviceLine(const std::string& szPrefix) {
        std::string sz;
        // Lines that do not match are consumed, so a second call goes on behind the line the first
        // one returned. The 20 s hold for each line, not for the whole search.
        while (m_device.ReadLine(&sz, 20s)) {
            if (sz.rfind(szPrefix, 0) == 0) return sz;
        }
        // Returned as text rather than as a failure of its own: the caller's comparison then fails
        // and shows what was looked for.
        return "(no line starting with '" + szPrefix + "')";
    }

    // Every line the device has still to give, up to its end.
    std::vector<std::string> RemainingDeviceLines() {
        std::vector<std::string> lines;
        // Ends at the first ReadLine that gives nothing, which is also the case after 10 s without
        // a line; so it is called after Stop, when no new output can come.
        for (std::string sz; m_device.ReadLine(&sz, 10s);) lines.push_back(sz);
        return lines;
    }

    // Declared before the device, so it is destroyed after it: members go in reverse order.
    CTempDir m_dir{"pelkam-e2e"};
    CChildProcess m_device;
    // The device path given to pelkam-code as COM1. The tests of ports that cannot be opened put a
    // path of their own here and start no device.
    std::string m_szSlave;
};

TEST_F(DeviceEndToEndTest, SentEntryIsTheOneTheDeviceDecodes) {
    StartDevice({});
    const ChildResult r = Code({"send", "--variant", "0", "--day", "3", "--start-hour", "21",
                                "--start-minute", "0", "--end-hour", "21", "--end-minute", "54",
                                "--channel", "4", "--weeks-ahead", "0", "--ab-code", "0"});
    EXPECT_EQ(r.nExit, 0) << r.szErr;
    // Compared up to "ticks" only, since the number behind it depends on how long the answer took.
    EXPECT_EQ(r.szOut.rfind("{\"sent\":true,\"answered\":true,\"ticks\":", 0), 0u) << r.szOut;
    // The device names either the weekday or the target day and shows "?" for the other: --day 3
    // gives day=3 target=? here, while --target-day 17 in the probe test gives day=? target=17. No
    // Pelkam.ini is in the folder, so 38400 is the speed used without a setting.
    EXPECT_EQ(DeviceLine("fields:"),
              "fields: variant=0 day=3 target=? start=21:00 end=21:54 channel=4 bs=0 triple=0 "
              "ab=0 weekly=0 weeks=0 baud=38400");
    EXPECT_EQ(m_device.Stop(10s), 0);
}

TEST_F(DeviceEndToEndTest, EveryTransferEndsWithAAndThen0x01At9600) {
    StartDevice({"--strict"});
    WriteFileBytes(m_dir.Dir() / "Pelkam.ini", "[Pelkam]\r\nTimerSendWait=0\r\n");
    WriteFileBytes(m_dir.Dir() / "my.dat",
                   Utf8ToCp932("[Pelkam List]\r\n"
                               "Timer0=火,6:30,7:00,3,３倍,ﾋﾞｸﾀｰ1[B],\r\n"
                               "Timer1=木,21:00,21:54,12,標準,ﾋﾞｸﾀｰ1[A],\r\n")
                       .szBytes);
    for (int i = 0; i < 2; ++i) {
        const ChildResult r = Code(WithEntry({"send"}));
        EXPECT_EQ(r.nExit, 0) << r.szErr;
    }
    const ChildResult list = Code({"send", "--list", "my.dat"});
    EXPECT_EQ(list.nExit, 0) << list.szErr;
    // With --strict the device ends with status 3 when a transfer lacked its closing bytes.
    const int nDeviceExit = m_device.Stop(10s);
    // Lines about transfers are collected into one text, which serves both the checks and the
    // message when one of them fails.
    std::string szReport;
    for (const std::string& sz : RemainingDeviceLines()) {
        if (sz.find("transfer") != std::string::npos) szReport += sz + "\n";
    }
    EXPECT_EQ(nDeviceExit, 0) << szReport;
    EXPECT_EQ(szReport.find("transfer not ended"), std::string::npos) << szReport;
    // Two single sends and a list of two rows make 2 + 2 = 4 transfers. The bracket in front keeps
    // a count such as 14 from matching.
    EXPECT_NE(szReport.find("] 4 transfers, 0 not ended with 'a' and 0x01"), std::string::npos)
        << szReport;
}

TEST_F(DeviceEndToEndTest, ProbeShowsTheDeviceTextsAfterASend) {
    StartDevice({"--product", "ペルカム IF", "--rom", "Ver 2.0"});
    // The speed from the settings file: 28800 needs the non-standard speed path of the port.
    WriteFileBytes(m_dir.Dir() / "Pelkam.ini", "[Pelkam]\r\nCommSpeed=1\r\n");
    const ChildResult send =
        Code({"send", "--variant",      "1",  "--day",        "5",        "--start-hour",
              "7",    "--start-minute", "5",  "--end-hour",   "8",        "--end-minute",
              "0",    "--channel",      "11", "--bs",         "--triple", "--weeks-ahead",
              "0",    "--ab-code",      "1",  "--target-day", "17"});
    EXPECT_EQ(send.nExit, 0) << send.szErr;
    const std::string szFields = DeviceLine("fields:");
    EXPECT_NE(szFields.find("variant=1 day=? target=17 start=7:05 end=8:00 channel=11 bs=1 "
                            "triple=1 ab=1 "),
              std::string::npos)
        << szFields;
    EXPECT_NE(szFields.find(" baud=28800"), std::string::npos) << szFields;
    // Probe runs in the same folder and so reads the same Pelkam.ini as the send. The texts
    // expected below are the ones given to StartDevice.
    const ChildResult probe = Code({"probe"});
    EXPECT_EQ(probe.nExit, 0) << probe.szErr;
    EXPECT_EQ(probe.szOut,
              "{\"port\":\"COM1:\",\"connect\":\"OK\",\"product\":\"ペルカム IF\",\"rom\":\"Ver "
              "2.0\"}\n");
}

TEST_F(DeviceEndToEndTest, ListRowsAreSentInTurnAndSkippedRowsReported) {
    StartDevice({});
    WriteFileBytes(m_dir.Dir() / "Pelkam.ini", "[Pelkam]\r\nTimerSendWait=0\r\n");
    // Rows 0 and 3 can be sent. Row 1 is a separator, row 2 has the hour 25, and row 4 names a
    // range of days instead of one.
    const std::string szList =
        "[Pelkam List]\r\n"
        "Timer0=火,6:30,7:00,3,３倍,ﾋﾞｸﾀｰ1[B],morning\r\n"
        "Timer1=-\r\n"
        "Timer2=水,25:00,7:00,3,標準,ﾋﾞｸﾀｰ1[A],\r\n"
        "Timer3=木,21:00,21:54,12,標準,ﾋﾞｸﾀｰ1[A],\r\n"
        "Timer4=月－金,7:00,7:30,4,標準,ﾋﾞｸﾀｰ1[A],\r\n";
    WriteFileBytes(m_dir.Dir() / "my.dat", Utf8ToCp932(szList).szBytes);
    const ChildResult r = Code({"send", "--list", "my.dat", "--rows", "0,1,2,3,4"});
    // Skipped rows do not make the command fail; each is told in its own output line.
    EXPECT_EQ(r.nExit, 0) << r.szErr;
    std::vector<std::string> lines;
    // Cuts the output at each newline: for "a\nb\n" the pieces start at 0 and 2, and the search
    // from 4 finds nothing and ends the loop. Text without a closing newline would not be counted
    // as a line.
    for (std::size_t n = 0, nEol; (nEol = r.szOut.find('\n', n)) != std::string::npos;
         n = nEol + 1) {
        lines.push_back(r.szOut.substr(n, nEol - n));
    }
    ASSERT_EQ(lines.size(), 5u) << r.szOut;
    EXPECT_EQ(lines[0].rfind("{\"row\":0,\"sent\":true,\"answered\":true,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "{\"row\":1,\"sent\":false,\"reason\":\"separator\"}");
    EXPECT_EQ(lines[2], "{\"row\":2,\"sent\":false,\"reason\":\"invalid\"}");
    EXPECT_EQ(lines[3].rfind("{\"row\":3,\"sent\":true,\"answered\":true,", 0), 0u) << lines[3];
    // A day pattern goes only from the editor.
    EXPECT_EQ(lines[4], "{\"row\":4,\"sent\":false,\"reason\":\"pattern\"}");
    // 火 arrives as day 2, ３倍 as triple=1 and [B] as ab=1. The next "fields:" line must already be
    // row 3's (木, day 4); had row 2 been sent, its line would come in between and fail the second
    // check.
    EXPECT_NE(DeviceLine("fields:").find("day=2 target=? start=6:30 end=7:00 channel=3 bs=0 "
                                         "triple=1 ab=1"),
              std::string::npos);
    EXPECT_NE(DeviceLine("fields:").find("day=4 target=? start=21:00 end=21:54 channel=12"),
              std::string::npos);
}

TEST_F(DeviceEndToEndTest, SilentDeviceTimesOutAndProbeShowsErrorBothWithExitStatus3) {
    StartDevice({"--behaviour", "silent"});
    const ChildResult probe = Code({"probe"});
    EXPECT_EQ(probe.nExit, 3) << probe.szErr;
    // Probe still prints its whole object when nothing answers, with the error text as the connect
    // value and the two device texts empty.
    EXPECT_EQ(probe.szOut,
              "{\"port\":\"COM1:\",\"connect\":\"エラー\",\"product\":\"\",\"rom\":\"\"}\n");
    const ChildResult send = Code(WithEntry({"send"}));
    EXPECT_EQ(send.nExit, 3) << send.szErr;
    EXPECT_EQ(send.szOut.rfind("{\"sent\":true,\"answered\":false,\"ticks\":", 0), 0u)
        << send.szOut;
    // A missing answer is told by the output and the exit status, not by a message.
    EXPECT_EQ(send.szErr, "");
}

TEST_F(DeviceEndToEndTest, DeviceThatVanishesIsToldOnceAndEndsTheSend) {
    WriteFileBytes(m_dir.Dir() / "my.dat",
                   Utf8ToCp932("[Pelkam List]\r\n"
                               "Timer0=火,6:30,7:00,3,３倍,ﾋﾞｸﾀｰ1[B],\r\n"
                               "Timer1=木,21:00,21:54,12,標準,ﾋﾞｸﾀｰ1[A],\r\n"
                               "Timer2=金,21:00,21:54,12,標準,ﾋﾞｸﾀｰ1[A],\r\n")
                       .szBytes);
    struct Case {
        std::vector<std::string> args;
        // What the message adds between the port and the reason: the row for a list, nothing for a
        // single entry.
        const char* szWhile;
    };
    const Case kCases[] = {
        {WithEntry({"send"}), ""},
        {{"send", "--list", "my.dat"}, " while sending row 0"},
    };
    for (const Case& c : kCases) {
        // The second argument tells the cases apart: "--day" for the single entry, "--list" for
        // the list.
        SCOPED_TRACE(c.args.at(1));
        // Ends the device of the round before, so that m_device can be started again; in the first
        // round there is none yet.
        m_device.Stop(10s);
        StartDevice({"--behaviour", "vanish"});  // closes its terminal inside the first code
        const auto t0 = std::chrono::steady_clock::now();
        const ChildResult r = Code(c.args);
        // Not 10 s of waiting for an answer per row: the loss ends it at once.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 8s);
        EXPECT_EQ(r.nExit, 1);
        EXPECT_EQ(r.szOut, "");  // the row under way has no line, the rows after it were not sent
        EXPECT_EQ(r.szErr, "pelkam-code send: lost COM1: (" + m_szSlave + ")" + c.szWhile +
                               ": Input/output error\n");
    }
}

TEST_F(DeviceEndToEndTest, PortThatCannotBeOpenedIsNamedWithTheReason) {
    // A name in the fresh folder that nothing has created, so the open fails with ENOENT. No
    // device is started.
    m_szSlave = m_dir.Path() + "/no-such-port";
    for (const char* szCommand : {"probe", "send"}) {
        std::vector<std::string> args = {szCommand};
        // Send needs an entry to get as far as the port, while probe takes none.
        if (std::string(szCommand) == "send") {
            args = WithEntry(args);
            args.insert(args.end(), {"--ab-code", "0"});
        }
        const ChildResult r = Code(args);
        EXPECT_EQ(r.nExit, 1) << szCommand;
        EXPECT_NE(r.szErr.find(m_szSlave), std::string::npos) << r.szErr;
        EXPECT_NE(r.szErr.find("No such file or directory"), std::string::npos) << r.szErr;
        // One newline means one line: this reason gets no second line of advice, unlike a denied
        // or a busy port.
        EXPECT_EQ(std::count(r.szErr.begin(), r.szErr.end(), '\n'), 1) << r.szErr;
    }
}

// A device this user may not open: a file without permissions, or for root, who may open any
// file, a read-only attribute of sysfs, which refuses a write open even to root. Empty when
// neither refuses the open.
std::string DeniedDevicePath(const std::string& szDir) {
    std::vector<std::string> candidates;
    // Permission bits do not stop root, so the file is a candidate for other users alone.
    if (::geteuid() != 0) {
        const std::string szFile = szDir + "/denied-port";
        WriteFileBytes(szFile, "");
        ::chmod(szFile.c_str(), 0);
        candidates.push_back(szFile);
    }
    candidates.push_back("/sys/kernel/notes");
    for (const std::string& szPath : candidates) {
        // Opened for writing as a port would be. O_NOCTTY keeps a terminal from becoming the
        // test's controlling one, and O_NONBLOCK keeps the open from waiting.
        const int fd = ::open(szPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno == EACCES) {
            // Other errors do not count, such as ENOENT where the attribute is absent: the test
            // expects the text "Permission denied", which belongs to EACCES.
            return szPath;
        }
    }
    return {};
}

// The name of the group that owns szPath; empty when stat fails or the group id has no entry. stat
// needs no permission on the file itself, so it works on a file of mode 0. The name is copied at
// once, since getgrgid returns storage that a later call may overwrite.
std::string GroupOf(const std::string& szPath) {
    struct stat st {};
    if (::stat(szPath.c_str(), &st) != 0) return {};
    const struct group* pGroup = ::getgrgid(st.st_gid);
    return pGroup ? pGroup->gr_name : std::string();
}

TEST_F(DeviceEndToEndTest, PortThatThisUserMayNotOpenNamesTheGroupThatMay) {
    m_szSlave = DeniedDevicePath(m_dir.Path());
    if (m_szSlave.empty()) GTEST_SKIP() << "no file here refuses this user a write open";
    const std::string szGroup = GroupOf(m_szSlave);
    // The expected message is built around this name, so without one there is nothing to compare.
    ASSERT_FALSE(szGroup.empty());
    const ChildResult r = Code({"probe"});
    EXPECT_EQ(r.nExit, 1);
    // The first line as for any other reason; the second says what to do about it.
    EXPECT_EQ(r.szErr, "pelkam-code probe: cannot open COM1: (" + m_szSlave +
                           "): Permission denied\n"
                           "pelkam-code probe: this user must belong to group \"" +
                           szGroup + "\", which owns " + m_szSlave + " (sudo usermod -aG " +
                           szGroup + " USERNAME, then log in again)\n");
}

// Another pelkam-code has the port: the one refused names it, from its lock file where the lock
// folder takes one, else from the device's own lock.
TEST_F(DeviceEndToEndTest, BusyPortNamesThePelkamCodeThatHoldsIt) {
    StartDevice({"--behaviour", "silent"});  // a send then waits 10 s for an answer
    const std::string szLocks = m_dir.Path() + "/locks";
    std::filesystem::create_directory(szLocks);
    // The second folder is not created, so that round has no place for a lock file and the holder
    // must be found through the device's own lock.
    for (const std::string& szLockDir : {szLocks, m_dir.Path() + "/no-lock-folder"}) {
        SCOPED_TRACE(szLockDir);
        // Holder and probe get the same map, so both use the same device and look for locks in the
        // same folder.
        const std::map<std::string, std::string> env = {{"PELKAM_COM1", m_szSlave},
                                                        {"PELKAM_LOCK_DIR", szLockDir}};
        CChildProcess holder;
        std::vector<std::string> argv = WithEntry({ProgramDir() + "/pelkam-code", "send"});
        // Started in the background, since RunChild would return only after the send had ended and
        // given the port back.
        ASSERT_TRUE(holder.Start(argv, {.env = env, .szDir = m_dir.Path()}));
        // The device hears a speed command once the holder has the port.
        std::string szLine;
        // The body is empty because the condition does the work: it reads until the awaited line
        // or until none comes for 20 s. The ASSERT behind it tells the two ends apart.
        while (m_device.ReadLine(&szLine, 20s) &&
               szLine.find("waiting for a timer code") == std::string::npos) {
        }
        ASSERT_NE(szLine.find("waiting for a timer code"), std::string::npos) << szLine;
        const ChildResult r = Code({"probe"}, env);
        EXPECT_EQ(r.nExit, 1);
        EXPECT_EQ(r.szErr, "pelkam-code probe: cannot open COM1: (" + m_szSlave +
                               "): Device or resource busy\n"
                               "pelkam-code probe: " +
                               m_szSlave + " is in use by process " + std::to_string(holder.Pid()) +
                               " pelkam-code\n");
        // Frees the port before the next round starts a holder of its own on the same device.
        holder.Stop(10s);
    }
}

TEST_F(DeviceEndToEndTest, PortsBeyondCom4AreMappedAndNeverFallBackToTheSystemsPorts) {
    StartDevice({});
    // The settings file names a device for COM5; COM7's comes from the environment.
    WriteFileBytes(m_dir.Dir() / "Pelkam.ini", "[Ports]\r\nCOM5=" + m_szSlave + "\r\n");
    // The part behind the port name, shared by both probes. The product and ROM texts are what the
    // device gives when started without --product and --rom.
    const std::string szOk =
        "\"connect\":\"OK\",\"product\":\"PK-IF1 Timer Interface\",\"rom\":\"ROM 1.02\"}\n";
    const ChildResult fromFile = Code({"probe", "--port", "5"});
    EXPECT_EQ(fromFile.nExit, 0) << fromFile.szErr;
    EXPECT_EQ(fromFile.szOut, "{\"port\":\"COM5:\"," + szOk);
    // Code still adds PELKAM_COM1 to this map, so COM7 has to be picked by its own variable.
    const ChildResult fromEnv = Code({"probe", "--port", "7"}, {{"PELKAM_COM7", m_szSlave}});
    EXPECT_EQ(fromEnv.nExit, 0) << fromEnv.szErr;
    EXPECT_EQ(fromEnv.szOut, "{\"port\":\"COM7:\"," + szOk);
    // The tests switch the system's serial ports off: an unmapped port has no device.
    const ChildResult unmapped = Code({"probe", "--port", "6"});
    EXPECT_EQ(unmapped.nExit, 1);
    EXPECT_NE(unmapped.szErr.find("cannot open COM6: no device for this port: set PELKAM_COM6"),
              std::string::npos)
        << unmapped.szErr;
}

// The window started from the desktop keeps Pelkam.ini in its own folder; --dir reads it there
// for send and probe, whatever the working directory holds.
TEST_F(DeviceEndToEndTest, DirNamesTheFolderOfThePortSettings) {
    StartDevice({});
    const std::filesystem::path folder = m_dir.Dir() / "config";
    std::filesystem::create_directory(folder);
    WriteFileBytes(folder / "Pelkam.ini",
                   "[Pelkam]\r\nCommPort=5\r\n[Ports]\r\nCOM5=" + m_szSlave + "\r\n");
    // A decoy in the working directory: if --dir were ignored, the port would be COM6, which has
    // no device, and the probe would fail.
    WriteFileBytes(m_dir.Dir() / "Pelkam.ini", "[Pelkam]\r\nCommPort=6\r\n");
    const std::string szOk =
        "{\"port\":\"COM5:\",\"connect\":\"OK\",\"product\":\"PK-IF1 Timer Interface\","
        "\"rom\":\"ROM 1.02\"}\n";
    // The same folder twice, relative to the working directory and as a full path. The send below
    // uses the form with the value as a separate argument.
    for (const std::string& szDirFlag : {std::string("--dir=config"), "--dir=" + folder.string()}) {
        const ChildResult probe = Code({"probe", szDirFlag});
        EXPECT_EQ(probe.nExit, 0) << szDirFlag << ": " << probe.szErr;
        EXPECT_EQ(probe.szOut, szOk) << szDirFlag;
    }
    const ChildResult sent = Code(WithEntry({"send", "--dir", "config"}));
    EXPECT_EQ(sent.nExit, 0) << sent.szErr;
    EXPECT_EQ(sent.szOut.rfind("{\"sent\":true,\"answered\":true,", 0), 0u) << sent.szOut;

    // A folder that is not there, or a file: said in one line, before any port is opened.
    WriteFileBytes(m_dir.Dir() / "plain", "x");
    // In the second case x.dat does not exist either, yet the message names the folder: --dir is
    // checked before the list is read.
    const struct {
        std::vector<std::string> args;
        const char* szErr;
    } kWrong[] = {
        {{"probe", "--dir", "missing"},
         "pelkam-code probe: --dir missing: No such file or directory\n"},
        {{"send", "--dir=plain", "--list", "x.dat"},
         "pelkam-code send: --dir plain: Not a directory\n"},
    };
    for (const auto& w : kWrong) {
        const ChildResult r = Code(w.args);
        EXPECT_EQ(r.nExit, 1) << r.szErr;
        EXPECT_EQ(r.szErr, w.szErr);
        EXPECT_EQ(r.szOut, "");
    }
}

}  // namespace
}  // namespace pelkam
