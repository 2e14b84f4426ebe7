// CDeviceProbe: the device information dialog's probe (connection check, product, ROM version).
#pragma once

#include <cstdint>
#include <string>

#include "device/device_link.h"
#include "serial/tcomm_sio.h"

namespace pelkam {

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

// What the probe asks for now.
enum class ProbePhase {
    kNone = 0,        // no probe running
    kConnect = 1,     // the connection check (0x01, then 0x40)
    kProduct = 2,     // the product name (0x20)
    kRomVersion = 3,  // the ROM version (0x30)
};

// What the probe needs from the dialog that shows it.
class ProbeHost {
  public:
    virtual ~ProbeHost() = default;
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
    CDeviceProbe(CTcommSio* pSio, bool bAutoClose, ProbeHost* pHost = nullptr);
    CDeviceProbe(const CDeviceProbe&) = delete;
    CDeviceProbe& operator=(const CDeviceProbe&) = delete;

    void SetHost(ProbeHost* pHost) { m_pHost = pHost; }

    // The port field, then 0x01 when the port is open, else "未接続".
    void Start();
    // One tick of the dialog's timer.
    void Tick();
    // After the port settings dialog ended with OK: takes the chosen speed, closes and reopens the
    // port with index nPortIndex (0 = COM1) at 9600 bit/s, clears the fields and probes again.
    // Reopened on the device that still owes an answer, the probe first lets that answer end.
    void Reopen(int nPortIndex, int nSpeed);
    // The probe byte with the RTS pulse; empties the answer buffer and arms the 30-tick limit.
    void SendProbe(std::uint8_t c);

    const std::string& GetFieldText(ProbeField field) const;
    // Whether an answer field shows "エラー": the last probe got no answer, or a wrong one.
    bool ShowsError() const;
    // Close requests posted so far.
    int GetCloseRequests() const { return m_nCloseRequests; }
    bool IsRunning() const { return m_nProbePhase != ProbePhase::kNone; }
    ProbePhase GetProbePhase() const { return m_nProbePhase; }
    ReplyPhase GetReplyPhase() const { return m_nReplyPhase; }
    // Ticks left for the current answer.
    int GetProbeCountdown() const { return m_nProbeCountdown; }

    // Copy of "CommSpeed": written by the window before the dialog runs, read back after it;
    // Reopen takes the speed chosen in the port settings.
    int GetCommSpeed() const { return m_nCommSpeed; }
    void SetCommSpeed(int nSpeed) { m_nCommSpeed = nSpeed; }
    // Whether the end of the probe closes the dialog (the splash).
    bool IsAutoClose() const { return m_bAutoClose; }
    void SetAutoClose(bool bAutoClose) { m_bAutoClose = bAutoClose; }

  private:
    // One phase of the probe: the field its answer goes to (and "エラー" when none comes in
    // time), the one answer that passes (nullptr: any), the byte that asks again when nothing
    // came for the first request (-1: none), and the request and phase after a passing answer
    // (-1 and kNone: the probe ends).
    struct PhaseStep {
        ProbeField field;
        const char* szExpected;
        int nAskAgain;
        int nNextRequest;
        ProbePhase next;
    };
    static const PhaseStep kPhaseSteps[3];  // phases 1 to 3

    void SetField(ProbeField field, const std::string& szText);
    void Fail(ProbeField field);
    // Posts the close request of the splash (only in auto-close mode).
    void CloseIfAuto();
    void CollectAnswer();
    // A tick while the owed answer is due: its bytes are dropped; once it has ended, the probe
    // starts.
    void LetOwedAnswerEnd();
    // A complete answer in the phase of step: shown, and the next request sent or the end.
    void TakeStepAnswer(const PhaseStep& step);
    // The answer up to the first zero byte, with a zero stored at the write position.
    std::string TakeAnswer();

    int m_nCommSpeed = 2;
    CTcommSio* m_pSio;
    bool m_bAutoClose;
    ProbePhase m_nProbePhase = ProbePhase::kNone;
    ReplyPhase m_nReplyPhase = ReplyPhase::kNone;
    std::uint8_t m_replyBuf[CTcommSio::kBufferSize] = {};
    int m_nReplyPos = 0;
    int m_nProbeCountdown = -1;
    // After a reopen onto the same device: the answer owed to the request before it is still to
    // end (a silent tick after its bytes, or its tick limit) before 0x01 goes.
    bool m_bOwedAnswerDue = false;
    ProbeHost* m_pHost;
    std::string m_szFields[4];
    int m_nCloseRequests = 0;
};

}  // namespace pelkam
