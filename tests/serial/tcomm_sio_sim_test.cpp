// CTcommSio on the simulated line: opening and closing, the ring and flush rules, the worker.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "serial/serial_device.h"
#include "serial/serial_ports.h"
#include "serial/tcomm_sio.h"
#include "sim/simulated_serial_line.h"
#include "tests/support/ports_away.h"
#include "tests/support/scoped_env.h"

namespace pelkam {
namespace {

// Checks a serial port object from both ends: what it reports itself, and what a simulated line
// logs of the calls and bytes that reach it. The fixture gives the port handles to that one line
// and sets a fake clock, so a test decides when bytes fall due. A test opens the port, sets a
// limit or a fault on the line before the call it is meant for, acts, and uses Settle to let the
// worker thread catch up before it compares. A few tests leave the line out and look at how a port
// number becomes a device path.
std::vector<std::uint8_t> Pattern(int n, int nSeed = 0) {
    std::vector<std::uint8_t> v(static_cast<size_t>(n));
    // Seven shares no factor with 256, so the values repeat only after 256 bytes and a lost or
    // moved byte shows in a comparison. The cast keeps the low eight bits: index 37 with seed 0
    // gives 259, stored as 3.
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i * 7 + nSeed);
    return v;
}

std::vector<SimulatedCall> Calls(const CSimulatedSerialLine& line, const std::string& szName) {
    std::vector<SimulatedCall> calls;
    for (const SimulatedCall& c : line.Log())
        if (c.szName == szName) calls.push_back(c);
    return calls;
}

class SimPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetClock(&m_clock);
        m_pLine = std::make_unique<CSimulatedSerialLine>();
        // Whatever path is asked for, the handle is a new one to the same line, so reopening works
        // and a second port object competes for the one device.
        m_sio.SetDeviceFactory([this](const std::string&) { return m_pLine->NewHandle(); });
    }
    void TearDown() override {
        // Close ends the worker before the fake clock is taken away, since the clock is a member
        // here and must not be used after the test.
        m_sio.Close();
        SetClock(nullptr);
    }
    void OpenPort() {
        ASSERT_EQ(m_sio.Open(1, 9600, 'n', 8, 1, 0x1234), 0);
        m_pLine->ClearLog();
    }
    // The worker has taken everything the line has for it.
    void Settle() {
        // Delivery comes first: it hands over what the clock has reached, and the wait then covers
        // the worker's handling of it.
        m_pLine->DeliverDue();
        ASSERT_TRUE(m_pLine->WaitUntilDrained());
    }
    // Makes every write send nothing until further notice, so appended bytes stay in the ring.
    void FillTxRingWithHeldBytes(const std::vector<std::uint8_t>& data) {
        // PutBlock appends and flushes in one go. With the limit at 0 that flush takes nothing off
        // the ring; it also uses the limit up, so the next write can send everything.
        m_pLine->LimitNextWrite(0);
        m_sio.PutBlock(data.data(), static_cast<int>(data.size()));
    }

    // Members are destroyed in reverse order: the port goes first, while the line and the clock it
    // uses still exist.
    CFakeClock m_clock{1000};
    std::unique_ptr<CSimulatedSerialLine> m_pLine;
    CTcommSio m_sio;
};

