// Prints the port object's receive latency, its throughput both ways and the CPU time of an
// open idle port, all on a pseudo-terminal. Usage: pelkam-bench-serial [idle seconds, default 10]
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "serial/posix_serial_device.h"
#include "serial/tcomm_sio.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPort = 9;  // mapped to the pty; COM1..COM4 stay pointed away from real devices

// The process clock adds up the CPU time of every thread, so work done by threads other than the
// caller counts too.
double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Owns the master descriptor and closes it on destruction, so it is passed by reference; a copy
// would close the same descriptor twice.
struct Pty {
    int nMaster = -1;
    std::string szSlave;
    bool Make() {
        // With O_NONBLOCK a write to a full terminal returns at once with an error, so the loops
        // that write here must retry or skip.
        nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (nMaster < 0 || grantpt(nMaster) != 0 || unlockpt(nMaster) != 0) return false;
        // ptsname returns a pointer to static storage that a later call may overwrite, hence the
        // copy into a string.
        szSlave = ptsname(nMaster);
        return true;
    }
    ~Pty() {
        if (nMaster >= 0) close(nMaster);
    }
};

// The port map and the factory are set before Open, so that kPort already leads to the
// pseudo-terminal when it is opened.
bool OpenOn(pelkam::CTcommSio& sio, const Pty& pty, const std::string& szLockDir) {
    sio.SetPortMap({{kPort, pty.szSlave}});
    // The directory is captured by value because the factory can outlive this call and its
    // argument.
    sio.SetDeviceFactory([szLockDir](const std::string&) {
        return std::make_unique<pelkam::CPosixSerialDevice>(szLockDir);
    });
    if (sio.Open(kPort, 9600, 'n', 8, 1, 0) != 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", pty.szSlave.c_str(),
                     sio.GetLastError().c_str());
        return false;
    }
    sio.Reconfigure(kPort, 38400, 'n', 8, 1);
    return true;
}

// Sends one byte per round and empties the receive side before the next, so each round starts from
// a count of zero. The wait spins without sleeping, which would add the scheduler's wake-up delay
// to the figure.
void Latency(pelkam::CTcommSio& sio, const Pty& pty) {
    constexpr int kRounds = 2000;
    std::vector<double> us;
    us.reserve(kRounds);
    std::uint8_t c = 0x55;
    for (int i = 0; i < kRounds; ++i) {
        auto t0 = Clock::now();
        // A failed write gives no sample, so the count printed at the end can be below kRounds.
        if (write(pty.nMaster, &c, 1) != 1) continue;
        auto tLimit = t0 + std::chrono::seconds(1);
        while (sio.GetRxCount() == 0 && Clock::now() < tLimit) {
        }
        auto t1 = Clock::now();
        while (sio.GetRxCount() > 0) sio.GetRxChar();
        us.push_back(Seconds(t1 - t0) * 1e6);
    }
    std::sort(us.begin(), us.end());
    std::printf(
        "latency far-end write -> GetRxCount: median %.1f us, p99 %.1f us, max %.1f us"
        " (%zu rounds)\n",
        us[us.size() / 2], us[us.size() * 99 / 100], us.back(), us.size());
}

// A second thread drains the far end while this one keeps the transmit buffer filled; nRead is
// shared, hence atomic.
void ThroughputOut(pelkam::CTcommSio& sio, const Pty& pty) {
    constexpr long kTotal = 16L * 1024 * 1024;
    std::atomic<long> nRead{0};
    std::thread reader([&] {
        std::uint8_t buf[65536];
        while (nRead.load() < kTotal) {
            pollfd fd = {pty.nMaster, POLLIN, 0};
            // Two seconds without data end the reader, so the join below cannot wait forever on
            // lost bytes.
            if (poll(&fd, 1, 2000) <= 0) break;
            ssize_t n = read(pty.nMaster, buf, sizeof buf);
            if (n > 0) nRead.fetch_add(n);
        }
    });
    std::vector<std::uint8_t> block(pelkam::CTcommSio::kBufferSize, 0xA5);
    auto t0 = Clock::now();
    long nSent = 0;
    while (nSent < kTotal) {
        // Offers no more than the free space, and near the end no more than what remains. A full
        // buffer gives n = 0, and the loop goes round until GetTxCount drops.
        int nFree = pelkam::CTcommSio::kBufferSize - sio.GetTxCount();
        int n = static_cast<int>(std::min<long>(nFree, kTotal - nSent));
        if (n > 0) sio.PutBlock(block.data(), n);
        nSent += n;
        if (n == 0) sio.PutBlock(nullptr, 0);
    }
    while (sio.GetTxCount() > 0) sio.PutBlock(nullptr, 0);
    // The clock is read after the join, so the time runs until the far end has read the data, not
    // merely until it was queued.
    reader.join();
    double dSec = Seconds(Clock::now() - t0);
    std::printf("throughput PutBlock -> far end: %.1f MB/s (%ld bytes in %.3f s)\n",
                static_cast<double>(nRead.load()) / dSec / 1e6, nRead.load(), dSec);
}

