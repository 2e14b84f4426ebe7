// The link procedures on the simulated line: bytes, RTS pulses, pauses and speeds as sent.
#include "device/device_link.h"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/device/line_fixture.h"
#include "tests/support/example_entries.h"
#include "timer/timer_code.h"

namespace pelkam {
namespace {

using testing::LineTest;

// Runs CDeviceLink against a simulated line and clock, and compares the logged calls, each
// prefixed with its milliseconds since m_start. Pauses only move the simulated clock, so times and
// totals can be checked exactly. Tests that send several times clear the log and reset m_start
// before each case, so that every case counts from 0.
class DeviceLinkTest : public LineTest {
  protected:
    // Each byte equals its position modulo 256, so a chunk of one byte shows in the log where it
    // was cut.
    std::vector<std::uint8_t> Code(int nLength) {
        std::vector<std::uint8_t> code(nLength);
        std::iota(code.begin(), code.end(), 0);
        return code;
    }
    CDeviceLink m_link{m_sio};
};

TEST_F(DeviceLinkTest, Speed2SendsCodeIn64ByteChunksAfterTheCommands) {
    std::uint8_t code[kTimerCodeLength];
    EncodeTimerCode(code, testing::kWedCh4);
    m_link.TransmitTimerCode(code, kTimerCodeLength);

    // Two command bytes are followed by 50 ms each, and the new line speed by another 50 before
    // the data. The code's 290 bytes then go as four chunks of 64 and one of 34, 75 ms apart.
    const std::vector<std::string> expected = {
        "0 SetRts",      "0 ClrRts",      "0 Write 72",         //
        "50 SetRts",     "50 ClrRts",     "50 Write 51",        //
        "100 Purge 12",  "100 Purge 12",  "100 SetLine 38400",  // 12: both queues
        "150 Write x64", "225 Write x64", "300 Write x64",     "375 Write x64", "450 Write x34",
    };
    EXPECT_EQ(DeviceEvents(), expected);
    // Three pauses of 50 and five of 75; the last chunk has its pause too, though no event follows
    // to show it.
    EXPECT_EQ(m_clock.SleptMs(), 525);
    std::vector<std::uint8_t> written = m_line.Written();
    ASSERT_EQ(written.size(), 2u + kTimerCodeLength);
    EXPECT_TRUE(std::equal(code, code + kTimerCodeLength, written.begin() + 2));
}

TEST_F(DeviceLinkTest, SpeedOutsideTableSendsOnlyQAndTheCodeAt9600) {
    // One value above the table and one below it. The speed command drops out, but its 50 ms wait
    // remains, so the first event is at 50 and not at 0.
    for (int nSpeed : {3, -1}) {
        m_line.ClearLog();
        m_start = m_clock.Monotonic();
        m_link.m_nCommSpeed = nSpeed;
        const std::vector<std::uint8_t> code = Code(kTimerCodeLength);
        m_link.TransmitTimerCode(code.data(), kTimerCodeLength);
        const std::vector<std::string> expected = {
            "50 SetRts",     "50 ClrRts",     "50 Write 51",       //
            "100 Purge 12",  "100 Purge 12",  "100 SetLine 9600",  //
            "150 Write x64", "225 Write x64", "300 Write x64",    "375 Write x64", "450 Write x34",
        };
        EXPECT_EQ(DeviceEvents(), expected) << "CommSpeed " << nSpeed;
    }
}

TEST_F(DeviceLinkTest, SpeedCommandAndLineSpeedFollowTheTable) {
    const struct {
        int nSpeed;
        std::string szCommand;
        std::string szLine;
    } cases[] = {{0, "0 Write 52", "100 SetLine 19200"}, {1, "0 Write 62", "100 SetLine 28800"}};
    for (const auto& c : cases) {
        m_line.ClearLog();
        m_start = m_clock.Monotonic();
        m_link.m_nCommSpeed = c.nSpeed;
        const std::vector<std::uint8_t> code = Code(10);
        m_link.TransmitTimerCode(code.data(), 10);
        const std::vector<std::string> events = DeviceEvents();
        // Nine events come before the data: three for each of the two commands, two purges and
        // SetLine. Index 2 is thus the speed command's byte and index 8 the line speed.
        ASSERT_GE(events.size(), 9u);
        EXPECT_EQ(events[2], c.szCommand);
        EXPECT_EQ(events[8], c.szLine);
    }
}

TEST_F(DeviceLinkTest, ChunksAreAtMost64BytesWithAPauseAfterEach) {
    const struct {
        int nLength;
        std::vector<std::string> chunks;
    } cases[] = {
        {64, {"150 Write x64"}},
        {65, {"150 Write x64", "225 Write 40"}},  // the 65th byte is 0x40
        {128, {"150 Write x64", "225 Write x64"}},
    };
    for (const auto& c : cases) {
        m_line.ClearLog();
        const Clock::MonoTime start = m_clock.Monotonic();
        m_start = start;
        // SleptMs keeps adding up across the cases, so each one is measured as a difference.
        const long long nSlept = m_clock.SleptMs();
        const std::vector<std::uint8_t> code = Code(c.nLength);
        m_link.TransmitTimerCode(code.data(), c.nLength);
        std::vector<std::string> events = DeviceEvents();
        ASSERT_GE(events.size(), 9u);
        // Drops the nine events before the data, leaving the chunks alone.
        events.erase(events.begin(), events.begin() + 9);
        EXPECT_EQ(events, c.chunks) << c.nLength << " bytes";
        // 64 bytes give 150 + 75 = 225; 65 and 128 bytes both need two chunks and give 300.
        EXPECT_EQ(m_clock.SleptMs() - nSlept, 150 + 75 * static_cast<long long>(c.chunks.size()));
    }
}

TEST_F(DeviceLinkTest, EndTransferReturnsTo9600ThenSendsAAnd01) {
    m_link.EndTransfer();
    const std::vector<std::string> expected = {
        "0 SetLine 9600", "0 SetRts",  "0 ClrRts",    "0 Write 61",
        "50 SetRts",      "50 ClrRts", "50 Write 01",
    };
    EXPECT_EQ(DeviceEvents(), expected);
    // The only pause lies between the two bytes: none follows the speed change or the last byte.
    EXPECT_EQ(m_clock.SleptMs(), 50);
}

TEST_F(DeviceLinkTest, NegativePausesCountAsNone) {
    // Both waits are negative, with different values, so a sum that let either through would not
    // be 0.
    m_link.m_nCommandWait = -50;
    m_link.m_nDataWait = -1;
    const std::vector<std::uint8_t> code = Code(kTimerCodeLength);
    m_link.TransmitTimerCode(code.data(), kTimerCodeLength);
    m_link.EndTransfer();
    EXPECT_EQ(m_clock.SleptMs(), 0);
    // Without pauses every byte still goes out: two commands, the code and the two bytes of
    // EndTransfer.
    EXPECT_EQ(m_line.Written().size(), 2u + kTimerCodeLength + 2u);
}

}  // namespace
}  // namespace pelkam
