// CPosixSerialDevice on a pseudo-terminal: event waits, timed and aborted writes, hang-up.
#include "serial/posix_serial_device.h"
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pelkam {
namespace {

// Runs CPosixSerialDevice on the slave end of a pseudo-terminal while the test plays the far end
// through the master. SetUp opens the device, sets the line and begins waits before each test;
// TearDown ends the waits before it closes the device. Tests write to the master to cause receive
// events, leave it unread so that writes are held, or close it to hang up. A test that closes the
// master sets m_nMaster to -1, which keeps TearDown from closing the descriptor twice.
class PosixDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_nMaster = testing::OpenPtyMaster(&m_szSlave);
        ASSERT_GE(m_nMaster, 0);
        // A writable array, because mkdtemp replaces the X characters in place; the final name is
        // copied only after that.
        char szDir[] = "/tmp/pelkam-dev-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        m_szLockDir = szDir;
        m_pDevice = std::make_unique<CPosixSerialDevice>(m_szLockDir);
        ASSERT_TRUE(m_pDevice->Open(m_szSlave));
        SerialLineSettings settings;
        settings.nBaud = 38400;
        ASSERT_TRUE(m_pDevice->SetLine(settings));
        ASSERT_TRUE(m_pDevice->BeginWaits());
    }
    void TearDown() override {
        m_pDevice->EndWaits();
        m_pDevice->Close();
        if (m_nMaster >= 0) close(m_nMaster);
        // rmdir removes only an empty folder, so it comes after Close.
        rmdir(m_szLockDir.c_str());
    }
    void SetWriteTimeout(std::uint32_t nMs) {
        SerialTimeouts timeouts;
        timeouts.nWriteTotalConstant = nMs;
        ASSERT_TRUE(m_pDevice->SetTimeouts(timeouts));
    }
    // Reads the master side until it stays silent for 200 ms.
    size_t DrainMaster() {
        size_t nTotal = 0;
        std::uint8_t buf[65536];
        pollfd fd = {m_nMaster, POLLIN, 0};
        while (poll(&fd, 1, 200) > 0) {
            ssize_t n = read(m_nMaster, buf, sizeof buf);
            if (n <= 0) break;
            nTotal += static_cast<size_t>(n);
        }
        return nTotal;
    }

    int m_nMaster = -1;
    std::string m_szLockDir;
    std::string m_szSlave;
    std::unique_ptr<CPosixSerialDevice> m_pDevice;
};

TEST_F(PosixDeviceTest, WaitReportsReceivedBytesAndTransmitEmpty) {
    // The mask includes modem line events that a pty cannot deliver; waiting must still work for
    // the others.
    ASSERT_TRUE(m_pDevice->SetEventMask(kEvRxChar | kEvTxEmpty | kEvCts | kEvDsr));
    ASSERT_EQ(write(m_nMaster, "abc", 3), 3);
    std::uint32_t nEvents = 0;
    ASSERT_TRUE(m_pDevice->WaitEvent(&nEvents));
    // Exactly this one event: nothing has been written yet, so transmit-empty must not be reported
    // with it.
    EXPECT_EQ(nEvents, kEvRxChar);
    // Starts non-zero, so the 0 checked below has to come from the call.
    std::uint32_t nErrors = 1;
    int nQueued = 0;
    ASSERT_TRUE(m_pDevice->ClearErrors(&nErrors, &nQueued));
    EXPECT_EQ(nErrors, 0u);
    EXPECT_EQ(nQueued, 3);
    std::uint8_t buf[8];
    int nRead = 0;
    ASSERT_TRUE(m_pDevice->Read(buf, sizeof buf, &nRead));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(nRead)), "abc");

    int nWritten = 0;
    ASSERT_TRUE(m_pDevice->Write(reinterpret_cast<const std::uint8_t*>("xy"), 2, &nWritten));
    EXPECT_EQ(nWritten, 2);
    ASSERT_TRUE(m_pDevice->WaitEvent(&nEvents));
    // The received bytes were read above, so the receive event must not come up again beside this
    // one.
    EXPECT_EQ(nEvents, kEvTxEmpty);
    std::uint32_t nStatus = 0;
    EXPECT_FALSE(m_pDevice->GetModemStatus(&nStatus));  // a pty has no modem lines
    EXPECT_EQ(m_pDevice->LastError(), ENOTTY);
}

TEST_F(PosixDeviceTest, MaskSetFromAnotherThreadEndsAWait) {
    ASSERT_TRUE(m_pDevice->SetEventMask(kEvRxChar));
    std::atomic<bool> bReturned{false};
    // Neither a mask bit set nor zero, so the final 0 proves that the wait stored a result.
    std::uint32_t nEvents = 99;
    std::thread waiter([&] {
        m_pDevice->WaitEvent(&nEvents);
        bReturned.store(true);
    });
    // Gives the waiter time to block, but the result does not depend on it: a wait begun after the
    // mask is cleared must return as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_pDevice->SetEventMask(0);  // ends a wait under way, and refuses one begun after it
    // Joining comes before the checks because nEvents is a plain variable written by the other
    // thread.
    waiter.join();
    EXPECT_TRUE(bReturned.load());
    EXPECT_EQ(nEvents, 0u);
}

