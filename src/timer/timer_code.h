// The 290-byte timer code: encoder and decoder.
#pragma once

#include <cstdint>
#include <string>

#include "timer/timer_entry.h"

namespace pelkam {

inline constexpr int kTimerCodeLength = 290;

// Appends nBits bit cells of v (least significant bit first) at *pnPos and advances it.
void EmitBits(std::uint8_t* pBuffer, int* pnPos, int v, int nBits);

// Writes the code of the entry at the start of pBuffer (room for 290 bytes); returns 290.
int EncodeTimerCode(std::uint8_t* pBuffer, int nVariant, int nDay, int nStartHour,
                    int nStartMinute, int nEndHour, int nEndMinute, int nChannel, bool bTriple,
                    bool bBs, bool bWeekly, int nWeeksAhead, int nAbCode, int nTargetDay);

// DecodeTimerCode is declared here by its implementation (fields of each frame, the entry values
// the code determines, the first bad offset of a malformed code).

}  // namespace pelkam
