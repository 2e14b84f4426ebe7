// The device model on the in-process simulated line.
#include "sim/simulated_device_adapter.h"

namespace pelkam::sim {

void CSimulatedDeviceAdapter::OnReceive(const std::uint8_t* pData, int nLength, int nBaud,
                                        Clock::MonoTime t) {
    if (nLength > 0) m_model.OnReceive(pData, static_cast<std::size_t>(nLength), nBaud, t);
    for (const auto& b : m_model.TakeScheduledOutput()) m_line.SendToHost(&b.c, 1, b.due);
    if (m_model.IsVanished()) m_line.Vanish();
}

}  // namespace pelkam::sim