TEST_F(SimPortTest, OpenSetsNameLineAndLinesAndRefusesASecondOpen) {
    ASSERT_EQ(m_sio.Open(1, 9600, 'n', 8, 1, 0x1234), 0);
    EXPECT_TRUE(m_sio.IsOpen());
    EXPECT_STREQ(m_sio.GetPortName(), "COM1:");
    EXPECT_EQ(m_sio.GetOwner(), 0x1234u);
    SerialLineSettings s = m_pLine->Settings();
    EXPECT_EQ(FormatLineSettings(s), "9600,n,8,1");
    EXPECT_TRUE(s.bParityCheck);
    EXPECT_FALSE(s.bDiscardNull);
    EXPECT_EQ(m_pLine->Timeouts().nWriteTotalConstant, 1000u);
    EXPECT_EQ(m_pLine->Timeouts().nReadInterval, 0xFFFFFFFFu);
    EXPECT_TRUE(m_pLine->Dtr());
    EXPECT_TRUE(m_pLine->Rts());

    EXPECT_EQ(m_sio.Open(2, 38400, 'n', 8, 1, 0x9999), 2);
    EXPECT_EQ(m_sio.GetPortNo(), 1);
    EXPECT_STREQ(m_sio.GetPortName(), "COM1:");
    EXPECT_EQ(m_sio.GetOwner(), 0x1234u);
    EXPECT_EQ(m_pLine->Settings().nBaud, 9600);

    // Another port object on the same line is refused by the device.
    CTcommSio other;
    other.SetDeviceFactory([this](const std::string&) { return m_pLine->NewHandle(); });
    EXPECT_EQ(other.Open(1, 9600, 'n', 8, 1, 0), 1);
    EXPECT_FALSE(other.IsOpen());

    m_sio.Close();
    EXPECT_FALSE(m_sio.IsOpen());
    EXPECT_STREQ(m_sio.GetPortName(), "");
    EXPECT_EQ(m_sio.GetPortNo(), 1);
    EXPECT_FALSE(m_pLine->IsHostOpen());
    EXPECT_FALSE(m_pLine->Dtr());
    EXPECT_FALSE(m_pLine->Rts());
    EXPECT_EQ(m_sio.Open(1, 9600, 'n', 8, 1, 0x42), 0);  // reopens after Close
    EXPECT_EQ(m_sio.GetOwner(), 0x42u);
}

TEST_F(SimPortTest, CloseDropsLinesAndPurgesThenReleasesTheDeviceAfterTheWorker) {
    OpenPort();
    m_sio.Close();
    std::vector<std::string> names;  // the owner's calls; the worker ends at any point after
    bool bWorkerEndedBeforeClose = false;
    for (const SimulatedCall& c : m_pLine->Log()) {
        // The log is in call order, so the flag is set in time only if the worker's waits ended
        // before the handle was closed. The other way round, the worker could still be waiting on
        // a closed handle.
        if (c.szName == "EndWaits") bWorkerEndedBeforeClose = true;
        if (c.szName != "WaitEvent" && c.szName != "EndWaits") names.push_back(c.szName);
        if (c.szName == "Close") {
            EXPECT_TRUE(bWorkerEndedBeforeClose);
        }
    }
    // A mask of 0 comes first, then both control lines drop, and the purge comes while the handle
    // is still open, so that it can end a held write before Close.
    std::vector<std::string> expected = {"SetEventMask", "ClrDtr", "ClrRts", "Purge", "Close"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Calls(*m_pLine, "SetEventMask").at(0).nValue, 0);
    EXPECT_EQ(Calls(*m_pLine, "Purge").at(0).nValue, 0xF);
}

TEST_F(SimPortTest, FailedOpenKeepsTheAttemptedPortAndLeavesNothingOpen) {
    struct Case {
        int nPort;
        const char* szName;
    };
    // The number is kept in each case, but the name only up to seven characters: COM999: and
    // COM-99: just fit, while COM1000: would need eight and comes out empty.
    const Case kCases[] = {{5, "COM5:"}, {999, "COM999:"}, {-99, "COM-99:"}, {1000, ""}};
    // The two ports that have a device reach the line, which has gone.
    m_sio.SetPortMap({{5, "/dev/sim-5"}, {999, "/dev/sim-999"}});
    m_pLine->Vanish();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.nPort);
        EXPECT_EQ(m_sio.Open(c.nPort, 9600, 'n', 8, 1, 7), 1);
        EXPECT_FALSE(m_sio.IsOpen());
        EXPECT_EQ(m_sio.GetPortNo(), c.nPort);
        EXPECT_STREQ(m_sio.GetPortName(), c.szName);
        EXPECT_FALSE(m_sio.GetLastError().empty());
    }
    m_pLine->Reappear();
    m_pLine->FailNextSetLine();
    EXPECT_EQ(m_sio.Open(1, 9600, 'n', 8, 1, 7), 1);
    EXPECT_FALSE(m_pLine->IsHostOpen());
    EXPECT_EQ(m_sio.Open(1, 9600, 'x', 8, 1, 7), 1);  // not a line format: nothing opened
    // The three are ports 5 and 999 while the line was gone, and port 1 when its settings were
    // refused.
    EXPECT_EQ(Calls(*m_pLine, "Open").size(), 3u);    // the bad format opened nothing
}

