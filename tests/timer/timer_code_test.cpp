// The timer code: two codes known byte for byte, the fixed shape, decoding and its errors.
#include "timer/timer_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/example_entries.h"

namespace pelkam {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads hex numbers parted by white space until the text ends or a token is not hex. A typing slip
// in a literal therefore shortens the result, which is why the long code below has its size
// checked.
Bytes FromHex(const std::string& szHex) {
    Bytes bytes;
    std::istringstream in(szHex);
    unsigned n;
    while (in >> std::hex >> n) bytes.push_back(static_cast<std::uint8_t>(n));
    return bytes;
}

// Encodes into a buffer with 16 spare bytes of 0xCC, so that writing one byte too many changes a
// known value instead of foreign memory. The spare bytes are cut off before the code is returned.
Bytes Encode(const TimerEntry& e) {
    Bytes code(kTimerCodeLength + 16, 0xCC);
    int nLength = EncodeTimerCode(code.data(), e);
    EXPECT_EQ(nLength, kTimerCodeLength);
    EXPECT_EQ(code[kTimerCodeLength], 0xCC) << "wrote past the code";
    code.resize(kTimerCodeLength);
    return code;
}

// Copies frame k without the two bytes that follow it. Frame k starts at 2 + 36 * k and is 34
// bytes long, so frame 2 covers bytes 74 to 107.
Bytes Frame(const Bytes& code, int k) {
    auto it = code.begin() + TimerCodeFrameOffset(k);
    return Bytes(it, it + kTimerCodeFrameLength);
}

using testing::kFriBs11;
using testing::kWedCh4;

// The 16 bytes that open each frame. Bits are sent as pairs, 25 50 for one and 25 15 for zero, so
// this reads 1 1 1 0 0 1 1 1.
const char* const kMark = "25 50 25 50 25 50 25 15 25 15 25 50 25 50 25 50 ";

// After the mark, a frame holds a four-bit field, a three-bit field and a trailer bit, low bits
// first. Frame 3 shows the start hour: 1 0 0 0 is 1 and 0 1 0 is 2, units before tens, so 21.
// Frame 6 gives 4 and 5, the end minute 54.
TEST(EncodeTimerCodeTest, WednesdayChannel4CodeByteForByte) {
    const std::string szSep = "05 00 ";
    const std::string szCode =
        std::string("85 EB ") + kMark + "25 15 25 15 25 15 25 15 25 50 25 15 25 15 25 15 25 00 " +
        szSep + kMark + "25 15 25 15 25 15 25 15 25 15 25 15 25 50 25 15 25 00 " + szSep + kMark +
        "25 50 25 50 25 15 25 15 25 15 25 15 25 15 25 15 25 00 " + szSep + kMark +
        "25 50 25 15 25 15 25 15 25 15 25 50 25 15 25 50 25 00 " + szSep + kMark +
        "25 15 25 15 25 15 25 15 25 15 25 15 25 15 25 15 25 00 " + szSep + kMark +
        "25 50 25 15 25 15 25 15 25 15 25 50 25 15 25 50 25 00 " + szSep + kMark +
        "25 15 25 15 25 50 25 15 25 50 25 15 25 50 25 15 25 00 " + szSep + kMark +
        "25 15 25 15 25 50 25 15 25 15 25 15 25 15 25 15 25 00 " + "40 00";
    Bytes expected = FromHex(szCode);
    // Checks the literal itself: 2 lead-in bytes, 8 frames of 34, 7 separators of 2 and 2 closing
    // bytes make 290.
    ASSERT_EQ(expected.size(), 290u);
    EXPECT_EQ(Encode(kWedCh4), expected);
}

// Covers the frames that differ in kind from the Wednesday code. Frame 0 carries 13 and 2, where
// 13 marks BS. Frame 7 carries 6 and 7: channel 11 has index 5 in the BS table and is sent as
// index plus one, with 7 in place of the tens.
TEST(EncodeTimerCodeTest, FridayBs11WeeklyCodeFrames) {
    Bytes code = Encode(kFriBs11);
    EXPECT_EQ(Frame(code, 0), FromHex(std::string(kMark) +
                                      "25 50 25 15 25 50 25 50 25 15 25 50 25 15 25 15 25 00"));
    EXPECT_EQ(Frame(code, 2), FromHex(std::string(kMark) +
                                      "25 50 25 50 25 50 25 15 25 50 25 15 25 50 25 15 25 00"));
    EXPECT_EQ(Frame(code, 7), FromHex(std::string(kMark) +
                                      "25 15 25 50 25 50 25 15 25 50 25 50 25 50 25 15 25 00"));
}

TEST(EmitBitsTest, LeastSignificantBitFirstAndHighBitsDropped) {
    std::uint8_t buf[8] = {};
    int nPos = 0;
    // 0x1D is 11101 in binary; its three low bits 1 0 1 become 50 15 50 after their 25 bytes. Each
    // bit takes two bytes, so nPos moves on by 6 here and by 2 in the next call.
    EmitBits(buf, &nPos, 0x1D, 3);  // 101 low bits; bits 3 and 4 are dropped
    EmitBits(buf, &nPos, 0, 1);
    EXPECT_EQ(nPos, 8);
    EXPECT_EQ(Bytes(buf, buf + 8), FromHex("25 50 25 15 25 50 25 15"));
}

// One entry with the field values its code must hold. The shape test and the decoding test both
// run over the same table.
struct ShapeCase {
    const char* szName;
    TimerEntry e;
    int nFrame2[2];   // the two data fields of frame 2
    int nChannel[2];  // units and tens as sent in frame 7
    // Whether the code alone settles both the weeks ahead and the weekly flag. It is false where
    // different entries share one code.
    bool bWeeksKnown;
};

// Edits a copy, so the example entry stays as it is. The plain function pointer takes lambdas
// without captures, which lets a table row state just its difference from the example.
TimerEntry With(TimerEntry e, void (*pEdit)(TimerEntry&)) {
    pEdit(e);
    return e;
}

// In frame 2, variant 0 sends the day code, then 4 for weekly, 2 for any weeks ahead or 0 for
// neither; weeks ahead win over weekly. Variant 1 sends the units of the target day, then its tens
// plus 4 for weekly: day 18 weekly gives 8 and 5. A variant 1 day pattern is sent as 1 and 0, just
// like day 1. Channel tens have three bits, so 85 sends 8 as 0 and 99 sends 9 as 1.
const ShapeCase kShapeCases[] = {
    {"WedCh4", kWedCh4, {3, 0}, {4, 0}, true},
    {"FriBs11", kFriBs11, {7, 5}, {6, 7}, true},
    {"V0Weekly", With(kWedCh4, [](TimerEntry& e) { e.bWeekly = true; }), {3, 4}, {4, 0}, true},
    {"V0OneWeek", With(kWedCh4, [](TimerEntry& e) { e.nWeeksAhead = 1; }), {3, 2}, {4, 0}, false},
    {"V0TwoWeeksWeekly",
     With(kWedCh4,
          [](TimerEntry& e) {
              e.nWeeksAhead = 2;
              e.bWeekly = true;
          }),
     {3, 2},
     {4, 0},
     false},
    {"V0ThreeWeeks",
     With(kWedCh4, [](TimerEntry& e) { e.nWeeksAhead = 3; }),
     {3, 2},
     {4, 0},
     false},
    {"V1WeeksWinOverWeekly",
     With(kFriBs11,
          [](TimerEntry& e) {
              e.nWeeksAhead = 2;
              e.nTargetDay = 31;
          }),
     {1, 3},
     {6, 7},
     false},
    {"V1NotWeekly",
     With(kFriBs11,
          [](TimerEntry& e) {
              e.bWeekly = false;
              e.nTargetDay = 9;
          }),
     {9, 0},
     {6, 7},
     false},
    {"V1SaturdaySendsTheTargetDay",
     With(kFriBs11,
          [](TimerEntry& e) {
              e.nDay = 6;
              e.nTargetDay = 18;
          }),
     {8, 5},
     {6, 7},
     true},
    {"V0PatternSentAsDayCode",
     With(kWedCh4, [](TimerEntry& e) { e.nDay = 9; }),
     {9, 0},
     {4, 0},
     true},
    {"V1PatternSentAsOneAndZero",
     With(kFriBs11,
          [](TimerEntry& e) {
              e.nDay = 7;
              e.nTargetDay = -1;
          }),
     {1, 0},
     {6, 7},
     false},
    {"Bs1",
     With(kWedCh4,
          [](TimerEntry& e) {
              e.bBs = true;
              e.nChannel = 1;
          }),
     {3, 0},
     {1, 7},
     true},
    {"Bs15",
     With(kWedCh4,
          [](TimerEntry& e) {
              e.bBs = true;
              e.nChannel = 15;
          }),
     {3, 0},
     {8, 7},
     true},
    {"EndHour24",
     With(kWedCh4,
          [](TimerEntry& e) {
              e.nEndHour = 24;
              e.nEndMinute = 0;
          }),
     {3, 0},
     {4, 0},
     true},
    {"Channel85LosesTensBit",
     With(kWedCh4, [](TimerEntry& e) { e.nChannel = 85; }),
     {3, 0},
     {5, 0},
     true},
    {"Channel99LosesTensBit",
     With(kWedCh4, [](TimerEntry& e) { e.nChannel = 99; }),
     {3, 0},
     {9, 1},
     true},
    {"Channel79Kept", With(kWedCh4, [](TimerEntry& e) { e.nChannel = 79; }), {3, 0}, {9, 7}, true},
};

TEST(EncodeTimerCodeTest, ShapeOfEveryCode) {
    const Bytes kFrameMark = FromHex(kMark);
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.szName);
        Bytes code = Encode(c.e);
        EXPECT_EQ(code[0], 0x85);
        EXPECT_EQ(code[1], 0xEB);
        EXPECT_EQ(code[288], 0x40);
        EXPECT_EQ(code[289], 0x00);
        // Separators stand between frames, so there are seven for eight frames; the closing bytes
        // at 288 take the place of an eighth.
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(code[36 + 36 * k], 0x05) << k;
            EXPECT_EQ(code[37 + 36 * k], 0x00) << k;
        }
        for (int k = 0; k < 8; ++k) {
            Bytes frame = Frame(code, k);
            EXPECT_TRUE(std::equal(kFrameMark.begin(), kFrameMark.end(), frame.begin())) << k;
            Bytes tail(frame.end() - 4, frame.end());
            // The trailer bit is one in the two hour frames, 3 for the start and 5 for the end,
            // and zero in the others.
            bool bTrailer3 = k == 3 || k == 5;
            EXPECT_EQ(tail, FromHex(bTrailer3 ? "25 50 25 00" : "25 15 25 00")) << k;
            // Bytes 16 to 29 are the seven data bits. Each must be a 25 followed by 50 or 15,
            // whatever the entry holds.
            for (int i = 16; i < 30; i += 2) {
                EXPECT_EQ(frame[i], 0x25);
                EXPECT_TRUE(frame[i + 1] == 0x50 || frame[i + 1] == 0x15);
            }
        }
        DecodedTimerCode d;
        TimerCodeError error;
        ASSERT_TRUE(DecodeTimerCode(code.data(), code.size(), &d, &error)) << error.szMessage;
        // Frame 0 has to tell BS apart because frame 7 cannot: BS channel 15 and plain channel 78
        // would both send 8 and 7.
        EXPECT_EQ(d.frames[0].nField4, c.e.bBs ? 13 : 0);
        EXPECT_EQ(d.frames[2].nField4, c.nFrame2[0]);
        EXPECT_EQ(d.frames[2].nField3, c.nFrame2[1]);
        EXPECT_EQ(d.frames[7].nField4, c.nChannel[0]);
        EXPECT_EQ(d.frames[7].nField3, c.nChannel[1]);
    }
}

