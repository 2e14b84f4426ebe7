// Transfer timing against pelkam-devsim: one transfer, a batch of 10 rows, and the tick period.
// Prints the measured times, the protocol's minimum for the same work and their ratio.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/tick_loop.h"
#include "device/transfer_scheduler.h"
#include "serial/tcomm_sio.h"
#include "tests/support/child_process.h"
#include "timer/list_model.h"
#include "timer/list_row.h"
#include "timer/timer_code.h"

namespace {

using Steady = std::chrono::steady_clock;
using namespace pelkam;

constexpr int kCommandWait = 50;
constexpr int kDataWait = 75;
constexpr int kTimerSendWait = 15;
constexpr int kTickMs = 100;
constexpr int kBatchRows = 10;
// Ticks from the first tick that holds the answer to the one that finds it complete.
constexpr int kSilentTicks = 12;

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// pelkam-devsim beside this program; its first line is the terminal's path. Its later lines (a
// few per code) stay in the pipe until the end.
bool StartDevice(pelkam::testing::CChildProcess* pDevice, std::string* pszSlave) {
    return pDevice->Start({pelkam::testing::ProgramDir() + "/pelkam-devsim", "--seconds", "600"},
                          {.err = pelkam::testing::ChildStream::kInherit}) &&
           pDevice->ReadLine(pszSlave, std::chrono::seconds(10)) &&
           pszSlave->rfind("/dev/", 0) == 0;
}

void PrintFigure(const char* szWhat, double dMeasured, double dMinimum) {
    std::printf("%-26s measured %9.1f ms   minimum %9.1f ms   ratio %.4f\n", szWhat, dMeasured,
                dMinimum, dMeasured / dMinimum);
}

TimerEntry ExampleEntry(int i) {
    return {.nDay = i % 7,
            .nStartHour = 20,
            .nStartMinute = i,
            .nEndHour = 21,
            .nEndMinute = 30,
            .nChannel = 1 + i,
            .nAbCode = 0};
}

}  // namespace

int main() {
    pelkam::testing::CChildProcess device;
    std::string szSlave;
    if (!StartDevice(&device, &szSlave)) {
        std::fprintf(stderr, "pelkam-bench-device: pelkam-devsim did not start\n");
        return 1;
    }
    setenv("PELKAM_COM1", szSlave.c_str(), 1);
    CTcommSio sio;
    sio.Open(1, kControlBaud, 'n', 8, 1, 0);
    if (!sio.IsOpen()) {
        std::fprintf(stderr, "pelkam-bench-device: %s: %s\n", sio.GetDevicePath().c_str(),
                     sio.GetLastError().c_str());
        device.Stop(std::chrono::seconds(10));
        return 1;
    }
    CDeviceLink link(sio);
    link.m_nCommSpeed = 2;
    link.m_nCommandWait = kCommandWait;
    link.m_nDataWait = kDataWait;
    CMemoryListModel list;
    CTransferScheduler scheduler(link, &list);
    scheduler.m_nTimerSendWait = kTimerSendWait;

    std::printf("pelkam-devsim on %s; CommandWait %d ms, DataWait %d ms, TimerSendWait %d ticks\n",
                szSlave.c_str(), kCommandWait, kDataWait, kTimerSendWait);
    // The pauses of one TransmitTimerCode: three commands and five chunks of a 290-byte code.
    const double dTransmit = 3 * kCommandWait + 5 * kDataWait;
    // The answer is in the ring on the first tick after the code, complete 12 ticks later.
    const double dWait = kSilentTicks * kTickMs;

    // One transfer, as the Send button makes it, then the scheduler's ticks to EndTransfer.
    {
        const Steady::time_point t0 = Steady::now();
        scheduler.SendEntry(ExampleEntry(0));
        CTickLoop loop(kTickMs);
        loop.Run([&] {
            scheduler.Tick();
            return scheduler.GetSendState() != SendStateCode::kIdle && loop.GetTickCount() < 1000;
        });
        const double dMinimum = dTransmit + kTickMs + dWait + kCommandWait;
        PrintFigure("one transfer", Ms(Steady::now() - t0), dMinimum);
    }

    // A batch of 10 rows from the list's Send button.
    {
        for (int i = 0; i < kBatchRows; ++i) {
            list.InsertRow(i);
            list.SetRow(i, FormatListRow(ExampleEntry(i), true, false, ""));
            list.SetSelected(i, true);
        }
        const Steady::time_point t0 = Steady::now();
        scheduler.OnSendList();
        CTickLoop loop(kTickMs);
        int nSent = 0;
        loop.Run([&] {
            const SendStateCode nState = scheduler.GetSendState();
            scheduler.Tick();
            if (nState == SendStateCode::kBatch &&
                scheduler.GetSendState() == SendStateCode::kWaiting) {
                ++nSent;
            }
            return (scheduler.IsBatchRunning() ||
                    scheduler.GetSendState() != SendStateCode::kIdle) &&
                   loop.GetTickCount() < 100000;
        });
        // First tick; per row the transfer's pauses, the overdue tick that finds the answer, 12
        // silent ticks; between rows the TimerSendWait countdown and the tick that takes the
        // next row (EndTransfer's pause is shorter than a tick and hides in it); after the last
        // row EndTransfer's pause.
        const double dMinimum = kTickMs + kBatchRows * (dTransmit + dWait) +
                                (kBatchRows - 1) * (kTimerSendWait + 1) * kTickMs + kCommandWait;
        PrintFigure("batch of 10 rows", Ms(Steady::now() - t0), dMinimum);
        if (nSent != kBatchRows) std::printf("  (only %d rows were sent)\n", nSent);
    }
    sio.Close();
    device.Stop(std::chrono::seconds(10));

    // The tick period with nothing to do, 600 ticks.
    {
        std::vector<Steady::time_point> ticks;
        ticks.reserve(601);
        ticks.push_back(Steady::now());
        CTickLoop loop(kTickMs);
        loop.Run([&] {
            ticks.push_back(Steady::now());
            return ticks.size() < 601;
        });
        double dSum = 0, dMax = 0;
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            const double dDev = Ms(ticks[i] - ticks[i - 1]) - kTickMs;
            dSum += dDev;
            dMax = std::max(dMax, std::fabs(dDev));
        }
        std::printf("tick period over 600 ticks: mean deviation %+.4f ms, largest %.4f ms\n",
                    dSum / 600, dMax);
    }
    return 0;
}
