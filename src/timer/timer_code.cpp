// The 290-byte timer code: eight frames of 17 bit cells between a lead-in and closing bytes.
#include "timer/timer_code.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace pelkam {

namespace {

// A bit cell is two bytes: this start byte, then the byte that carries the bit. A 1 goes out as
// 0x25 0x50, a 0 as 0x25 0x15.
constexpr std::uint8_t kCellStart = 0x25;
constexpr std::uint8_t kCellOne = 0x50;
constexpr std::uint8_t kCellZero = 0x15;

// Leaves out the table's last element, so ReadChannelFrame rejects a value that would index it.
constexpr int kBsChannelCount = sizeof kBsChannels / sizeof kBsChannels[0] - 1;

// Split a decimal for its two fields: 59 gives units 9 and tens 5. Tens of 8 or more do not fit
// the 3-bit field, where EmitBits keeps the low three bits.
int Units(int v) { return v % 10; }
int Tens(int v) { return v / 10; }

// Variant 0 carries the repeat code in three bits; 2, 3 and 4 weeks share one value.
int Variant0RepeatField(int nRepeatCode) {
    // The repeat code is 0 for a single recording, 1 for weekly, and the weeks ahead plus 1
    // otherwise. ReadDayFrame undoes this mapping and can report 2 only as a range of weeks.
    if (nRepeatCode == 0) return 0;
    if (nRepeatCode == 1) return 4;
    return 2;
}

}  // namespace

// Writes the low nBits bits of v, lowest first, and moves *pnPos on by two bytes per bit. For v =
// 6 in 4 bits the cells are 0, 1, 1, 0. Higher bits are dropped without notice, and the caller
// must have room for 2 * nBits bytes.
void EmitBits(std::uint8_t* pBuffer, int* pnPos, int v, int nBits) {
    int nPos = *pnPos;
    for (int i = 0; i < nBits; ++i) {
        pBuffer[nPos++] = kCellStart;
        // The remainder of a negative odd number is -1 in C++, so the test is against 0 and not
        // for 1.
        pBuffer[nPos++] = (v % 2 != 0) ? kCellOne : kCellZero;
        v /= 2;
    }
    *pnPos = nPos;
}

