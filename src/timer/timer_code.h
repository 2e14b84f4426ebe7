// The 290-byte timer code: encoder and decoder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "timer/timer_entry.h"

namespace pelkam {

// The shape of every code: lead-in, eight frames of 17 bit cells with a separator between two
// frames, closing bytes. A bit cell is 0x25 followed by 0x50 (1) or 0x15 (0); a field of n bits is
// n cells, least significant bit first; the last byte of every frame is 0x00 instead of the second
// byte of its last cell.
inline constexpr int kTimerCodeLength = 290;
inline constexpr int kTimerCodeFrames = 8;
inline constexpr int kTimerCodeFrameLength = 34;  // 17 cells
inline constexpr std::uint8_t kTimerCodeLeadIn[2] = {0x85, 0xEB};
inline constexpr std::uint8_t kTimerCodeSeparator[2] = {0x05, 0x00};
inline constexpr std::uint8_t kTimerCodeClosing[2] = {0x40, 0x00};
inline constexpr int kTimerCodeFrameMark = 0xE7;  // cells 1-8 of every frame
inline constexpr int kBsFlagValue = 13;           // frame 0's 4-bit field when the channel is BS
inline constexpr int kBsChannelValueBase = 71;    // channel value of BS index 0

// Offset of frame k (0..7) in the code.
constexpr int TimerCodeFrameOffset(int k) { return 2 + 36 * k; }
// The 2-bit trailer of frame k: 3 in frames 3 and 5, 2 in the others.
constexpr int TimerCodeTrailer(int k) { return (k == 3 || k == 5) ? 3 : 2; }

// Appends nBits bit cells of v (least significant bit first) at *pnPos and advances it.
void EmitBits(std::uint8_t* pBuffer, int* pnPos, int v, int nBits);

// Writes the code of the entry at the start of pBuffer (room for 290 bytes); returns 290. Trusts
// the entry to have passed CheckEditorEntry or CheckListRow. nTargetMonth is not sent.
int EncodeTimerCode(std::uint8_t* pBuffer, const TimerEntry& entry);

// The two data fields and the trailer of one frame, as sent. In frame 2 of variant 1 with a
// weekday, nField3 holds the tens of the target day in bits 0-1 and the weekly bit in bit 2.
struct TimerCodeFrame {
    int nField4 = 0;  // cells 9-12
    int nField3 = 0;  // cells 13-15
    int nTrailer = 0;
};

// What a well-formed code says about the entry that was encoded. A value the code does not carry
// is std::nullopt, and szUndetermined says in words what is lost:
// - variant 0 sends one frame 2 for 1, 2 and 3 weeks ahead, with or without the weekly flag;
// - variant 1 sends no weekday and no weeks ahead, only the day of the month they lead to, and
//   its weekly bit only for an entry of this week;
// - variant 1 sends a day pattern (7, 8, 9) exactly as target day 1 without the weekly bit;
// - only three bits of the channel's tens go out, so a channel 80-99 reads as 0-19.
struct DecodedTimerCode {
    std::array<TimerCodeFrame, kTimerCodeFrames> frames{};

    int nVariant = 0;  // 0 or 1
    int nAbCode = 0;   // 0 "Ａ", 1 "Ｂ"
    bool bTriple = false;
    bool bBs = false;
    // The BS channel number when bBs is set, else the channel value as sent (0..79).
    int nChannel = 0;
    // The channel 80..99 that sends the same code as nChannel 0..19 (not BS), if any.
    std::optional<int> nChannelAlias;

    std::optional<int> nDay;        // variant 0: the DayCode 0..9
    std::optional<int> nTargetDay;  // variant 1: the day of the month 1..31
    bool bMaybeDayPattern = false;  // variant 1: nTargetDay 1 may be a day pattern
    std::optional<bool> bWeekly;
    std::optional<int> nWeeksAhead;
    int nWeeksAheadMin = 0;  // the weeks ahead that fit the code
    int nWeeksAheadMax = 0;

    int nStartHour = 0;
    int nStartMinute = 0;
    int nEndHour = 0;
    int nEndMinute = 0;

    std::vector<std::string> szUndetermined;
};

// Why a code is not well formed: the offset of the first byte that is wrong (the code's length
// when it ends too early, 290 when it goes on too long) and the reason in words.
struct TimerCodeError {
    int nOffset = -1;
    std::string szMessage;
};

// Decodes a timer code of nLength bytes. Well formed means exactly what EncodeTimerCode writes
// for an entry that passes the checks: the fixed bytes and bit cells in place, each field holding
// a value that an encoded entry can give (frame marks, trailers, A/B code in frames 0 and 1
// agreeing, decimal digits, times within their ranges, a BS channel of the table, a target day
// 1-31). Returns true and fills *pCode, or false and fills *pError (either pointer may be null).
bool DecodeTimerCode(const std::uint8_t* pData, std::size_t nLength, DecodedTimerCode* pCode,
                     TimerCodeError* pError);

}  // namespace pelkam
