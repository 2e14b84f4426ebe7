// The interface device's behaviour: command bytes, speed changes, timer codes and answers.
#include "sim/device_model.h"

#include <cstdio>
#include <utility>

#include "device/device_link.h"
#include "timer/list_row.h"

namespace pelkam::sim {

namespace {

// Plays the far end of a serial line as a state machine without a thread, clock or port of its
// own. Each received byte is judged by the speed it came at: it joins an armed timer code, counts
// as a command at the control speed, or is just noted. Commands pick the code speed, arm the code
// and queue answers; a full code is decoded, stored and answered. Answers wait in m_out with their
// due times until the caller takes them, and m_notes gathers the text meant for people.
struct BehaviourNameEntry {
    Behaviour b;
    const char* sz;
};
// One table serves both directions, so a name printed by BehaviourName is accepted by
// ParseBehaviour. A new Behaviour needs a row here, or its name reads "?" and it cannot be chosen
// by name.
constexpr BehaviourNameEntry kBehaviourNames[] = {
    {Behaviour::kPrompt, "prompt"},
    {Behaviour::kSilent, "silent"},
    {Behaviour::kWrongConnect, "wrong-connect"},
    {Behaviour::kEarlyAnswer, "early"},
    {Behaviour::kNoCodeAnswer, "no-answer"},
    {Behaviour::kSlow, "slow"},
    {Behaviour::kVanish, "vanish"},
};

std::string Hex(std::uint8_t c) {
    char sz[8];
    std::snprintf(sz, sizeof sz, "0x%02X", c);
    return sz;
}

}  // namespace

const char* BehaviourName(Behaviour b) {
    for (const auto& e : kBehaviourNames) {
        if (e.b == b) return e.sz;
    }
    return "?";
}

// An unknown name leaves *pBehaviour untouched, so the caller's earlier value survives. The match
// is exact, including case.
bool ParseBehaviour(const std::string& sz, Behaviour* pBehaviour) {
    for (const auto& e : kBehaviourNames) {
        if (sz == e.sz) {
            *pBehaviour = e.b;
            return true;
        }
    }
    return false;
}

DeviceConfig DeviceConfig::ForBehaviour(Behaviour b) {
    DeviceConfig config;
    config.behaviour = b;
    if (b == Behaviour::kSlow) {
        // 1.5 s to start and 60 ms apart: never a whole silent tick inside an answer, and the
        // answer still starts within the probe's 3 s.
        config.nAnswerDelayMs = 1500;
        config.nByteGapMs = 60;
    }
    return config;
}

CDeviceModel::CDeviceModel(DeviceConfig config) : m_config(std::move(config)) {}

void CDeviceModel::Note(SimTime t, std::string szText, bool bEntry) {
    m_notes.push_back({t, bEntry, std::move(szText)});
}

// Hands the notes over and leaves the list empty in one step, so each note is delivered once.
std::vector<DeviceNote> CDeviceModel::TakeNotes() { return std::exchange(m_notes, {}); }

void CDeviceModel::OnRts(bool bOn, SimTime t) {
    (void)bOn;
    (void)t;
}

void CDeviceModel::OnReceive(const std::uint8_t* pData, std::size_t nLength, int nBaud, SimTime t) {
    // The vanished state is tested before each byte, so the rest of a block is dropped once the
    // device goes in the middle of it.
    for (std::size_t i = 0; i < nLength && !m_bVanished; ++i) {
        const std::uint8_t c = pData[i];
        // This test must come before the command test. When a code is armed at the control speed
        // itself, both would match, and code bytes would be taken for commands.
        if (m_bArmed && nBaud == m_nArmedBaud) {
            OnCodeByte(c, t);
        } else if (nBaud == kControlBaud) {
            // A command in the middle of an armed code abandons the partial code, and the byte is
            // still carried out as a command below.
            if (m_bArmed) {
                Note(t, "timer code cut short after " + std::to_string(m_code.size()) +
                            " bytes: a command came at 9600 bit/s");
                m_bArmed = false;
                m_code.clear();
            }
            OnCommand(c, t);
        } else {
            // The device listens at 9600 bit/s unless it waits for a code at the chosen speed.
            Note(t, "byte " + Hex(c) + " at " + std::to_string(nBaud) +
                        " bit/s not understood (listening at " +
                        std::to_string(m_bArmed ? m_nArmedBaud : kControlBaud) + " bit/s)");
        }
    }
}

void CDeviceModel::NoteUnended(SimTime t, const std::string& szWhy) {
    ++m_nUnendedTransfers;
    Note(t, std::string(kUnendedTransferNote) + " at 9600 bit/s: " + szWhy);
}

// Follows a transfer through kOpen, kClosing and back to kNone. For example 'Q', 'a', 0x01 ends
// without a note, while 'Q' followed by a speed letter is counted as unended at that letter. Any
// fault ends the tracking, so one transfer is counted at most once.
void CDeviceModel::CheckTransferEnd(std::uint8_t c, SimTime t) {
    if (m_transferEnd == TransferEnd::kOpen && c == kCmdEnd) {
        m_transferEnd = TransferEnd::kClosing;
    } else if (m_transferEnd == TransferEnd::kClosing && c == kCmdReset) {
        m_transferEnd = TransferEnd::kNone;
    } else if (m_transferEnd != TransferEnd::kNone) {
        NoteUnended(t, m_transferEnd == TransferEnd::kOpen
                           ? Hex(c) + " came where 'a' belongs"
                           : "'a' came, then " + Hex(c) + " where 0x01 belongs");
        m_transferEnd = TransferEnd::kNone;
    }
    // Runs after the checks above, so a 'Q' that interrupts an open transfer first closes the old
    // one as unended and then opens the new one.
    if (c == kCmdCode) {
        m_transferEnd = TransferEnd::kOpen;
        ++m_nTransfers;
    }
}

// Setting the state to kNone keeps a second call from counting the same transfer again. A vanished
// device reports nothing, since it could not have taken the closing bytes.
void CDeviceModel::Finish(SimTime t) {
    if (!m_bVanished && m_transferEnd != TransferEnd::kNone) {
        NoteUnended(
            t, m_transferEnd == TransferEnd::kOpen ? "neither came" : "'a' came, 0x01 did not");
    }
    m_transferEnd = TransferEnd::kNone;
}

void CDeviceModel::OnCommand(std::uint8_t c, SimTime t) {
    CheckTransferEnd(c, t);
    // Read and cleared on every command, so just the command directly after 'a' sees true.
    const bool bAfterEnd = std::exchange(m_bAfterEnd, false);
    const Behaviour b = m_config.behaviour;
    switch (c) {
        case kCmdSpeed19200:
            m_nCodeBaud = 19200;
            break;
        case kCmdSpeed28800:
            m_nCodeBaud = 28800;
            break;
        case kCmdSpeed38400:
            m_nCodeBaud = 38400;
            break;
        case kCmdCode:
            m_bArmed = true;
            // The speed is copied here, so the code is matched against the speed chosen before
            // 'Q'.
            m_nArmedBaud = m_nCodeBaud;
            m_code.clear();
            m_codeStart = t;
            Note(t, "waiting for a timer code at " + std::to_string(m_nArmedBaud) + " bit/s");
            break;
        case kCmdEnd:
            m_bAfterEnd = true;
            // The chosen speed lasts until 'a'; the next code needs a new speed letter or is
            // expected at the control speed.
            m_nCodeBaud = kControlBaud;
            break;
        case kCmdReset:
            // A 0x01 right after 'a' closes a transfer and gets no answer, even from the early
            // device; any other 0x01 does.
            if (b == Behaviour::kEarlyAnswer && !bAfterEnd) Answer("OK", t);
            break;
        case kCmdConnect:
            if (b == Behaviour::kWrongConnect) {
                Answer("OK\r", t);
            } else if (b != Behaviour::kSilent) {
                Answer("OK", t);
            }
            break;
        case kCmdProduct:
            if (b != Behaviour::kSilent) Answer(m_config.szProduct, t);
            break;
        case kCmdRomVersion:
            if (b != Behaviour::kSilent) Answer(m_config.szRomVersion, t);
            break;
        default:
            Note(t, "unknown command " + Hex(c));
            break;
    }
}

void CDeviceModel::OnCodeByte(std::uint8_t c, SimTime t) {
    m_code.push_back(c);
    // Checked before the length, so a limit equal to the code length still vanishes. A limit above
    // it is never reached, because EndCode empties the buffer first, and a limit of 0 acts on the
    // first byte.
    if (m_config.behaviour == Behaviour::kVanish &&
        static_cast<int>(m_code.size()) >= m_config.nVanishAfterBytes) {
        m_bVanished = true;
        m_bArmed = false;
        // Answers still waiting are lost with the device.
        m_out.clear();
        Note(t, "device gone after " + std::to_string(m_code.size()) + " bytes of a timer code");
        return;
    }
    if (static_cast<int>(m_code.size()) == kTimerCodeLength) EndCode(t);
}

void CDeviceModel::EndCode(SimTime t) {
    // From here bytes are commands again, but m_transferEnd stays open until 'a' and 0x01 arrive.
    m_bArmed = false;
    ReceivedCode rc;
    rc.t = t;
    rc.nBaud = m_nArmedBaud;
    rc.bytes = std::exchange(m_code, {});
    rc.bDecoded = DecodeTimerCode(rc.bytes.data(), rc.bytes.size(), &rc.code, &rc.error);
    const std::string szAt = " at " + std::to_string(rc.nBaud) + " bit/s";
    if (rc.bDecoded) {
        Note(t, "timer code" + szAt + ": " + DescribeEntry(rc.code), true);
    } else {
        Note(t, "malformed timer code" + szAt + ": offset " + std::to_string(rc.error.nOffset) +
                    ": " + rc.error.szMessage);
    }
    // Malformed codes are stored and answered as well; bDecoded tells them apart.
    m_codes.push_back(std::move(rc));
    const Behaviour b = m_config.behaviour;
    if (b != Behaviour::kSilent && b != Behaviour::kNoCodeAnswer) Answer(m_config.szCodeAnswer, t);
}

void CDeviceModel::Answer(const std::string& szBytes, SimTime t) {
    SimTime due = t + std::chrono::milliseconds(m_config.nAnswerDelayMs);
    // A new answer never overtakes one still going out.
    if (!m_out.empty() && m_out.back().due > due) due = m_out.back().due;
    // With a delay of 1500 ms and a gap of 60 ms, "OK" to a request at time 0 is due at 1500 and
    // 1560 ms.
    for (char ch : szBytes) {
        m_out.push_back({due, static_cast<std::uint8_t>(ch)});
        due += std::chrono::milliseconds(m_config.nByteGapMs);
    }
}

std::optional<SimTime> CDeviceModel::NextOutputDue() const {
    if (m_out.empty()) return std::nullopt;
    return m_out.front().due;
}

std::vector<CDeviceModel::ScheduledByte> CDeviceModel::TakeScheduledOutput() {
    std::vector<ScheduledByte> out(m_out.begin(), m_out.end());
    m_out.clear();
    return out;
}

std::vector<std::uint8_t> CDeviceModel::TakeOutput(SimTime now) {
    std::vector<std::uint8_t> bytes;
    // Stops at the first byte not yet due, which relies on m_out being in due order.
    while (!m_out.empty() && m_out.front().due <= now) {
        bytes.push_back(m_out.front().c);
        m_out.pop_front();
    }
    return bytes;
}

namespace {

std::string Time(int nHour, int nMinute) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "%d:%02d", nHour, nMinute);
    return sz;
}

}  // namespace