TEST_F(SimPortTest, MissingDeviceGivesTheSystemsReason) {
    CTcommSio sio;  // the real device: COM3 points at a path that does not exist
    EXPECT_EQ(sio.Open(3, 9600, 'n', 8, 1, 0), 1);
    // The test needs PELKAM_COM3 set in its environment: the value is compared as a string, so it
    // must not be null.
    EXPECT_EQ(sio.GetDevicePath(), std::getenv("PELKAM_COM3"));
    EXPECT_EQ(sio.GetLastError(), "No such file or directory");
    EXPECT_STREQ(sio.GetPortName(), "COM3:");
}

TEST(SerialPortPathTest, EnvironmentThenSettingsMapThenTheSystemsPorts) {
    const std::map<int, std::string> ports = {
        {2, "/tmp/from-settings-2"}, {7, "/tmp/from-settings-7"}, {12, "/tmp/from-settings-12"}};
    struct Case {
        int nPort;
        const char* szVariable;       // PELKAM_COM<n>; nullptr: not set
        const char* szNoSystemPorts;  // PELKAM_NO_SYSTEM_PORTS; nullptr: not set
        const char* szPath;
    };
    // The first source that has a path wins: the variable, then the map, then the system's names,
    // where COM5 is /dev/ttyS4 because those count from 0. The switch cuts off only the last step,
    // so port 12 still resolves with it set while port 5 gets an empty path.
    const Case kCases[] = {
        {2, "/tmp/from-env-2", nullptr, "/tmp/from-env-2"},
        {7, nullptr, nullptr, "/tmp/from-settings-7"},
        {7, "", nullptr, "/tmp/from-settings-7"},  // an empty variable counts as not set
        {12, "/tmp/from-env-12", "1", "/tmp/from-env-12"},
        {12, nullptr, "1", "/tmp/from-settings-12"},
        {5, nullptr, nullptr, "/dev/ttyS4"},
        {5, nullptr, "1", ""},
        {5, nullptr, "0", "/dev/ttyS4"},
        {5, nullptr, "", "/dev/ttyS4"},
        {0, nullptr, nullptr, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message()
                     << "COM" << c.nPort << " variable "
                     << (c.szVariable ? c.szVariable : "(unset)") << " no-system "
                     << (c.szNoSystemPorts ? c.szNoSystemPorts : "(unset)"));
        const std::string szName = "PELKAM_COM" + std::to_string(c.nPort);
        testing::CScopedEnv variable(szName.c_str(), c.szVariable);
        testing::CScopedEnv noSystem("PELKAM_NO_SYSTEM_PORTS", c.szNoSystemPorts);
        EXPECT_EQ(ResolveSerialPortPath(c.nPort, ports), c.szPath);
    }
}