TEST(DecodeTimerCodeTest, GivesBackWhatTheCodeDetermines) {
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.szName);
        const TimerEntry& e = c.e;
        Bytes code = Encode(e);
        DecodedTimerCode d;
        // Passes no error object, so the decoder must also work when the caller wants none.
        ASSERT_TRUE(DecodeTimerCode(code.data(), code.size(), &d, nullptr));
        EXPECT_EQ(d.nVariant, e.nVariant);
        EXPECT_EQ(d.nAbCode, e.nAbCode);
        EXPECT_EQ(d.bTriple, e.bTriple);
        EXPECT_EQ(d.bBs, e.bBs);
        EXPECT_EQ(d.nStartHour, e.nStartHour);
        EXPECT_EQ(d.nStartMinute, e.nStartMinute);
        EXPECT_EQ(d.nEndHour, e.nEndHour);
        EXPECT_EQ(d.nEndMinute, e.nEndMinute);
        // The tens lose their top bit from 80 upwards, so 85 and 5 give the same code. The decoder
        // reports 5 as the channel and 85 as the alias.
        if (e.nChannel >= 80) {
            EXPECT_EQ(d.nChannel, e.nChannel - 80);
            EXPECT_EQ(d.nChannelAlias, e.nChannel);
        } else {
            EXPECT_EQ(d.nChannel, e.nChannel);
        }

        // Variant 0 sends the day code and variant 1 the day of the month, so decoding fills one
        // of the two and leaves the other empty.
        if (e.nVariant == 0) {
            EXPECT_EQ(d.nDay, e.nDay);
            EXPECT_FALSE(d.nTargetDay.has_value());
        } else {
            EXPECT_FALSE(d.nDay.has_value());
            // Days above 6 are patterns, which variant 1 sends as day 1 whatever target day the
            // entry holds.
            EXPECT_EQ(d.nTargetDay, e.nDay <= 6 ? e.nTargetDay : 1);
            bool bWeeklyBit = e.bWeekly && e.nWeeksAhead == 0;
            // Day 1 without the weekly bit is also what a pattern sends, so the decoder can do no
            // more than flag it. With the weekly bit set, a pattern is ruled out.
            EXPECT_EQ(d.bMaybeDayPattern, e.nDay > 6 || (!bWeeklyBit && e.nTargetDay == 1));
        }

        EXPECT_EQ(d.nWeeksAhead.has_value(), c.bWeeksKnown);
        EXPECT_EQ(d.bWeekly.has_value(), c.bWeeksKnown);
        if (c.bWeeksKnown) {
            EXPECT_EQ(d.nWeeksAhead, e.nWeeksAhead);
            EXPECT_EQ(d.bWeekly, e.bWeekly);
        } else {
            // When the weeks are open, the decoder must say in words what the code leaves
            // undetermined.
            EXPECT_FALSE(d.szUndetermined.empty());
        }
        // The range must contain the real value even when the code does not fix it: for
        // V0ThreeWeeks, 3 has to lie between the two bounds.
        EXPECT_GE(e.nWeeksAhead, d.nWeeksAheadMin);
        EXPECT_LE(e.nWeeksAhead, d.nWeeksAheadMax);
    }
}

