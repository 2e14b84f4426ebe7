// CSimulatedDeviceAdapter: the device model at the far end of a CSimulatedSerialLine.
#pragma once

#include "sim/device_model.h"
#include "sim/simulated_serial_line.h"

namespace pelkam::sim {

// Hands what the host writes to the model, with the line's speed and time, and queues the model's
// answers on the line at their due times. A vanishing model makes the line vanish.
class CSimulatedDeviceAdapter : public SimulatedDevice {
  public:
    CSimulatedDeviceAdapter(CSimulatedSerialLine& line, CDeviceModel& model)
        : m_line(line), m_model(model) {}

    void OnReceive(const std::uint8_t* pData, int nLength, int nBaud, Clock::MonoTime t) override;
    void OnRts(bool bOn, Clock::MonoTime t) override { m_model.OnRts(bOn, t); }

  private:
    CSimulatedSerialLine& m_line;
    CDeviceModel& m_model;
};

}  // namespace pelkam::sim