TEST(SerialPortPathTest, PortWithoutADeviceOpensNothingWhenTheSystemsPortsAreOff) {
    testing::CScopedEnv variable("PELKAM_COM5", nullptr);
    testing::CScopedEnv noSystem("PELKAM_NO_SYSTEM_PORTS", "1");
    std::vector<std::string> asked;
    CTcommSio sio;
    sio.SetDeviceFactory([&asked](const std::string& szPath) -> std::unique_ptr<SerialDevice> {
        asked.push_back(szPath);
        return nullptr;
    });
    EXPECT_EQ(sio.Open(5, 9600, 'n', 8, 1, 0), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_STREQ(sio.GetPortName(), "COM5:");
    EXPECT_EQ(sio.GetDevicePath(), "");
    EXPECT_NE(sio.GetLastError().find("PELKAM_COM5"), std::string::npos) << sio.GetLastError();
}

TEST_F(SimPortTest, BlockLongerThanTheRingKeepsItsFirst5120Bytes) {
    OpenPort();
    // 5120 + 880 makes 6000 bytes. The append keeps the first 5120 and drops the last 880; it does
    // not overwrite older bytes to make room.
    std::vector<std::uint8_t> data = Pattern(CTcommSio::kBufferSize + 880);
    FillTxRingWithHeldBytes(data);
    EXPECT_EQ(m_sio.GetTxCount(), CTcommSio::kBufferSize);
    m_sio.PutBlock(nullptr, 0);  // an empty append still flushes
    Settle();
    std::vector<std::uint8_t> first(data.begin(), data.begin() + CTcommSio::kBufferSize);
    EXPECT_EQ(m_pLine->Written(), first);
    EXPECT_EQ(m_sio.GetTxCount(), 0);
}

TEST_F(SimPortTest, PutCharOnAFullRingDropsTheByteWithoutWriting) {
    OpenPort();
    FillTxRingWithHeldBytes(Pattern(CTcommSio::kBufferSize));
    size_t nWrites = Calls(*m_pLine, "Write").size();
    // PutChar on a full ring returns without a flush, unlike PutBlock, which flushes even when it
    // could add nothing.
    m_sio.PutChar(0xAA);
    EXPECT_EQ(Calls(*m_pLine, "Write").size(), nWrites);
    EXPECT_EQ(m_sio.GetTxCount(), CTcommSio::kBufferSize);
    // The three bytes find the ring still full and are dropped, but the flush that follows sends
    // the 5120 old ones.
    m_sio.PutBlock(Pattern(3).data(), 3);
    EXPECT_EQ(Calls(*m_pLine, "Write").size(), nWrites + 1);
    EXPECT_EQ(m_pLine->Written(), Pattern(CTcommSio::kBufferSize));
}

TEST_F(SimPortTest, PartialWriteIsContinuedOnTransmitEmpty) {
    OpenPort();
    std::vector<std::uint8_t> data = Pattern(300);
    m_pLine->LimitNextWrite(100);
    m_sio.PutBlock(data.data(), 300);
    EXPECT_EQ(m_sio.GetTxCount(), 200);
    Settle();
    std::vector<SimulatedCall> writes = Calls(*m_pLine, "Write");
    // One write is PutBlock's own flush, cut off after 100 bytes; the other is the worker's, which
    // starts at index 100 and so sends no byte twice.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].szNote, "timeout");
    EXPECT_EQ(writes[1].data, std::vector<std::uint8_t>(data.begin() + 100, data.end()));
    EXPECT_EQ(m_pLine->Written(), data);
    EXPECT_EQ(m_sio.GetTxCount(), 0);
}

TEST_F(SimPortTest, WrappedBytesAreWrittenInRingOrder) {
    OpenPort();
    std::vector<std::uint8_t> a = Pattern(CTcommSio::kBufferSize, 1);
    std::vector<std::uint8_t> b = Pattern(80, 99);
    // 5000 of 5120 go: the oldest byte now sits 120 places before the end of the ring.
    m_pLine->LimitNextWrite(5000);
    m_sio.PutBlock(a.data(), static_cast<int>(a.size()));
    m_sio.PutBlock(b.data(), static_cast<int>(b.size()));  // wraps to positions 0 to 79
    Settle();
    // 120 bytes left from a and 80 from b lie at opposite ends of the ring, and have to go out as
    // one write of 200, oldest first.
    std::vector<std::uint8_t> expected(a.end() - 120, a.end());
    expected.insert(expected.end(), b.begin(), b.end());
    std::vector<SimulatedCall> writes = Calls(*m_pLine, "Write");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].data, expected);
    EXPECT_EQ(m_sio.GetTxCount(), 0);
}

TEST_F(SimPortTest, ClearTxBufferDuringAWriteLeavesTheRingEmpty) {
    OpenPort();
    struct ClearingDevice : SimulatedDevice {
        CTcommSio* pSio = nullptr;
        // The line calls this while the port's write is still in progress, so the clear and the
        // append fall between reading the ring and taking the sent bytes off it.
        void OnReceive(const std::uint8_t*, int, int, Clock::MonoTime) override {
            pSio->ClearTxBuffer();
            pSio->PutChar(0x55);  // appended after the clear, while the write is under way
        }
    } device;
    device.pSio = &m_sio;
    m_pLine->SetDevice(&device);
    std::vector<std::uint8_t> data = Pattern(50);
    // After the callback the ring holds one byte. Taking the 50 sent bytes off it as usual would
    // give 1 - 50 = -49, so the flush must see that the ring was cleared meanwhile.
    m_sio.PutBlock(data.data(), 50);
    // The device must go before Settle: it would clear the ring and add another 0x55 on each
    // further write.
    m_pLine->SetDevice(nullptr);
    // The 50 written bytes were not taken off the cleared ring; the new byte is still there.
    EXPECT_EQ(m_sio.GetTxCount(), 1);
    Settle();  // transmit-empty: the worker sends it
    EXPECT_EQ(m_sio.GetTxCount(), 0);
    EXPECT_EQ(m_pLine->Written().back(), 0x55);
    EXPECT_EQ(m_pLine->Written().size(), 51u);
}