// These two fields may change between checks of the same entry without changing its code. That
// holds for the target day in variant 0 alone; variant 1 sends it.
TEST(EncodeTimerCodeTest, TargetMonthAndVariant0TargetDayNotSent) {
    TimerEntry e = kWedCh4;
    Bytes code = Encode(e);
    e.nTargetMonth = 7;
    e.nTargetDay = 28;
    EXPECT_EQ(Encode(e), code);
}

// One fault and the report it must cause. Faults come from changing a byte, from a wrong length,
// or from an entry with values out of range, which the encoder sends without complaint.
struct BadCodeCase {
    const char* szName;
    TimerEntry e;
    int nOffset;  // byte to change, -1 for none
    std::uint8_t bNew;
    int nLength;       // length handed to the decoder
    // For a bad byte this is the byte itself; for a bad value it is the start of the field, which
    // may lie before the changed byte.
    int nErrorOffset;  // offset the error must name
    const char* szReason;
};

constexpr int kData = 16;  // offset of the data fields in a frame

// BsFlagNot13 changes byte 19 but expects 18, where the four-bit field starts. MinuteUnitsNotDigit
// sets the fourth bit of the units, turning 4 into 12. TapeModeNot0Or4 turns 4 into 5 and expects
// the start of the three-bit field, eight bytes into the data.
const BadCodeCase kBadCodes[] = {
    {"LeadIn", kWedCh4, 1, 0xEA, 290, 1, "lead-in"},
    {"MarkBit", kWedCh4, 2 + 36 * 4 + 7, 0x50, 290, 2 + 36 * 4 + 7, "mark"},
    {"CellStart", kWedCh4, 2 + 36 * 6 + 20, 0x24, 290, 2 + 36 * 6 + 20, "frame 6"},
    {"NotABit", kWedCh4, 2 + 36 * 3 + 21, 0x51, 290, 2 + 36 * 3 + 21, "not a bit"},
    {"Trailer", kWedCh4, 2 + 36 * 3 + 31, 0x15, 290, 2 + 36 * 3 + 31, "trailer"},
    {"FrameEnd", kWedCh4, 2 + 36 * 2 + 33, 0x50, 290, 2 + 36 * 2 + 33, "0x00"},
    {"Separator", kWedCh4, 36 + 36 * 5, 0x06, 290, 36 + 36 * 5, "separator"},
    {"Closing", kWedCh4, 289, 0x01, 290, 289, "closing"},
    {"TooShort", kWedCh4, -1, 0, 200, 200, "ends after 200 bytes"},
    {"Empty", kWedCh4, -1, 0, 0, 0, "ends after 0 bytes"},
    {"TooLong", kWedCh4, -1, 0, 291, 290, "follow"},
    {"BsFlagNot13", kWedCh4, 2 + kData + 1, 0x50, 290, 2 + kData, "BS flag"},
    {"AbCodesDisagree", kWedCh4, 2 + 36 + kData + 1, 0x50, 290, 2 + 36 + kData, "A/B"},
    {"TapeModeNot0Or4", kWedCh4, 2 + 36 + kData + 9, 0x50, 290, 2 + 36 + kData + 8, "tape mode"},
    {"DayCode12", With(kWedCh4, [](TimerEntry& e) { e.nDay = 12; }), -1, 0, 290, 2 + 36 * 2 + kData,
     "day code"},
    {"RepeatField1", kWedCh4, 2 + 36 * 2 + kData + 9, 0x50, 290, 2 + 36 * 2 + kData + 8, "repeat"},
    {"TargetDay0", With(kFriBs11, [](TimerEntry& e) { e.nTargetDay = 0; }), -1, 0, 290,
     2 + 36 * 2 + kData, "day of the month"},
    {"TargetDay35", With(kFriBs11, [](TimerEntry& e) { e.nTargetDay = 35; }), -1, 0, 290,
     2 + 36 * 2 + kData, "day of the month"},
    {"StartHour25", With(kWedCh4, [](TimerEntry& e) { e.nStartHour = 25; }), -1, 0, 290,
     2 + 36 * 3 + kData, "out of range"},
    {"EndHour25", With(kWedCh4, [](TimerEntry& e) { e.nEndHour = 25; }), -1, 0, 290,
     2 + 36 * 5 + kData, "out of range"},
    {"MinuteUnitsNotDigit", kWedCh4, 2 + 36 * 6 + kData + 7, 0x50, 290, 2 + 36 * 6 + kData,
     "decimal digit"},
    {"BsChannelOutsideTable",
     With(kWedCh4,
          [](TimerEntry& e) {
              e.bBs = true;
              e.nChannel = 2;
          }),
     -1, 0, 290, 2 + 36 * 7 + kData, "BS channel"},
};