// Fills pBuffer, which must hold kTimerCodeLength bytes, and returns the count written. The
// entry's ranges are not checked here: a value too large for its field loses its high bits and
// still yields a code of full length.
int EncodeTimerCode(std::uint8_t* pBuffer, const TimerEntry& e) {
    // Weeks ahead win over the weekly mark: a weekly entry 2 weeks ahead gets code 3, the same as
    // one that is not weekly.
    const int nRepeatCode = e.nWeeksAhead > 0 ? e.nWeeksAhead + 1 : (e.bWeekly ? 1 : 0);
    // A BS channel outside the table (the checks keep it away) goes out as value 70.
    const int nChannelValue = e.bBs ? FindBsChannel(e.nChannel) + kBsChannelValueBase : e.nChannel;
    // Frames 3 to 7 carry a decimal value each: its units in the 4-bit field, its tens in the
    // 3-bit field.
    const int nDecimals[] = {e.nStartHour, e.nStartMinute, e.nEndHour, e.nEndMinute, nChannelValue};

    int nPos = 0;
    pBuffer[nPos++] = kTimerCodeLeadIn[0];
    pBuffer[nPos++] = kTimerCodeLeadIn[1];
    for (int k = 0; k < kTimerCodeFrames; ++k) {
        // EmitBits sends the low bit first, so ReadMark compares cell i with bit i of the mark.
        EmitBits(pBuffer, &nPos, kTimerCodeFrameMark, 8);
        switch (k) {
            case 0:
                EmitBits(pBuffer, &nPos, e.bBs ? kBsFlagValue : 0, 4);
                // Bit 1 is the variant and bit 0 is set when the A/B code is 0, so variant 1 with
                // A/B code 0 sends 3 and variant 0 with another A/B code sends 0.
                EmitBits(pBuffer, &nPos, (e.nVariant != 0 ? 2 : 0) + (e.nAbCode == 0 ? 1 : 0), 3);
                break;
            case 1:
                // The polarity is the reverse of frame 0's: here an A/B code of 0 sends 0 and any
                // other sends 3. ReadTapeFrame holds the two against each other.
                EmitBits(pBuffer, &nPos, e.nAbCode != 0 ? 3 : 0, 4);
                EmitBits(pBuffer, &nPos, e.bTriple ? 0 : 4, 3);
                break;
            case 2:
                if (e.nVariant == 0) {
                    EmitBits(pBuffer, &nPos, e.nDay, 4);
                    EmitBits(pBuffer, &nPos, Variant0RepeatField(nRepeatCode), 3);
                } else if (e.nDay <= DayCode::kSaturday) {
                    // Day 24 sends 4 in four cells, then 2 in two cells. Two bits are enough for
                    // the tens of a day up to 31, which frees the third cell for the weekly bit.
                    EmitBits(pBuffer, &nPos, Units(e.nTargetDay), 4);
                    EmitBits(pBuffer, &nPos, Tens(e.nTargetDay), 2);
                    // Set for repeat code 1 alone, so an entry with weeks ahead sends 0 here, as a
                    // single recording does.
                    EmitBits(pBuffer, &nPos, nRepeatCode == 1 ? 1 : 0, 1);
                } else {
                    // A day pattern has no target day and sends units 1 with tens and weekly bit
                    // 0, whether it is weekly or not. Target day 1 without the weekly bit gives
                    // the same cells, which is why the decoder sets bMaybeDayPattern.
                    EmitBits(pBuffer, &nPos, 1, 4);
                    EmitBits(pBuffer, &nPos, 0, 3);
                }
                break;
            default:
                // Frame 3 takes the first of nDecimals, the start hour, and frame 7 the last, the
                // channel value.
                EmitBits(pBuffer, &nPos, Units(nDecimals[k - 3]), 4);
                EmitBits(pBuffer, &nPos, Tens(nDecimals[k - 3]), 3);
                break;
        }
        EmitBits(pBuffer, &nPos, TimerCodeTrailer(k), 2);
        // The frame's last cell keeps its start byte but loses its bit byte to 0x00, so the
        // trailer's high bit is not in the code. This must come before the separator is written,
        // while nPos - 1 is still that byte.
        pBuffer[nPos - 1] = 0x00;
        // The last frame is followed by the closing bytes instead of a separator, and
        // DecodeTimerCode expects the same.
        if (k < kTimerCodeFrames - 1) {
            pBuffer[nPos++] = kTimerCodeSeparator[0];
            pBuffer[nPos++] = kTimerCodeSeparator[1];
        }
    }
    pBuffer[nPos++] = kTimerCodeClosing[0];
    pBuffer[nPos++] = kTimerCodeClosing[1];
    // The lead-in is 2 bytes, eight frames of 17 two-byte cells are 272, seven separators are 14
    // and the closing is 2: 290 in all.
    return nPos;
}

namespace {

// Reads a code front to back and stops at the first byte that is wrong, so the error names the
// earliest offset.
class CCodeReader {
  public:
    // Keeps the pointers without copying, so the data and the error object must outlive the
    // reader.
    CCodeReader(const std::uint8_t* pData, std::size_t nLength, TimerCodeError* pError)
        : m_pData(pData), m_nLength(nLength), m_pError(pError) {}

    int Pos() const { return m_nPos; }

    // Returns false in every case, so a caller can report and leave in one statement. The format
    // attribute counts the hidden this as argument 1, which makes szFormat argument 3. A null
    // m_pError drops the message, and text beyond 199 characters is cut off.
    bool Fail(int nOffset, const char* szFormat, ...) __attribute__((format(printf, 3, 4))) {
        if (m_pError != nullptr) {
            char sz[200];
            va_list args;
            va_start(args, szFormat);
            std::vsnprintf(sz, sizeof sz, szFormat, args);
            va_end(args);
            m_pError->nOffset = nOffset;
            m_pError->szMessage = sz;
        }
        return false;
    }

