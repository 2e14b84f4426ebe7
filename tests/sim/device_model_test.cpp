// The simulated device: answers, speeds, timer codes and the behaviours tests rely on.
#include "sim/device_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/example_entries.h"
#include "timer/timer_code.h"

namespace pelkam::sim {
namespace {

using std::chrono::milliseconds;

// Turns a plain millisecond count into a point in time, so each test reads as a timeline from 0.
SimTime At(int nMs) { return SimTime{} + milliseconds(nMs); }

std::string Text(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// These tests call the model directly, without line, port or worker. Time is only the argument
// passed in, so it must not run backwards within a test.
class DeviceModelTest : public ::testing::Test {
  protected:
    void Send(CDeviceModel& m, std::uint8_t c, int nBaud, int nMs) {
        m.OnReceive(&c, 1, nBaud, At(nMs));
    }
    // Speed letter and 'Q' at 9600, then the code of an example entry at nCodeBaud.
    void SendCode(CDeviceModel& m, std::uint8_t cSpeed, int nCodeBaud, int nMs) {
        // The speed letter must fit nCodeBaud for the code to be taken: 'r' goes with 38400 and
        // 'b' with 28800. The code arrives whole, in one call, 150 ms after nMs.
        Send(m, cSpeed, 9600, nMs);
        Send(m, 'Q', 9600, nMs + 50);
        std::uint8_t code[kTimerCodeLength];
        EncodeTimerCode(code, pelkam::testing::kWedCh4);
        m.OnReceive(code, sizeof code, nCodeBaud, At(nMs + 150));
    }
};

TEST_F(DeviceModelTest, PromptDeviceAnswersProbeBytesAfterTheDelay) {
    DeviceConfig config;
    config.szProduct = "\x83\x79\x83\x8B";  // cp932 bytes go out as they are
    CDeviceModel m(config);
    Send(m, 0x01, 9600, 0);
    EXPECT_FALSE(m.NextOutputDue());
    Send(m, 0x40, 9600, 100);
    // A delay of 20 ms: sent at 100, due at 120. Nothing comes out at 119 and everything at 120,
    // so the due time itself counts.
    EXPECT_EQ(m.NextOutputDue(), At(120));
    EXPECT_TRUE(m.TakeOutput(At(119)).empty());
    EXPECT_EQ(Text(m.TakeOutput(At(120))), "OK");
    Send(m, 0x20, 9600, 300);
    // Sent before the answer to 0x20 is due, which shows that the answers queue up in order and
    // neither replaces the other.
    Send(m, 0x30, 9600, 305);
    EXPECT_EQ(Text(m.TakeOutput(At(400))), config.szProduct + "ROM 1.02");
}

// An empty string means that the device stays silent at that step.
struct BehaviourCase {
    Behaviour behaviour;
    std::string szAfterReset;    // answer to a 0x01 that opens a probe
    std::string szAfterConnect;  // answer to 0x40
    std::string szAfterCode;
};

class DeviceBehaviourTest : public DeviceModelTest,
                            public ::testing::WithParamInterface<BehaviourCase> {};

TEST_P(DeviceBehaviourTest, AnswersAsTheBehaviourSays) {
    const BehaviourCase& c = GetParam();
    CDeviceModel m(DeviceConfig::ForBehaviour(c.behaviour));
    Send(m, 0x01, 9600, 0);
    // Each step is read out several seconds later, so that even the slow device has finished and
    // nothing spills over into the next answer.
    EXPECT_EQ(Text(m.TakeOutput(At(5000))), c.szAfterReset);
    Send(m, 0x40, 9600, 5000);
    EXPECT_EQ(Text(m.TakeOutput(At(10000))), c.szAfterConnect);
    SendCode(m, 'r', 38400, 10000);
    EXPECT_EQ(Text(m.TakeOutput(At(20000))), c.szAfterCode);
    // The code is recorded and decoded whatever the behaviour; the silent devices only hold back
    // the answer.
    ASSERT_EQ(m.GetCodes().size(), 1u);
    EXPECT_TRUE(m.GetCodes()[0].bDecoded);
    // The 0x01 that closes a transfer is no probe: not even the early device answers it.
    Send(m, 'a', 9600, 20000);
    Send(m, 0x01, 9600, 20050);
    EXPECT_EQ(Text(m.TakeOutput(At(30000))), "");
}

INSTANTIATE_TEST_SUITE_P(Behaviours, DeviceBehaviourTest,
                         ::testing::Values(BehaviourCase{Behaviour::kPrompt, "", "OK", "OK"},
                                           BehaviourCase{Behaviour::kSilent, "", "", ""},
                                           BehaviourCase{Behaviour::kWrongConnect, "", "OK\r",
                                                         "OK"},
                                           BehaviourCase{Behaviour::kEarlyAnswer, "OK", "OK", "OK"},
                                           BehaviourCase{Behaviour::kNoCodeAnswer, "", "OK", ""},
                                           BehaviourCase{Behaviour::kSlow, "", "OK", "OK"}));

TEST_F(DeviceModelTest, SlowDeviceSpacesTheBytesOfAnAnswer) {
    CDeviceModel m(DeviceConfig::ForBehaviour(Behaviour::kSlow));
    Send(m, 0x30, 9600, 0);
    EXPECT_EQ(Text(m.TakeOutput(At(1500))), "R");
    EXPECT_EQ(Text(m.TakeOutput(At(1619))), "O");
    // TakeOutput removes what it returns, so each call gives only the bytes that have become due
    // since the last one. 'M' is due at exactly 1620, as it was not yet there at 1619.
    EXPECT_EQ(Text(m.TakeOutput(At(1620))), "M");
}

TEST_F(DeviceModelTest, CodeIsDecodedAtTheChosenSpeed) {
    CDeviceModel m;
    SendCode(m, 'b', 28800, 0);
    ASSERT_EQ(m.GetCodes().size(), 1u);
    const ReceivedCode& rc = m.GetCodes()[0];
    EXPECT_EQ(rc.nBaud, 28800);
    ASSERT_TRUE(rc.bDecoded);
    EXPECT_EQ(DescribeEntryFields(rc.code),
              "variant=0 day=3 target=? start=21:00 end=21:54 channel=4 bs=0 triple=0 ab=0 "
              "weekly=0 weeks=0");
    bool bEntryNote = false;
    for (const DeviceNote& note : m.TakeNotes()) {
        if (note.bEntry) {
            bEntryNote = true;
            EXPECT_NE(note.szText.find("28800 bit/s: ビクター１ 水 21:00-21:54 CH4 標準 Ａ"),
                      std::string::npos)
                << note.szText;
        }
    }
    // Without this flag the loop would pass if there were no entry note at all.
    EXPECT_TRUE(bEntryNote);
}

TEST_F(DeviceModelTest, CodeAtAnotherSpeedThanChosenIsNotTaken) {
    CDeviceModel m;
    // 'r' chose 38400, so bytes at 19200 are ignored: no code, no answer, and the device goes on
    // waiting.
    SendCode(m, 'r', 19200, 0);
    EXPECT_TRUE(m.GetCodes().empty());
    EXPECT_TRUE(m.IsAwaitingCode());
    EXPECT_TRUE(m.TakeOutput(At(10000)).empty());
}

TEST_F(DeviceModelTest, WithoutSpeedLetterTheCodeGoesAt9600) {
    CDeviceModel m;
    Send(m, 'Q', 9600, 0);
    std::uint8_t code[kTimerCodeLength];
    EncodeTimerCode(code, pelkam::testing::kFriBs11);
    m.OnReceive(code, sizeof code, 9600, At(100));
    ASSERT_EQ(m.GetCodes().size(), 1u);
    EXPECT_TRUE(m.GetCodes()[0].bDecoded);
    EXPECT_EQ(m.GetCodes()[0].nBaud, 9600);
    // Back to commands once the code is complete.
    Send(m, 0x40, 9600, 200);
    // The first "OK" answers the code and the second the 0x40. Neither was taken out earlier, so
    // they come together.
    EXPECT_EQ(Text(m.TakeOutput(At(1000))), "OKOK");
}

struct TransferEndCase {
    // Becomes part of the gtest name, so it must be unique and made of letters and digits.
    const char* szName;
    // After a code at 38400 bit/s: bytes with the line speed each came at.
    std::vector<std::pair<std::uint8_t, int>> after;
    int nUnended;
    const char* szWhy;  // in the note; "" when none
};

class TransferEndTest : public DeviceModelTest,
                        public ::testing::WithParamInterface<TransferEndCase> {};

TEST_P(TransferEndTest, EveryTransferMustEndWithAAndThen0x01At9600) {
    const TransferEndCase& c = GetParam();
    CDeviceModel m;
    SendCode(m, 'r', 38400, 0);
    int nMs = 2000;
    // The time is advanced before each byte is sent, so the first one comes at 2050, well after
    // the code at 150.
    for (const auto& [cByte, nBaud] : c.after) Send(m, cByte, nBaud, nMs += 50);
    // Settles the last transfer: when nothing more follows, only the end of the session shows that
    // its closing bytes are missing.
    m.Finish(At(nMs + 1000));
    EXPECT_EQ(m.GetUnendedTransferCount(), c.nUnended);
    std::string szNotes;
    for (const DeviceNote& note : m.TakeNotes()) {
        // rfind with position 0 matches only at the start, so this is a prefix test that skips
        // other notes.
        if (note.szText.rfind(kUnendedTransferNote, 0) == 0) szNotes += note.szText + "\n";
    }
    if (c.nUnended == 0) {
        EXPECT_EQ(szNotes, "");
    } else {
        EXPECT_NE(szNotes.find(c.szWhy), std::string::npos) << szNotes;
    }
}

// Closing bytes count only at 9600; at the code's 38400 they are as good as absent. In
// NextTransferBeforeThe01 the 'r' (0x72) comes where 0x01 belongs, so the first transfer is
// unended, while the one it starts ends properly and leaves the count at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferEndTest,
    ::testing::Values(
        TransferEndCase{"Ended", {{'a', 9600}, {0x01, 9600}}, 0, ""},
        TransferEndCase{"LastByteLost", {{'a', 9600}}, 1, "'a' came, 0x01 did not"},
        TransferEndCase{"NothingAfterTheCode", {}, 1, "neither came"},
        TransferEndCase{
            "ClosingBytesAtTheCodesSpeed", {{'a', 38400}, {0x01, 38400}}, 1, "neither came"},
        TransferEndCase{"NextTransferBeforeThe01",
                        {{'a', 9600}, {'r', 9600}, {'Q', 9600}, {'a', 9600}, {0x01, 9600}},
                        1,
                        "'a' came, then 0x72 where 0x01 belongs"},
        TransferEndCase{"ResetWithoutEnd", {{0x01, 9600}}, 1, "0x01 came where 'a' belongs"},
        TransferEndCase{
            "TwoTransfersEnded",
            {{'a', 9600}, {0x01, 9600}, {'r', 9600}, {'Q', 9600}, {'a', 9600}, {0x01, 9600}},
            0,
            ""}),
    [](const ::testing::TestParamInfo<TransferEndCase>& info) { return info.param.szName; });

TEST_F(DeviceModelTest, VanishedDeviceReportsNoUnendedTransfer) {
    CDeviceModel m(DeviceConfig::ForBehaviour(Behaviour::kVanish));
    SendCode(m, 'r', 38400, 0);
    m.Finish(At(5000));
    EXPECT_EQ(m.GetTransferCount(), 1);
    EXPECT_EQ(m.GetUnendedTransferCount(), 0);  // it could not have seen them
}

TEST_F(DeviceModelTest, VanishingDeviceGoesMidCodeAndAnswersNothing) {
    CDeviceModel m(DeviceConfig::ForBehaviour(Behaviour::kVanish));
    SendCode(m, 'r', 38400, 0);
    EXPECT_TRUE(m.IsVanished());
    // The device goes before the code is complete, so nothing is recorded, and later bytes
    // schedule no answer.
    EXPECT_TRUE(m.GetCodes().empty());
    Send(m, 0x40, 9600, 1000);
    EXPECT_FALSE(m.NextOutputDue());
}

}  // namespace
}  // namespace pelkam::sim