// The receive ring drops what does not fit, so the far end sends a chunk at a time and waits
// until the owner has taken it: the figure is what the port object moves without loss.
void ThroughputIn(pelkam::CTcommSio& sio, const Pty& pty) {
    constexpr long kTotal = 16L * 1024 * 1024;
    constexpr int kChunk = 4096;
    std::uint8_t buf[kChunk];
    for (std::uint8_t& b : buf) b = 0x3C;
    auto t0 = Clock::now();
    auto tLimit = t0 + std::chrono::seconds(60);
    long nGot = 0;
    while (nGot < kTotal && Clock::now() < tLimit) {
        int nSent = 0;
        // Partial writes advance nSent and refused ones are retried, so the whole chunk is written
        // before reading starts.
        while (nSent < kChunk) {
            ssize_t n = write(pty.nMaster, buf + nSent, static_cast<size_t>(kChunk - nSent));
            if (n > 0) nSent += static_cast<int>(n);
        }
        int nChunkGot = 0;
        auto tChunkLimit = Clock::now() + std::chrono::seconds(1);
        while (nChunkGot < kChunk && Clock::now() < tChunkLimit) {
            int n = sio.GetRxCount();
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(20));
                continue;
            }
            // Takes just the n bytes counted above; later arrivals are counted on the next pass.
            for (int i = 0; i < n; ++i) sio.GetRxChar();
            nChunkGot += n;
        }
        nGot += nChunkGot;
        // A chunk still incomplete after its second ends the run, with the bytes that did arrive
        // already added.
        if (nChunkGot < kChunk) break;
    }
    double dSec = Seconds(Clock::now() - t0);
    std::printf("throughput far end -> GetRxChar: %.1f MB/s (%ld bytes in %.3f s, chunks of %d)\n",
                static_cast<double>(nGot) / dSec / 1e6, nGot, dSec, kChunk);
}

void Idle(pelkam::CTcommSio&, int nSeconds) {
    double dCpu0 = CpuSeconds();
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(nSeconds));
    // Taken before printing, so the output's own cost stays out of the figure.
    double dCpu = CpuSeconds() - dCpu0;
    std::printf("idle open port: %.3f ms CPU over %.1f s wall\n", dCpu * 1e3,
                Seconds(Clock::now() - t0));
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* szVar : {"PELKAM_COM1", "PELKAM_COM2", "PELKAM_COM3", "PELKAM_COM4"})
        setenv(szVar, "/nonexistent/pelkam-bench", 0);
    // The last argument 1 overwrites an existing value, whereas the 0 above keeps ports the user
    // has already mapped.
    setenv("PELKAM_NO_SYSTEM_PORTS", "1", 1);
    int nIdleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    // A writable array, because mkdtemp replaces the X's in place.
    char szDir[] = "/tmp/pelkam-bench-XXXXXX";
    if (!mkdtemp(szDir)) return 1;
    int nResult = 0;
    {
        // Destruction runs in reverse, so the port goes before the terminal's master end closes.
        // The block ends both before rmdir, which removes only an empty directory.
        Pty pty;
        pelkam::CTcommSio sio;
        if (!pty.Make() || !OpenOn(sio, pty, szDir)) {
            nResult = 1;
        } else {
            Latency(sio, pty);
            ThroughputOut(sio, pty);
            ThroughputIn(sio, pty);
            Idle(sio, nIdleSeconds);
            sio.Close();
        }
    }
    rmdir(szDir);
    return nResult;
}
