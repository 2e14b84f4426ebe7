// An open port moves data both ways without allocating: counted by replacing operator new.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

#include "serial/posix_serial_device.h"
#include "serial/tcomm_sio.h"
#include "tests/support/ports_away.h"
#include "tests/support/pty.h"
#include "tests/support/scoped_env.h"

// The replacement pairs malloc with free correctly; g++ misreads the inlined pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Replaces the global allocation functions with counting ones, then sends a megabyte each way
// between a CTcommSio port and the master end of a pseudo-terminal. Opening and reconfiguring
// happen before g_bCounting is set, and closing and the checks after it is cleared, so only the
// transfer loop is counted. Both variables are atomic because an allocation on any thread reaches
// the same counter.
std::atomic<bool> g_bCounting{false};
std::atomic<long> g_nAllocations{0};
}  // namespace

void* operator new(std::size_t nSize) {
    // Relaxed order is enough, since the counter guards no other data.
    if (g_bCounting.load(std::memory_order_relaxed))
        g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, but operator new must return a usable pointer even for size zero,
    // so one byte is asked for.
    if (void* p = std::malloc(nSize ? nSize : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t nSize) { return operator new(nSize); }
// Memory comes from malloc above, so each form of delete has to hand it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace pelkam {
namespace {

TEST(DataPathAllocationTest, TwoWayMegabyteAllocatesNothing) {
    std::string szSlave;
    int nMaster = testing::OpenPtyMaster(&szSlave);
    ASSERT_GE(nMaster, 0);
    char szDir[] = "/tmp/pelkam-alloc-XXXXXX";
    ASSERT_NE(mkdtemp(szDir), nullptr);
    std::string szLockDir = szDir;

    // The map below points port 9 at the pty; a PELKAM_COM9 would win over it.
    testing::CScopedEnv noPortVariable("PELKAM_COM9", nullptr);
    CTcommSio sio;
    sio.SetPortMap({{9, szSlave}});
    // Captures the folder by value, so the factory does not depend on the life of a local
    // variable.
    sio.SetDeviceFactory([szLockDir](const std::string&) {
        return std::make_unique<CPosixSerialDevice>(szLockDir);
    });
    ASSERT_EQ(sio.Open(9, 9600, 'n', 8, 1, 0), 0) << sio.GetLastError();
    ASSERT_EQ(sio.Reconfigure(9, 38400, 'n', 8, 1), 0);

    constexpr int kChunk = 1024;
    constexpr long kTotal = 1024 * 1024;
    std::uint8_t out[kChunk];
    std::uint8_t in[kChunk];
    // The values run from 0 to 255 four times per chunk, so a lost, repeated or swapped byte shows
    // up as a mismatch.
    for (int i = 0; i < kChunk; ++i) out[i] = static_cast<std::uint8_t>(i);
    long nToHost = 0;
    long nFromHost = 0;
    long nBad = 0;
    // Bounds the whole transfer, so a stalled port ends in failed totals instead of a hang.
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    g_bCounting.store(true);
    while ((nToHost < kTotal || nFromHost < kTotal) && std::chrono::steady_clock::now() < tEnd) {
        // Far end -> port object: one chunk, then drain the receive ring.
        if (nToHost < kTotal && write(nMaster, out, kChunk) == kChunk) {
            int nGot = 0;
            // At no less than 50 microseconds a try, 100000 tries give a chunk at least five
            // seconds to arrive.
            for (int nTry = 0; nGot < kChunk && nTry < 100000; ++nTry) {
                int n = sio.GetRxCount();
                for (int i = 0; i < n; ++i, ++nGot)
                    if (sio.GetRxChar() != out[nGot]) ++nBad;
                if (nGot < kChunk) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            nToHost += nGot;
        }
        // Port object -> far end.
        if (nFromHost < kTotal) {
            sio.PutBlock(out, kChunk);
            int nGot = 0;
            // The terminal may pass a chunk on in pieces, so reads repeat until it is complete or
            // a second goes by without data.
            while (nGot < kChunk) {
                pollfd fd = {nMaster, POLLIN, 0};
                if (poll(&fd, 1, 1000) <= 0) break;
                ssize_t n = read(nMaster, in + nGot, static_cast<size_t>(kChunk - nGot));
                if (n > 0) nGot += static_cast<int>(n);
            }
            for (int i = 0; i < nGot; ++i)
                if (in[i] != out[i]) ++nBad;
            nFromHost += nGot;
        }
    }
    // Counting stops before Close, the file removal and the test's messages, which are free to
    // allocate.
    g_bCounting.store(false);
    long nAllocations = g_nAllocations.load();
    sio.Close();
    close(nMaster);
    std::error_code error;
    std::filesystem::remove_all(szLockDir, error);
    EXPECT_FALSE(error) << error.message();
    // Exact, because full chunks add up to 1024 times 1024; a chunk cut short would leave the sum
    // off this value.
    EXPECT_EQ(nToHost, kTotal);
    EXPECT_EQ(nFromHost, kTotal);
    EXPECT_EQ(nBad, 0);
    EXPECT_EQ(nAllocations, 0);
}

}  // namespace
}  // namespace pelkam