TEST_F(PosixDeviceTest, WriteEndedByItsTimeOutCountsWhatWentOut) {
    SetWriteTimeout(100);
    // Nobody reads the master during the write, so its 1048576 bytes cannot all leave and the
    // time-out has to end it.
    std::vector<std::uint8_t> data(1 << 20, 0x61);  // far more than the pty holds
    int nWritten = 0;
    auto t0 = std::chrono::steady_clock::now();
    // Running out of time counts as success; the short nWritten is the only sign that data was
    // left over.
    ASSERT_TRUE(m_pDevice->Write(data.data(), static_cast<int>(data.size()), &nWritten));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
    EXPECT_GT(nWritten, 0);
    EXPECT_LT(nWritten, static_cast<int>(data.size()));
    // The count must equal what really reached the far end, or a caller resuming from it would
    // lose or repeat bytes.
    EXPECT_EQ(DrainMaster(), static_cast<size_t>(nWritten));
}

TEST_F(PosixDeviceTest, TxAbortEndsAHeldWrite) {
    SetWriteTimeout(0);  // no time-out: only the abort can end it
    std::atomic<bool> bDone{false};
    std::thread purger([&] {
        // Repeats because a purge made before the write has begun may find nothing to abort; it
        // goes on until the write has returned.
        while (!bDone.load()) {
            m_pDevice->Purge(kPurgeTxAbort);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::vector<std::uint8_t> data(1 << 20, 0x62);
    int nWritten = 0;
    bool bOk = m_pDevice->Write(data.data(), static_cast<int>(data.size()), &nWritten);
    int nError = m_pDevice->LastError();
    bDone.store(true);
    purger.join();
    // An aborted write fails with ECANCELED, which sets it apart from a timed-out one, which
    // returns true.
    EXPECT_FALSE(bOk);
    EXPECT_EQ(nError, ECANCELED);
    EXPECT_LT(nWritten, static_cast<int>(data.size()));
}

TEST_F(PosixDeviceTest, PurgeEmptiesTheInputQueueWhenAskedTo) {
    struct Case {
        std::uint32_t nFlags;
        int nLeft;
    };
    // Only kPurgeRxClear may discard input; the transmit flags, alone or together, must leave the
    // three bytes in place.
    const Case kCases[] = {
        {kPurgeTxClear | kPurgeRxClear, 0},
        {kPurgeRxClear, 0},
        {kPurgeTxClear, 3},
        {kPurgeTxAbort | kPurgeTxClear, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.nFlags);
        ASSERT_EQ(write(m_nMaster, "abc", 3), 3);
        int nQueued = 0;
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The bytes may take a moment to cross the terminal, so the count is polled for up to five
        // seconds; purging too early would prove nothing.
        while (nQueued < 3 && std::chrono::steady_clock::now() < tEnd) {
            ASSERT_TRUE(m_pDevice->ClearErrors(nullptr, &nQueued));
            if (nQueued < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(nQueued, 3);  // unread input at the port
        ASSERT_TRUE(m_pDevice->Purge(c.nFlags));
        ASSERT_TRUE(m_pDevice->ClearErrors(nullptr, &nQueued));
        EXPECT_EQ(nQueued, c.nLeft);
        std::uint8_t buf[8];
        int nRead = 0;
        // With an empty queue the read succeeds with zero bytes instead of blocking. It also takes
        // any bytes left over, so the next case starts from an empty queue.
        ASSERT_TRUE(m_pDevice->Read(buf, sizeof buf, &nRead));
        EXPECT_EQ(nRead, c.nLeft);
    }
}

TEST_F(PosixDeviceTest, HangUpIsReportedByEveryWaitWithoutBlocking) {
    ASSERT_TRUE(m_pDevice->SetEventMask(kEvRxChar | kEvTxEmpty));
    close(m_nMaster);
    m_nMaster = -1;
    // Waits twice, since the hang-up is a lasting state and not an event that the first wait uses
    // up.
    for (int i = 0; i < 2; ++i) {
        std::uint32_t nEvents = 0;
        EXPECT_FALSE(m_pDevice->WaitEvent(&nEvents));
        EXPECT_EQ(m_pDevice->LastError(), EIO);
    }
    int nWritten = 0;
    EXPECT_FALSE(m_pDevice->Write(reinterpret_cast<const std::uint8_t*>("z"), 1, &nWritten));
}

TEST_F(PosixDeviceTest, WaitUntilSentFailsWithEioOnceTheFarEndHungUp) {
    int nWritten = 0;
    ASSERT_TRUE(m_pDevice->Write(reinterpret_cast<const std::uint8_t*>("abc"), 3, &nWritten));
    close(m_nMaster);
    m_nMaster = -1;
    // The three bytes were never read at the far end. The hang-up must show as an error of its
    // own, not as data sent.
    EXPECT_FALSE(m_pDevice->WaitUntilSent(500));
    EXPECT_EQ(m_pDevice->LastError(), EIO);
}

}  // namespace
}  // namespace pelkam
