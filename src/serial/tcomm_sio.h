// CTcommSio: the serial port object, with its transmit and receive rings and its worker thread.
#pragma once

// The public operations below are what the rest of the program calls; the serial layer owns
// this file and adds its private members and helpers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace pelkam {

class SerialDevice;

class CTcommSio {
public:
    static constexpr int kBufferSize = 5120;

    // Opens the device for a resolved path; the default opens a PosixSerialDevice.
    using DeviceFactory = std::function<std::unique_ptr<SerialDevice>(const std::string& szPath)>;
    // Called on the worker thread when CTS (nLine 0) or DSR (nLine 1) was seen change; must not
    // block (post to the owner's thread).
    using IndicatorCallback = std::function<void(int nLine, bool bOff)>;
    // Called on the worker thread with a message, its caption; must not block.
    using WarningCallback = std::function<void(const char* szText, const char* szCaption)>;

    CTcommSio();
    ~CTcommSio();
    CTcommSio(const CTcommSio&) = delete;
    CTcommSio& operator=(const CTcommSio&) = delete;

    int Open(int nPort, int nBaud, char cParity, int nDataBits, int nStopBits,
             std::uint32_t nOwner);  // 0 opened, 1 failed, 2 already open
    void Close();
    int Reconfigure(int nPort, int nBaud, char cParity, int nDataBits, int nStopBits);
    bool IsOpen() const;
    int GetPortNo() const;
    const char* GetPortName() const;
    std::uint32_t GetOwner() const;
    int RtsOn();
    int RtsOff();
    int Purge();

    void PutChar(std::uint8_t c);
    void PutBlock(const std::uint8_t* pData, int nLength);
    void ClearTxBuffer();
    void ClearRxBuffer();
    int GetRxCount();
    int GetRxChar();

    void SetDeviceFactory(DeviceFactory factory);
    // COMn -> device path from the settings file's "Ports" section (PELKAM_COM<n> wins).
    void SetPortMap(std::map<int, std::string> ports);
    void SetIndicatorCallback(IndicatorCallback callback);
    void SetWarningCallback(WarningCallback callback);

    // The device path that the last Open resolved its port name to, and why it failed
    // (the operating system's text), empty when it did not.
    std::string GetDevicePath() const;
    std::string GetLastError() const;

    // ... private members of the serial layer
};

}  // namespace pelkam