    // The byte at the current position, which must be there.
    bool Next(std::uint8_t* pb) {
        // Checked before the read, so a short or empty input fails with the offset just past its
        // last byte.
        if (static_cast<std::size_t>(m_nPos) >= m_nLength) {
            return Fail(m_nPos, "the code ends after %d bytes; a timer code has %d", m_nPos,
                        kTimerCodeLength);
        }
        *pb = m_pData[m_nPos++];
        return true;
    }

    bool Expect(std::uint8_t bExpected, const char* szWhat) {
        std::uint8_t b = 0;
        if (!Next(&b)) return false;
        if (b != bExpected) {
            // Next has already stepped past the byte, hence the - 1 to name its own offset.
            return Fail(m_nPos - 1, "%s: byte 0x%02X where 0x%02X belongs", szWhat, b, bExpected);
        }
        return true;
    }

    // One bit cell; bLast is the frame's last cell, whose second byte is 0x00 and carries no bit.
    bool Cell(int* pnBit, bool bLast, const char* szWhat) {
        if (!Expect(kCellStart, szWhat)) return false;
        std::uint8_t b = 0;
        if (!Next(&b)) return false;
        if (bLast) {
            // No bit can be read from this cell, so *pnBit is set to 1 as a fixed value. A trailer
            // therefore reads as 2 or 3.
            if (b != 0x00) {
                return Fail(m_nPos - 1, "%s: byte 0x%02X where the frame's closing 0x00 belongs",
                            szWhat, b);
            }
            *pnBit = 1;
            return true;
        }
        if (b != kCellOne && b != kCellZero) {
            return Fail(m_nPos - 1, "%s: byte 0x%02X is not a bit (0x50 or 0x15)", szWhat, b);
        }
        *pnBit = b == kCellOne ? 1 : 0;
        return true;
    }

    // The inverse of EmitBits: the first cell is bit 0, so cells 0, 1, 1, 0 give 6. On failure
    // *pnValue keeps its old value.
    bool Field(int nBits, int* pnValue, const char* szWhat) {
        int nValue = 0;
        for (int i = 0; i < nBits; ++i) {
            int nBit = 0;
            if (!Cell(&nBit, false, szWhat)) return false;
            nValue |= nBit << i;
        }
        *pnValue = nValue;
        return true;
    }