TEST_F(SimPortTest, FailedWriteKeepsTheBytesForTheNextFlush) {
    OpenPort();
    m_pLine->FailNextWrite();
    m_sio.PutBlock(Pattern(10).data(), 10);
    EXPECT_EQ(m_sio.GetTxCount(), 10);
    EXPECT_FALSE(Calls(*m_pLine, "ClearErrors").empty());
    m_sio.PutChar(0x01);
    EXPECT_EQ(m_sio.GetTxCount(), 0);
    std::vector<std::uint8_t> expected = Pattern(10);
    expected.push_back(0x01);
    EXPECT_EQ(m_pLine->Written(), expected);
}

TEST_F(SimPortTest, ReceivedBytesArriveInOrderAndAFullRingDropsTheRest) {
    OpenPort();
    std::vector<std::uint8_t> data = Pattern(CTcommSio::kBufferSize - 5);
    // 0xFF has to come back as 255. Passed through a signed char it would read as -1, which is the
    // answer for an empty ring.
    data.back() = 0xFF;
    m_pLine->SendToHost(data.data(), static_cast<int>(data.size()));
    Settle();
    std::vector<std::uint8_t> tail = Pattern(10, 3);
    m_pLine->SendToHost(tail.data(), 10);  // only 5 entries are free
    Settle();
    ASSERT_EQ(m_sio.GetRxCount(), CTcommSio::kBufferSize);
    std::vector<int> got;
    for (int i = 0; i < CTcommSio::kBufferSize; ++i) got.push_back(m_sio.GetRxChar());
    std::vector<int> expected(data.begin(), data.end());
    expected.insert(expected.end(), tail.begin(), tail.begin() + 5);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got[CTcommSio::kBufferSize - 6], 255);
    EXPECT_EQ(m_sio.GetRxCount(), 0);

    // The ring wraps: what comes next reads back in order too.
    m_pLine->SendToHost(tail.data(), 10);
    Settle();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m_sio.GetRxChar(), tail[static_cast<size_t>(i)]);
    // An empty ring gives -1, never an old entry, and stays empty.
    EXPECT_EQ(m_sio.GetRxChar(), -1);
    EXPECT_EQ(m_sio.GetRxCount(), 0);
}

TEST_F(SimPortTest, BytesDueLaterArriveOnlyWhenTheClockGetsThere) {
    OpenPort();
    const std::uint8_t ok[] = {'O', 'K'};
    m_pLine->SendToHost(ok, 2, m_clock.Monotonic() + std::chrono::milliseconds(30));
    Settle();
    EXPECT_EQ(m_sio.GetRxCount(), 0);
    m_clock.SleepMs(30);
    Settle();
    EXPECT_EQ(m_sio.GetRxCount(), 2);
}

TEST_F(SimPortTest, LineErrorsAreClearedAndTheBytesStillRead) {
    OpenPort();
    m_pLine->InjectLineError(kCeFrame | kCeOverrun);
    m_pLine->InjectBreak();
    m_pLine->SendToHost("ab");
    Settle();
    EXPECT_EQ(m_sio.GetRxCount(), 2);
    // Starting at 1 makes sure that the 0 below was written by ClearErrors. That 0 shows that the
    // worker had already cleared the injected errors.
    std::uint32_t nErrors = 1;
    int nQueued = 0;
    ASSERT_TRUE(m_pLine->ClearErrors(&nErrors, &nQueued));
    EXPECT_EQ(nErrors, 0u);
}

struct IndicatorCall {
    int nLine;
    bool bOff;
    bool operator==(const IndicatorCall&) const = default;
};

