// CDeviceProbe: the device information dialog's probe (connection check, product, ROM version).
#pragma once

#include <cstdint>
#include <string>

namespace pelkam {

class CTcommSio;

// The dialog's four result fields.
enum class ProbeField {
    kPort,        // edit 1003
    kConnect,     // edit 1000
    kProduct,     // edit 1001
    kRomVersion,  // edit 1002
};

inline constexpr const char* kTextNotConnected = "未接続";
inline constexpr const char* kTextError = "エラー";
inline constexpr int kProbeAnswerTicks = 30;
inline constexpr int kReplyBufferSize = 5120;

// What the probe needs from the dialog that shows it.
class CProbeHost {
  public:
    virtual ~CProbeHost() = default;
    // A field's text changed (UTF-8).
    virtual void SetFieldText(ProbeField field, const std::string& szText) = 0;
    // The dialog is to close itself (a posted close; may come twice on one tick).
    virtual void RequestClose() = 0;
};

// Driven by the dialog: Start() from its initialisation, Tick() on every event of its 100 ms
// timer, Reopen() after a confirmed port change. Runs on the thread that calls the port object.
class CDeviceProbe {
  public:
    // pSio: the main window's port object (not owned); bAutoClose: the splash closes itself when
    // the probe ends.
    CDeviceProbe(CTcommSio* pSio, bool bAutoClose, CProbeHost* pHost = nullptr);
    CDeviceProbe(const CDeviceProbe&) = delete;
    CDeviceProbe& operator=(const CDeviceProbe&) = delete;

    void SetHost(CProbeHost* pHost) { m_pHost = pHost; }

    // The port field, then 0x01 when the port is open, else "未接続".
    void Start();
    // One tick of the dialog's timer.
    void Tick();
    // After the port settings dialog ended with OK: takes the chosen speed, closes and reopens the
    // port with index nPortIndex (0 = COM1) at 9600 bit/s, clears the fields and probes again.
    void Reopen(int nPortIndex, int nSpeed);
    // The probe byte with the RTS pulse; empties the answer buffer and arms the 30-tick limit.
    void SendProbe(std::uint8_t c);

    const std::string& GetFieldText(ProbeField field) const;
    // Close requests posted so far.
    int GetCloseRequests() const { return m_nCloseRequests; }
    bool IsRunning() const { return m_nProbePhase != 0; }

    // Copy of "CommSpeed": written by the window before the dialog runs, read back after it.
    int m_nCommSpeed = 2;

    bool m_bAutoClose;
    int m_nProbePhase = 0;  // 0 none, 1 connection check, 2 product name, 3 ROM version
    int m_nReplyPhase = 0;
    std::uint8_t m_replyBuf[kReplyBufferSize] = {};
    int m_nReplyPos = 0;
    int m_nProbeCountdown = -1;

  private:
    void SetField(ProbeField field, const std::string& szText);
    void Fail(ProbeField field);
    // The answer up to the first zero byte, with a zero stored at the write position.
    std::string TakeAnswer();

    CTcommSio* m_pSio;
    CProbeHost* m_pHost;
    std::string m_szFields[4];
    int m_nCloseRequests = 0;
};

}  // namespace pelkam