  private:
    const std::uint8_t* m_pData;
    std::size_t m_nLength;
    TimerCodeError* m_pError;
    int m_nPos = 0;
};

const char* const kMarkNames[kTimerCodeFrames] = {"frame 0 mark", "frame 1 mark", "frame 2 mark",
                                                  "frame 3 mark", "frame 4 mark", "frame 5 mark",
                                                  "frame 6 mark", "frame 7 mark"};
const char* const kTrailerNames[kTimerCodeFrames] = {
    "frame 0 trailer", "frame 1 trailer", "frame 2 trailer", "frame 3 trailer",
    "frame 4 trailer", "frame 5 trailer", "frame 6 trailer", "frame 7 trailer"};

// Compares cell by cell rather than as a whole value, so that the error points at the first cell
// that differs. The message counts cells from 1.
bool ReadMark(CCodeReader& r, int k) {
    const char* szWhat = kMarkNames[k];
    for (int i = 0; i < 8; ++i) {
        int nBit = 0;
        if (!r.Cell(&nBit, false, szWhat)) return false;
        int nWant = (kTimerCodeFrameMark >> i) & 1;
        if (nBit != nWant) {
            return r.Fail(r.Pos() - 1, "%s: cell %d is %d where the mark 0xE7 has %d", szWhat,
                          i + 1, nBit, nWant);
        }
    }
    return true;
}

// Only the low bit can be checked against TimerCodeTrailer(k). It is compared before the second
// cell is read, so that the earlier offset is reported.
bool ReadTrailer(CCodeReader& r, int k, int* pnTrailer) {
    const char* szWhat = kTrailerNames[k];
    int nLow = 0, nHigh = 0;
    if (!r.Cell(&nLow, false, szWhat)) return false;
    int nWant = TimerCodeTrailer(k);
    if (nLow != (nWant & 1)) {
        // Shows the trailer as 2 + nLow because the high bit counts as 1.
        return r.Fail(r.Pos() - 1, "%s: trailer %d where %d belongs", szWhat, 2 + nLow, nWant);
    }
    if (!r.Cell(&nHigh, true, szWhat)) return false;
    *pnTrailer = nLow | (nHigh << 1);
    return true;
}

// A time or channel frame: units in 4 bits (a decimal digit), tens in 3 bits, value up to nMax.
bool ReadNumber(CCodeReader& r, TimerCodeFrame& frame, const char* szWhat, int nMax, int* pnValue) {
    // Taken before the cells are read, so both errors below name the number's first byte.
    int nOffset = r.Pos();
    if (!r.Field(4, &frame.nField4, szWhat)) return false;
    // Four bits reach 15; without this check, units 12 with tens 1 would pass as 22, a second code
    // for the same number.
    if (frame.nField4 > 9) {
        return r.Fail(nOffset, "%s: units %d is not a decimal digit", szWhat, frame.nField4);
    }
    if (!r.Field(3, &frame.nField3, szWhat)) return false;
    *pnValue = frame.nField3 * 10 + frame.nField4;
    // Catches what the digits alone allow: tens 2 and units 4 make 24, too large for a start hour
    // but accepted for an end hour.
    if (*pnValue > nMax) {
        return r.Fail(nOffset, "%s: %d is out of range 0-%d", szWhat, *pnValue, nMax);
    }
    return true;
}

// The layout of this frame depends on code.nVariant, so frame 0 must have been read before.
bool ReadDayFrame(CCodeReader& r, DecodedTimerCode& code) {
    TimerCodeFrame& frame = code.frames[2];
    int nOffset = r.Pos();
    if (code.nVariant == 0) {
        if (!r.Field(4, &frame.nField4, "frame 2 day")) return false;
        if (frame.nField4 > DayCode::kMonToFri) {
            return r.Fail(nOffset, "frame 2 day: %d is not a day code 0-9", frame.nField4);
        }
        code.nDay = frame.nField4;
        code.szUndetermined.push_back("variant 0 does not send the target day");
        int nRepeatOffset = r.Pos();
        if (!r.Field(3, &frame.nField3, "frame 2 repeat")) return false;
        // Values other than the three that Variant0RepeatField produces are refused.
        switch (frame.nField3) {
            case 0:
                code.bWeekly = false;
                code.nWeeksAhead = 0;
                break;
            case 4:
                code.bWeekly = true;
                code.nWeeksAhead = 0;
                break;
            // One value stands for 1, 2 or 3 weeks, so the result is a range, and bWeekly and
            // nWeeksAhead are not set.
            case 2:
                code.nWeeksAheadMin = 1;
                code.nWeeksAheadMax = 3;
                code.szUndetermined.push_back(
                    "weeks ahead 1, 2 and 3 send the same code, with or without weekly");
                break;
            default:
                return r.Fail(nRepeatOffset, "frame 2 repeat: %d is not 0, 4 or 2", frame.nField3);
        }
        return true;
    }

    code.szUndetermined.push_back("variant 1 does not send the weekday, only the target day");
    if (!r.Field(4, &frame.nField4, "frame 2 target day")) return false;
    if (frame.nField4 > 9) {
        return r.Fail(nOffset, "frame 2 target day: units %d is not a decimal digit",
                      frame.nField4);
    }
    int nTens = 0, nWeeklyBit = 0;
    if (!r.Field(2, &nTens, "frame 2 target day")) return false;
    int nTargetDay = nTens * 10 + frame.nField4;
    // The two fields can spell 0 to 39. The month is not in the code, so 31 passes whatever the
    // month.
    if (nTargetDay < 1 || nTargetDay > 31) {
        return r.Fail(nOffset, "frame 2 target day: %d is not a day of the month", nTargetDay);
    }
    if (!r.Field(1, &nWeeklyBit, "frame 2 weekly bit")) return false;
    // Puts the three cells together again as one field: day 24 with the weekly bit gives 2 | 4 =
    // 6.
    frame.nField3 = nTens | (nWeeklyBit << 2);
    code.nTargetDay = nTargetDay;
    // The encoder sets this bit only when there are no weeks ahead, so it settles both values.
    // Without it, the weeks can be anything from 0 to 3.
    if (nWeeklyBit == 1) {
        code.bWeekly = true;
        code.nWeeksAhead = 0;
    } else {
        code.nWeeksAheadMin = 0;
        code.nWeeksAheadMax = 3;
        code.szUndetermined.push_back(
            "variant 1 does not send the weeks ahead, and sends weekly only for this week");
        // Tested only without the weekly bit, since a day pattern goes out with that bit 0.
        if (nTargetDay == 1) {
            code.bMaybeDayPattern = true;
            code.szUndetermined.push_back(
                "a day pattern (7, 8 or 9) sends the same frame as target day 1");
        }
    }
    return true;
}

// Frame 0: the BS flag, then the variant and the A/B code in one field.
bool ReadFlagsFrame(CCodeReader& r, DecodedTimerCode& code) {
    TimerCodeFrame& frame = code.frames[0];
    int nOffset = r.Pos();
    if (!r.Field(4, &frame.nField4, "frame 0 BS flag")) return false;
    if (frame.nField4 != 0 && frame.nField4 != kBsFlagValue) {
        return r.Fail(nOffset, "frame 0 BS flag: %d is neither 0 nor %d", frame.nField4,
                      kBsFlagValue);
    }
    code.bBs = frame.nField4 == kBsFlagValue;
    if (!r.Field(3, &frame.nField3, "frame 0 variant and A/B code")) return false;
    if (frame.nField3 > 3) {
        // The offset skips the four cells of the BS flag, 8 bytes, to reach this field's first
        // byte.
        return r.Fail(nOffset + 8, "frame 0 variant and A/B code: %d is not 0-3", frame.nField3);
    }
    code.nVariant = (frame.nField3 & 2) ? 1 : 0;
    // A set bit stands for A/B code 0. Any nonzero A/B code of an entry comes back as 1.
    code.nAbCode = (frame.nField3 & 1) ? 0 : 1;
    return true;
}

// Frame 1: the A/B code again, which must agree with frame 0's, and the tape mode.
bool ReadTapeFrame(CCodeReader& r, DecodedTimerCode& code) {
    TimerCodeFrame& frame = code.frames[1];
    int nOffset = r.Pos();
    if (!r.Field(4, &frame.nField4, "frame 1 A/B code")) return false;
    // Relies on nAbCode from frame 0, so the frames have to be read in order.
    int nWant = code.nAbCode != 0 ? 3 : 0;
    if (frame.nField4 != nWant) {
        return r.Fail(nOffset, "frame 1 A/B code: %d where frame 0's A/B code gives %d",
                      frame.nField4, nWant);
    }
    if (!r.Field(3, &frame.nField3, "frame 1 tape mode")) return false;
    if (frame.nField3 != 0 && frame.nField3 != 4) {
        return r.Fail(nOffset + 8, "frame 1 tape mode: %d is neither 0 nor 4", frame.nField3);
    }
    code.bTriple = frame.nField3 == 0;
    return true;
}

// Frame 7: a channel number, or a BS channel's value in the table; a channel below 20 reads the
// same as the one 80 above it, since only three bits of the tens are sent.
bool ReadChannelFrame(CCodeReader& r, DecodedTimerCode& code) {
    int nOffset = r.Pos();
    int nValue = 0;
    // Tens of at most 7 and units of at most 9 cannot exceed 79, so what can fail here is a bad
    // cell, missing bytes or units above 9.
    if (!ReadNumber(r, code.frames[7], "frame 7 channel", 79, &nValue)) return false;
    if (code.bBs) {
        int nIndex = nValue - kBsChannelValueBase;
        if (nIndex < 0 || nIndex >= kBsChannelCount) {
            return r.Fail(nOffset, "frame 7 channel: BS channel value %d is not %d-%d", nValue,
                          kBsChannelValueBase, kBsChannelValueBase + kBsChannelCount - 1);
        }
        code.nChannel = kBsChannels[nIndex];
        return true;
    }
    code.nChannel = nValue;
    // Channel 85 has tens 8, binary 1000, whose low three bits are 0, so it is sent as 5. The
    // lower reading goes to nChannel and the other to nChannelAlias; from 20 to 79 there is no
    // such alias.
    if (nValue <= 19) {
        code.nChannelAlias = nValue + 80;
        code.szUndetermined.push_back(
            "channel " + std::to_string(nValue + 80) +
            " sends the same code (only three bits of the tens are sent)");
    }
    return true;
}

// The fields between frame k's mark and its trailer; frames 3 to 6 are the start and end times.
bool ReadFrameFields(CCodeReader& r, int k, DecodedTimerCode& code) {
    TimerCodeFrame& frame = code.frames[k];
    switch (k) {
        case 0:
            return ReadFlagsFrame(r, code);
        case 1:
            return ReadTapeFrame(r, code);
        case 2:
            return ReadDayFrame(r, code);
        case 3:
            return ReadNumber(r, frame, "frame 3 start hour", 23, &code.nStartHour);
        case 4:
            return ReadNumber(r, frame, "frame 4 start minute", 59, &code.nStartMinute);
        case 5:
            // Hour 24 is allowed for the end alone; the start hour stops at 23.
            return ReadNumber(r, frame, "frame 5 end hour", 24, &code.nEndHour);
        case 6:
            return ReadNumber(r, frame, "frame 6 end minute", 59, &code.nEndMinute);
        default:
            return ReadChannelFrame(r, code);
    }
}

bool ReadFrame(CCodeReader& r, int k, DecodedTimerCode& code) {
    // The && chain keeps byte order and stops at the first part that fails, leaving the error that
    // part set.
    return ReadMark(r, k) && ReadFrameFields(r, k, code) &&
           ReadTrailer(r, k, &code.frames[k].nTrailer);
}

}  // namespace