TEST_F(SimPortTest, CtsAndDsrChangesSetTheFlagsAndOnlyTheirIndicator) {
    std::mutex mutex;
    std::vector<IndicatorCall> calls;
    OpenPort();
    // Without an indicator only the flag changes.
    m_pLine->SetCts(false);
    Settle();
    EXPECT_EQ(m_sio.IsCtsOff(), 1);
    m_sio.SetIndicatorCallback([&](int nLine, bool bOff) {
        // The callback can run on the worker's thread, so the test and the callback touch the list
        // only under the mutex.
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({nLine, bOff});
    });
    m_pLine->SetCts(true);
    Settle();
    m_pLine->SetDsr(false);
    Settle();
    EXPECT_EQ(m_sio.IsCtsOff(), 0);
    EXPECT_EQ(m_sio.IsDsrOff(), 1);
    std::lock_guard<std::mutex> lock(mutex);
    // CTS coming back gives {0, false} and DSR going off {1, true}. The earlier loss of CTS is
    // missing because no callback was set then, and it is not made up for later.
    std::vector<IndicatorCall> expected = {{0, false}, {1, true}};
    EXPECT_EQ(calls, expected);
}

TEST_F(SimPortTest, ReconfigureSetsTheTransferLineAndEmptiesBothRings) {
    OpenPort();
    m_pLine->SendToHost("xyz");
    Settle();
    FillTxRingWithHeldBytes(Pattern(20));
    ASSERT_EQ(m_sio.GetRxCount(), 3);
    ASSERT_EQ(m_sio.GetTxCount(), 20);
    EXPECT_EQ(m_sio.Reconfigure(1, 38400, 'n', 8, 1), 0);
    EXPECT_EQ(m_sio.GetRxCount(), 0);
    EXPECT_EQ(m_sio.GetTxCount(), 0);
    SerialLineSettings s = m_pLine->Settings();
    EXPECT_EQ(FormatLineSettings(s), "38400,n,8,1");
    EXPECT_FALSE(s.bParityCheck);
    EXPECT_FALSE(s.bOutxCtsFlow || s.bOutxDsrFlow || s.bOutX || s.bInX || s.bDsrSensitivity);
    EXPECT_EQ(s.dtrControl, DtrControl::kEnable);
    EXPECT_EQ(s.rtsControl, RtsControl::kToggle);
    EXPECT_EQ(s.nXonLim, 0xFFFF);
    EXPECT_EQ(s.nXoffLim, 0xFFFF);
    EXPECT_TRUE(m_sio.IsOpen());
    EXPECT_EQ(m_sio.Reconfigure(1, 9600, 'q', 8, 1), 1);  // not a line format: port untouched
    EXPECT_TRUE(m_sio.IsOpen());
    EXPECT_EQ(m_pLine->Settings().nBaud, 38400);
}

TEST_F(SimPortTest, FailedReconfigureClosesThePortCompletely) {
    OpenPort();
    m_pLine->FailNextSetLine();
    // A bad format leaves an open port alone, but a refusal by the device closes it: name and
    // handle go as they do after Close.
    EXPECT_EQ(m_sio.Reconfigure(1, 19200, 'n', 8, 1), 1);
    EXPECT_FALSE(m_sio.IsOpen());
    EXPECT_FALSE(m_pLine->IsHostOpen());
    EXPECT_STREQ(m_sio.GetPortName(), "");
    // No fault is waiting for this call; it gives 1 because the port is closed. Only Open brings
    // it back.
    EXPECT_EQ(m_sio.Reconfigure(1, 19200, 'n', 8, 1), 1);
    EXPECT_EQ(m_sio.Open(1, 9600, 'n', 8, 1, 0), 0);
}

TEST_F(SimPortTest, RtsAndPurgeReachTheLineAndFailWhenClosed) {
    // These calls count the other way from Open: 0 means failure and any other value success.
    EXPECT_EQ(m_sio.RtsOn(), 0);
    EXPECT_EQ(m_sio.Purge(), 0);
    OpenPort();
    EXPECT_NE(m_sio.RtsOff(), 0);
    EXPECT_FALSE(m_pLine->Rts());
    EXPECT_NE(m_sio.RtsOn(), 0);
    EXPECT_TRUE(m_pLine->Rts());
    EXPECT_NE(m_sio.Purge(), 0);
    EXPECT_EQ(Calls(*m_pLine, "Purge").at(0).nValue, kPurgeTxClear | kPurgeRxClear);
}