std::string DescribeEntry(const DecodedTimerCode& c) {
    std::string sz = c.nVariant == 0 ? "ビクター１" : "ビクター2";
    // The range check guards the index into kDayTexts; a day outside 0 to 9 is left out of the
    // text.
    if (c.nDay && *c.nDay >= 0 && *c.nDay <= 9) {
        sz += " ";
        sz += kDayTexts[*c.nDay];
    }
    if (c.nTargetDay) {
        sz += " day " + std::to_string(*c.nTargetDay);
        if (c.bMaybeDayPattern) sz += " (or a day pattern)";
    }
    sz += " " + Time(c.nStartHour, c.nStartMinute) + "-" + Time(c.nEndHour, c.nEndMinute);
    sz += c.bBs ? " BS" + std::to_string(c.nChannel) : " CH" + std::to_string(c.nChannel);
    sz += c.bTriple ? " ３倍" : " 標準";
    sz += c.nAbCode == 0 ? " Ａ" : " Ｂ";
    if (c.bWeekly && *c.bWeekly) sz += " 毎週";
    if (c.nWeeksAhead) {
        // A known 0 prints nothing; the range below is used when the code leaves the number of
        // weeks open.
        if (*c.nWeeksAhead > 0) sz += " " + std::to_string(*c.nWeeksAhead) + " weeks ahead";
    } else if (c.nWeeksAheadMax > 0) {
        sz += " " + std::to_string(c.nWeeksAheadMin) + "-" + std::to_string(c.nWeeksAheadMax) +
              " weeks ahead";
    }
    return sz;
}

std::string DescribeEntryFields(const DecodedTimerCode& c) {
    auto opt = [](const std::optional<int>& v) {
        return v ? std::to_string(*v) : std::string("?");
    };
    std::string sz = "variant=" + std::to_string(c.nVariant);
    sz += " day=" + opt(c.nDay);
    sz += " target=" + opt(c.nTargetDay);
    sz += " start=" + Time(c.nStartHour, c.nStartMinute);
    sz += " end=" + Time(c.nEndHour, c.nEndMinute);
    sz += " channel=" + std::to_string(c.nChannel);
    sz += " bs=" + std::to_string(c.bBs ? 1 : 0);
    sz += " triple=" + std::to_string(c.bTriple ? 1 : 0);
    sz += " ab=" + std::to_string(c.nAbCode);
    sz += " weekly=" + (c.bWeekly ? std::to_string(*c.bWeekly ? 1 : 0) : std::string("?"));
    sz += " weeks=" + opt(c.nWeeksAhead);
    return sz;
}

}  // namespace pelkam::sim
