// CDeviceModel: the interface device at the far end of the serial line, as bytes and times.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "timer/timer_code.h"

namespace pelkam::sim {

using SimTime = std::chrono::steady_clock::time_point;

enum class Behaviour {
    kPrompt,        // answers everything after the answer delay
    kSilent,        // answers nothing
    kWrongConnect,  // answers the connection check with "OK\r"
    kEarlyAnswer,   // answers the 0x01 that starts a probe with "OK"
    kNoCodeAnswer,  // answers the probe but not a timer code
    kSlow,          // answers late, byte by byte
    kVanish,        // goes away in the middle of a timer code
};

// Name as the command line spells it ("prompt", "silent", "wrong-connect", "early", "no-answer",
// "slow", "vanish"), and back; false for an unknown name.
const char* BehaviourName(Behaviour b);
bool ParseBehaviour(const std::string& sz, Behaviour* pBehaviour);

struct DeviceConfig {
    Behaviour behaviour = Behaviour::kPrompt;
    std::string szProduct = "PK-IF1 Timer Interface";  // raw bytes (cp932 allowed)
    std::string szRomVersion = "ROM 1.02";
    std::string szCodeAnswer = "OK";  // sent after a complete timer code
    int nAnswerDelayMs = 20;          // from the request to the first byte of the answer
    int nByteGapMs = 0;               // between two bytes of an answer
    int nVanishAfterBytes = 100;      // timer-code bytes taken before a vanishing device goes

    // The defaults of kSlow: a late start and bytes apart, still within the probe's limits.
    static DeviceConfig ForBehaviour(Behaviour b);
};

// One timer code that arrived, with what the device made of it.
struct ReceivedCode {
    SimTime t{};
    int nBaud = 0;
    std::vector<std::uint8_t> bytes;
    bool bDecoded = false;
    DecodedTimerCode code;
    TimerCodeError error;
};

// A line for a person: what the device understood, did or could not make sense of.
struct DeviceNote {
    SimTime t{};
    bool bEntry = false;  // a decoded timer code (szText is the entry in words)
    std::string szText;
};

// Pure state machine: bytes in with the line speed they came at and their time, bytes out with
// the time they are due. The caller owns the line and the clock.
class CDeviceModel {
  public:
    explicit CDeviceModel(DeviceConfig config = {});

    void OnReceive(const std::uint8_t* pData, std::size_t nLength, int nBaud, SimTime t);
    // RTS seen raised or dropped (only noted; a pseudo-terminal cannot show it).
    void OnRts(bool bOn, SimTime t);

    // When the next answer byte is due, if one is waiting.
    std::optional<SimTime> NextOutputDue() const;
    // The answer bytes due at or before now, in order.
    std::vector<std::uint8_t> TakeOutput(SimTime now);
    struct ScheduledByte {
        SimTime due;
        std::uint8_t c;
    };
    // Every answer byte waiting, with its due time (for a line that delivers them itself).
    std::vector<ScheduledByte> TakeScheduledOutput();

    // Notes since the last call.
    std::vector<DeviceNote> TakeNotes();

    // The end of the run: a transfer still open is noted as not ended.
    void Finish(SimTime t);
    // Transfers begun ('Q' taken), and those not ended by 'a' and then 0x01 at 9600 bit/s (each
    // noted with kUnendedTransferNote and why, when the next command or Finish shows it).
    int GetTransferCount() const { return m_nTransfers; }
    int GetUnendedTransferCount() const { return m_nUnendedTransfers; }

    bool IsVanished() const { return m_bVanished; }
    const std::vector<ReceivedCode>& GetCodes() const { return m_codes; }
    const DeviceConfig& GetConfig() const { return m_config; }
    // The speed at which the device expects the next timer code, and whether it waits for one.
    int GetCodeBaud() const { return m_nCodeBaud; }
    bool IsAwaitingCode() const { return m_bArmed; }

  private:
    // Where the transfer begun by the last 'Q' stands.
    enum class TransferEnd { kNone, kOpen, kClosing /* 'a' taken */ };

    void OnCommand(std::uint8_t c, SimTime t);
    void CheckTransferEnd(std::uint8_t c, SimTime t);
    void NoteUnended(SimTime t, const std::string& szWhy);
    void OnCodeByte(std::uint8_t c, SimTime t);
    void EndCode(SimTime t);
    void Answer(const std::string& szBytes, SimTime t);
    void Note(SimTime t, std::string szText, bool bEntry = false);

    DeviceConfig m_config;
    int m_nCodeBaud = 9600;  // chosen by the last speed letter
    bool m_bArmed = false;   // 'Q' taken: the next bytes at m_nArmedBaud are a timer code
    int m_nArmedBaud = 9600;
    bool m_bAfterEnd = false;  // the last command was 'a': a 0x01 now closes a transfer
    bool m_bVanished = false;
    TransferEnd m_transferEnd = TransferEnd::kNone;
    int m_nTransfers = 0;
    int m_nUnendedTransfers = 0;
    std::vector<std::uint8_t> m_code;
    SimTime m_codeStart{};
    std::vector<ReceivedCode> m_codes;
    std::deque<ScheduledByte> m_out;
    std::vector<DeviceNote> m_notes;
};

// How the note of a transfer that was not ended begins.
inline constexpr const char* kUnendedTransferNote = "transfer not ended with 'a' and 0x01";

// The entry of a decoded code in words, e.g. "ビクター１ 水 21:00-21:54 CH4 標準 Ａ".
std::string DescribeEntry(const DecodedTimerCode& code);
// The same values as key=value pairs for scripts; values the code does not carry read "?".
std::string DescribeEntryFields(const DecodedTimerCode& code);

}  // namespace pelkam::sim