TEST_F(SimPortTest, CloseDuringAWriteHeldByCtsAbortsIt) {
    OpenPort();
    m_pLine->LimitNextWrite(100);
    std::vector<std::uint8_t> data = Pattern(300);
    m_sio.PutBlock(data.data(), 300);
    m_pLine->SetCts(false);  // the device holds the rest back
    m_pLine->DeliverDue();   // transmit-empty: the worker writes the 200 and is held
    // The worker is a real thread, so this waits in real time, up to 5000 turns of 1 ms, until the
    // write is held.
    for (int i = 0; i < 5000 && !m_pLine->IsWriteHeld(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(m_pLine->IsWriteHeld());
    // Close waits for the worker, and the worker is stuck in its write, so Close has to abort the
    // write first.
    m_sio.Close();
    EXPECT_FALSE(m_pLine->IsHostOpen());
    std::vector<SimulatedCall> writes = Calls(*m_pLine, "Write");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].szNote, "aborted");  // ended by the purge, not by its time-out
}

TEST_F(SimPortTest, WorkerEventFailureWarnsAndLeavesSendingWorking) {
    std::mutex mutex;
    std::string szWarning;
    m_sio.SetWarningCallback([&](const char* szText, const char* szCaption) {
        std::lock_guard<std::mutex> lock(mutex);
        szWarning = std::string(szCaption) + ": " + szText;
    });
    m_pLine->FailNextBeginWaits();
    ASSERT_EQ(m_sio.Open(1, 9600, 'n', 8, 1, 0), 0);
    for (int i = 0; i < 5000; ++i) {
        {
            // The inner block lets the mutex go before the sleep, so that the callback can store
            // its text meanwhile.
            std::lock_guard<std::mutex> lock(mutex);
            if (!szWarning.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(szWarning, "Communication: Failed to create event for thread!");
    }
    // PutChar writes from the calling thread, so the byte is on the line without a Settle and
    // without a worker.
    m_sio.PutChar(0x40);
    EXPECT_EQ(m_pLine->Written(), std::vector<std::uint8_t>{0x40});
    m_sio.Close();
    EXPECT_FALSE(m_sio.IsOpen());
}

TEST_F(SimPortTest, PortThatFailsUnderUseIsLostUntilTheNextOpen) {
    struct Case {
        const char* szWhat;
        std::function<void()> fault;
        bool bLost;
        const char* szError;
    };
    // A port is lost when its device goes or refuses new settings. One failed write leaves it
    // usable, and a Close by its owner is no loss.
    const Case kCases[] = {
        {"device vanished", [this] { m_pLine->Vanish(); }, true, "Input/output error"},
        {"speed change refused",
         [this] {
             m_pLine->FailNextSetLine();
             m_sio.Reconfigure(1, 38400, 'n', 8, 1);
         },
         true, "Invalid argument"},
        {"one write failed",
         [this] {
             m_pLine->FailNextWrite();
             m_sio.PutChar(0x40);
         },
         false, ""},
        {"closed by its owner", [this] { m_sio.Close(); }, false, ""},
    };
    EXPECT_FALSE(m_sio.IsLost());  // never opened
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szWhat);
        OpenPort();
        EXPECT_FALSE(m_sio.IsLost());
        c.fault();
        EXPECT_EQ(m_sio.IsLost(), c.bLost);
        if (c.bLost) {
            EXPECT_EQ(m_sio.GetLastError(), c.szError);
        }
        m_sio.Close();
        EXPECT_EQ(m_sio.IsLost(), c.bLost);  // a later Close does not hide it
        m_pLine->Reappear();
    }
    OpenPort();
    EXPECT_FALSE(m_sio.IsLost());
}

TEST_F(SimPortTest, VanishedDeviceLetsTheWorkerRestAndCloseReturn) {
    OpenPort();
    m_pLine->Vanish();
    // A real pause, because the worker runs on a real thread and needs real time to show whether
    // it spins.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A worker that retried at once would have made thousands of waits by now.
    EXPECT_LE(Calls(*m_pLine, "WaitEvent").size(), 3u);
    m_sio.PutBlock(Pattern(5).data(), 5);  // fails quietly, bytes stay
    EXPECT_EQ(m_sio.GetTxCount(), 5);
    m_sio.Close();
    EXPECT_FALSE(m_sio.IsOpen());
}