TEST(DecodeTimerCodeTest, MalformedCodeNamesFirstBadOffset) {
    for (const BadCodeCase& c : kBadCodes) {
        SCOPED_TRACE(c.szName);
        Bytes code = Encode(c.e);
        // Cuts the code short or pads it with zeros. The rows that also change a byte keep the
        // full 290 bytes, so their offset stays inside the vector.
        code.resize(static_cast<std::size_t>(c.nLength), 0x00);
        if (c.nOffset >= 0) {
            // Makes sure the row really alters the code; writing the value already there would
            // leave a good code and a misleading failure.
            ASSERT_NE(code[c.nOffset], c.bNew);
            code[c.nOffset] = c.bNew;
        }
        TimerCodeError error;
        DecodedTimerCode d;
        // A start hour that no successful decode gives, so a partly written result shows up below.
        d.nStartHour = -7;
        EXPECT_FALSE(DecodeTimerCode(code.data(), code.size(), &d, &error));
        EXPECT_EQ(error.nOffset, c.nErrorOffset);
        EXPECT_NE(error.szMessage.find(c.szReason), std::string::npos) << error.szMessage;
        EXPECT_EQ(d.nStartHour, -7) << "a failed decode must leave the result alone";
    }
}

// An entry that encodes to the decoded code: where the code leaves a choice, any fitting value.
TimerEntry EntryOf(const DecodedTimerCode& d) {
    TimerEntry e;
    e.nVariant = d.nVariant;
    // Variant 1 has no day to give back. Sunday will do, since any day up to 6 makes the encoder
    // send the target day.
    e.nDay = d.nDay.value_or(0);
    e.nStartHour = d.nStartHour;
    e.nStartMinute = d.nStartMinute;
    e.nEndHour = d.nEndHour;
    e.nEndMinute = d.nEndMinute;
    e.nChannel = d.nChannel;
    e.bTriple = d.bTriple;
    e.bBs = d.bBs;
    e.bWeekly = d.bWeekly.value_or(false);
    // The smallest fitting number of weeks, not zero: where variant 0 has sent 2 in frame 2, zero
    // weeks would encode as 0 or 4 and the code would differ.
    e.nWeeksAhead = d.nWeeksAhead.value_or(d.nWeeksAheadMin);
    e.nAbCode = d.nAbCode;
    e.nTargetDay = d.nTargetDay.value_or(-1);
    return e;
}

