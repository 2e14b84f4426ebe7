// CBorrowedSerialDevice: a SerialDevice handle that forwards to a device a test keeps.
#pragma once

#include <cstdint>
#include <string>

#include "serial/serial_device.h"

namespace pelkam {

// Forwards every call to a device it does not own (a simulated line that a test keeps).
class CBorrowedSerialDevice : public SerialDevice {
  public:
    // Only the reference is kept, so the device must outlive this handle. Nothing in this class
    // closes the device when the handle goes; an open line stays open for the test to look at or
    // to hand out again.
    explicit CBorrowedSerialDevice(SerialDevice& device) : m_device(device) {}
    bool Open(const std::string& szPath) override { return m_device.Open(szPath); }
    // This closes the kept device itself, so the test and other handles on the same device find it
    // closed too.
    void Close() override { m_device.Close(); }
    bool IsOpen() const override { return m_device.IsOpen(); }
    bool SetLine(const SerialLineSettings& s) override { return m_device.SetLine(s); }
    bool SetQueueSizes(int nIn, int nOut) override { return m_device.SetQueueSizes(nIn, nOut); }
    bool SetTimeouts(const SerialTimeouts& t) override { return m_device.SetTimeouts(t); }
    bool BeginWaits() override { return m_device.BeginWaits(); }
    void EndWaits() override { m_device.EndWaits(); }
    bool SetEventMask(std::uint32_t nMask) override { return m_device.SetEventMask(nMask); }
    bool WaitEvent(std::uint32_t* pEvents) override { return m_device.WaitEvent(pEvents); }
    bool Purge(std::uint32_t nFlags) override { return m_device.Purge(nFlags); }
    bool Escape(SerialEscape f) override { return m_device.Escape(f); }
    bool GetModemStatus(std::uint32_t* p) override { return m_device.GetModemStatus(p); }
    bool ClearErrors(std::uint32_t* pErrors, int* pInQueue) override {
        return m_device.ClearErrors(pErrors, pInQueue);
    }
    bool Read(std::uint8_t* p, int nMax, int* pRead) override {
        return m_device.Read(p, nMax, pRead);
    }
    bool Write(const std::uint8_t* p, int n, int* pWritten) override {
        return m_device.Write(p, n, pWritten);
    }
    bool WaitUntilSent(int nTimeoutMs) override { return m_device.WaitUntilSent(nTimeoutMs); }
    // No error is stored here: the answer is whatever the device holds at the moment of the call.
    int LastError() const override { return m_device.LastError(); }
    std::string LastErrorDetail() const override { return m_device.LastErrorDetail(); }

  private:
    // A reference cannot be made to point elsewhere, so a handle stays with one device for life
    // and cannot be assigned.
    SerialDevice& m_device;
};

}  // namespace pelkam