// Decodes into a local and hands it over only after the whole input has passed, so *pCode is
// untouched on failure. Both pCode and pError may be null, which leaves a plain validity check.
bool DecodeTimerCode(const std::uint8_t* pData, std::size_t nLength, DecodedTimerCode* pCode,
                     TimerCodeError* pError) {
    CCodeReader r(pData, nLength, pError);
    DecodedTimerCode code;
    if (!r.Expect(kTimerCodeLeadIn[0], "lead-in") || !r.Expect(kTimerCodeLeadIn[1], "lead-in")) {
        return false;
    }
    // Frame 0 must come first: frame 1 checks its A/B code, frame 2 its variant and frame 7 its BS
    // flag.
    for (int k = 0; k < kTimerCodeFrames; ++k) {
        if (!ReadFrame(r, k, code)) return false;
        if (k < kTimerCodeFrames - 1) {
            if (!r.Expect(kTimerCodeSeparator[0], "separator") ||
                !r.Expect(kTimerCodeSeparator[1], "separator")) {
                return false;
            }
        }
    }
    if (!r.Expect(kTimerCodeClosing[0], "closing bytes") ||
        !r.Expect(kTimerCodeClosing[1], "closing bytes")) {
        return false;
    }
    // By now exactly kTimerCodeLength bytes have been consumed, so that offset is the first
    // surplus byte. Input that is too short has already failed in Next.
    if (nLength > static_cast<std::size_t>(kTimerCodeLength)) {
        return r.Fail(kTimerCodeLength, "%zu surplus byte(s) follow the closing bytes",
                      nLength - kTimerCodeLength);
    }
    if (pCode != nullptr) *pCode = std::move(code);
    return true;
}

}  // namespace pelkam