// Every byte of a code changed to each byte a code is made of (and two strangers): the decoder
// either names the changed byte (or the start of the field it lies in) or accepts a code that some
// entry encodes to exactly.
TEST(DecodeTimerCodeTest, EverySingleByteChangeIsRejectedOrReencodes) {
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.szName);
        const Bytes code = Encode(c.e);
        for (int i = 0; i < kTimerCodeLength; ++i) {
            // Bytes 0 and 1 also give frame 0, because division rounds toward zero, and a
            // separator or the closing counts with the frame before it. The range test for bInData
            // then leaves them out.
            int nFrame = (i - 2) / 36;
            int nDataStart = TimerCodeFrameOffset(nFrame) + kData;
            bool bInData = i >= 2 && i >= nDataStart && i < nDataStart + 14;
            for (std::uint8_t v : {0x00, 0x05, 0x15, 0x25, 0x40, 0x50, 0x85, 0xEB, 0x51, 0xFF}) {
                if (v == code[i]) continue;
                Bytes changed = code;
                changed[i] = v;
                DecodedTimerCode d;
                TimerCodeError error;
                if (DecodeTimerCode(changed.data(), changed.size(), &d, &error)) {
                    // Outside the data fields each byte has one permitted value, so a changed code
                    // can be accepted there under no circumstances.
                    ASSERT_TRUE(bInData) << "offset " << i << " value " << v;
                    // Accepting is right only if nothing was lost: the decoded values must lead
                    // back to the changed code byte for byte.
                    ASSERT_EQ(Encode(EntryOf(d)), changed) << "offset " << i << " value " << v;
                    continue;
                }
                ASSERT_FALSE(error.szMessage.empty());
                if (!bInData) {
                    ASSERT_EQ(error.nOffset, i) << error.szMessage;
                } else {
                    ASSERT_GE(error.nOffset, nDataStart) << i << ": " << error.szMessage;
                    // Frame 0 says how frames 1, 2 and 7 read, so its faults may show later.
                    if (nFrame != 0) {
                        // A fault inside a field is named at that byte or at the start of its
                        // field, so the offset cannot lie after the change.
                        ASSERT_LE(error.nOffset, i) << error.szMessage;
                    }
                }
            }
        }
    }
}

TEST(DecodeTimerCodeTest, EarliestFaultWins) {
    Bytes code = Encode(kWedCh4);
    // Bytes 100 and 200 both start a bit cell, in frames 2 and 5, so each zero is a fault by
    // itself. The decoder also gets no result object here and must still report the error.
    code[200] = 0x00;
    code[100] = 0x00;
    TimerCodeError error;
    EXPECT_FALSE(DecodeTimerCode(code.data(), code.size(), nullptr, &error));
    EXPECT_EQ(error.nOffset, 100);
}

}  // namespace
}  // namespace pelkam
