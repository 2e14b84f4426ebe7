// A port object on the simulated line with the test clock: the fixture of the device tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "serial/serial_device.h"
#include "serial/serial_ports.h"
#include "serial/tcomm_sio.h"
#include "sim/device_model.h"
#include "sim/simulated_device_adapter.h"
#include "sim/simulated_serial_line.h"

namespace pelkam::testing {

// Before each pause of the procedures, hands the port's worker the transmit-empty event of the
// last write and waits until it has taken it and waits again, so the worker's flush can never
// meet the next write of the procedure.
class CSettlingClock : public CFakeClock {
  public:
    void SetLine(CSimulatedSerialLine* pLine) { m_pLine = pLine; }
    void SleepMs(int nMs) override {
        Settle();
        CFakeClock::SleepMs(nMs);
    }
    void SleepUntil(MonoTime t) override {
        Settle();
        CFakeClock::SleepUntil(t);
    }
    void Settle() {
        if (!m_pLine || !m_pLine->IsHostOpen()) return;
        m_pLine->DeliverDue();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < limit && !TxEmptyTaken()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        m_pLine->WaitUntilDrained();
    }

  private:
    bool TxEmptyTaken() const {
        const std::vector<SimulatedCall> log = m_pLine->Log();
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            // A wait that fails (the device vanished) will take nothing more.
            if (it->szName == "WaitEvent" && ((it->nValue & kEvTxEmpty) || !it->bOk)) return true;
            if (it->szName == "Write" && it->bOk && !it->data.empty()) return false;
        }
        return true;
    }

    CSimulatedSerialLine* m_pLine = nullptr;
};

class LineTest : public ::testing::Test {
  protected:
    LineTest() : m_line(&m_clock), m_device(m_line, m_model) {}

    void SetUp() override {
        SetClock(&m_clock);
        m_clock.SetLine(&m_line);
        m_szPath1 = ResolveSerialPortPath(1, {});
        m_dead.Vanish();
        m_sio.SetDeviceFactory([this](const std::string& szPath) {
            // Only COM1 has a device; every other port cannot be opened.
            return szPath == m_szPath1 ? m_line.NewHandle() : m_dead.NewHandle();
        });
        m_sio.Open(1, 9600, 'n', 8, 1, 7);
        ASSERT_TRUE(m_sio.IsOpen());
        m_line.ClearLog();
        m_start = m_clock.Monotonic();
    }
    void TearDown() override {
        m_sio.Close();
        SetClock(nullptr);
    }

    // The far end plays the device model (default: no device, tests put bytes on the line).
    void UseModel(const sim::DeviceConfig& config) {
        m_model = sim::CDeviceModel(config);
        m_line.SetDevice(&m_device);
    }
    // Bytes from the device, arriving before the next tick.
    void Answer(const std::string& szBytes) { m_line.SendToHost(szBytes); }
    // The next 100 ms tick: time moves on and what the device sent meanwhile is in the ring.
    void NextTick() {
        m_clock.Settle();
        m_clock.Advance(std::chrono::milliseconds(100));
        m_line.DeliverDue();
        ASSERT_TRUE(m_line.WaitUntilDrained());
    }
    long long MsSinceStart(Clock::MonoTime t) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t - m_start).count();
    }
    // The calls that matter to the device, one text each: "50 Write 51", "100 SetLine 38400".
    std::vector<std::string> DeviceEvents() const {
        std::vector<std::string> events;
        for (const SimulatedCall& c : m_line.Log()) {
            std::string sz = std::to_string(MsSinceStart(c.t)) + " " + c.szName;
            if (c.szName == "Write") {
                if (c.data.size() == 1) {
                    char szHex[8];
                    std::snprintf(szHex, sizeof szHex, " %02X", c.data[0]);
                    sz += szHex;
                } else {
                    sz += " x" + std::to_string(c.data.size());
                }
            } else if (c.szName == "SetLine" || c.szName == "Purge") {
                sz += " " + std::to_string(c.nValue);
            } else if (c.szName != "SetRts" && c.szName != "ClrRts") {
                continue;
            }
            events.push_back(sz);
        }
        return events;
    }
    int CountWritten(std::uint8_t c) const {
        int n = 0;
        for (std::uint8_t b : m_line.Written()) n += b == c;
        return n;
    }

    CSettlingClock m_clock;
    CSimulatedSerialLine m_line;
    CSimulatedSerialLine m_dead;
    sim::CDeviceModel m_model;
    sim::CSimulatedDeviceAdapter m_device;
    CTcommSio m_sio;
    std::string m_szPath1;
    Clock::MonoTime m_start{};
};

}  // namespace pelkam::testing