TEST_F(SimPortTest, DestructorClosesAnOpenPort) {
    {
        CTcommSio sio;
        sio.SetDeviceFactory([this](const std::string&) { return m_pLine->NewHandle(); });
        ASSERT_EQ(sio.Open(2, 9600, 'n', 8, 1, 0), 0);
    }
    EXPECT_FALSE(m_pLine->IsHostOpen());
}

}  // namespace
}  // namespace pelkam

namespace pelkam {
namespace {

// A device model that records what reaches it and answers 0x40 with "OK" 30 ms later.
struct RecordingDevice : SimulatedDevice {
    CSimulatedSerialLine* pLine = nullptr;
    // The zero of the stamps, in milliseconds: an event 50 ms after t0 reads @50.
    Clock::MonoTime t0{};
    std::vector<std::string> events;
    std::string Stamp(Clock::MonoTime t) {
        return "@" + std::to_string(
                         std::chrono::duration_cast<std::chrono::milliseconds>(t - t0).count());
    }
    void OnReceive(const std::uint8_t* pData, int nLength, int nBaud, Clock::MonoTime t) override {
        events.push_back("rx " + std::to_string(nLength) + " at " + std::to_string(nBaud) +
                         Stamp(t));
        // Only a write of exactly this one byte is answered; a 0x40 inside a longer block is not.
        if (nLength == 1 && pData[0] == 0x40) {
            pLine->SendToHost(reinterpret_cast<const std::uint8_t*>("OK"), 2,
                              t + std::chrono::milliseconds(30));
        }
    }
    void OnRts(bool bOn, Clock::MonoTime t) override {
        events.push_back(std::string(bOn ? "rts on" : "rts off") + Stamp(t));
    }
    void OnLineSettings(const SerialLineSettings& s, Clock::MonoTime t) override {
        events.push_back("line " + FormatLineSettings(s) + Stamp(t));
    }
};

TEST_F(SimPortTest, DeviceModelSeesPulsesBytesAndSpeedsAtTestClockTimes) {
    OpenPort();
    RecordingDevice device;
    device.pLine = m_pLine.get();
    device.t0 = m_clock.Monotonic();
    m_pLine->SetDevice(&device);
    m_sio.RtsOn();
    m_sio.RtsOff();
    m_sio.PutChar('Q');
    m_clock.SleepMs(50);
    m_sio.Reconfigure(1, 38400, 'n', 8, 1);
    std::vector<std::uint8_t> chunk = Pattern(64);
    m_sio.PutBlock(chunk.data(), 64);  // RTS raised by the toggle mode is not reported
    // The device is a local and the line outlives it, so it has to be detached before the test
    // ends.
    m_pLine->SetDevice(nullptr);
    // Sending takes no time on the fake clock: the byte at 9600 has stamp 0, and the new settings
    // and the block share stamp 50.
    std::vector<std::string> expected = {"rts on@0", "rts off@0", "rx 1 at 9600@0",
                                         "line 38400,n,8,1@50", "rx 64 at 38400@50"};
    EXPECT_EQ(device.events, expected);
}

TEST_F(SimPortTest, AnswerDueDuringAPauseArrivesBeforeTheNextCall) {
    OpenPort();
    RecordingDevice device;
    device.pLine = m_pLine.get();
    m_pLine->SetDevice(&device);
    m_sio.PutChar(0x40);
    // Counted from the PutChar, the answer is due at 30 ms; the purge comes at 20 and RtsOn at 50.
    m_clock.SleepMs(20);
    m_sio.Purge();  // the answer is not due yet: it stays with the device
    m_clock.SleepMs(30);
    m_sio.RtsOn();  // due now: in the receive ring before this call goes on
    // No Settle before this check: the call itself must have brought the two bytes in.
    EXPECT_EQ(m_sio.GetRxCount(), 2);

    m_sio.PutChar(0x40);
    m_clock.SleepMs(50);
    m_sio.Reconfigure(1, 19200, 'n', 8, 1);  // arrived during the pause, so emptied with the rings
    m_pLine->SetDevice(nullptr);
    Settle();
    EXPECT_EQ(m_sio.GetRxCount(), 0);
}

}  // namespace
}  // namespace pelkam
