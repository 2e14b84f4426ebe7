// The probe tick by tick: 0x01, 0x40, "OK", product name, ROM version, failures and a reopen.
#include "device/device_probe.h"

#include <gtest/gtest.h>

#include "tests/device/line_fixture.h"

namespace pelkam {
namespace {

using sim::Behaviour;
using sim::DeviceConfig;
using testing::LineTest;

class RecordingProbeHost : public ProbeHost {
  public:
    void SetFieldText(ProbeField field, const std::string& szText) override {
        m_changes.push_back({field, szText});
    }
    void RequestClose() override { ++m_nCloses; }
    std::vector<std::pair<ProbeField, std::string>> m_changes;
    int m_nCloses = 0;
};

class DeviceProbeTest : public LineTest {
  protected:
    // Ticks until the probe stops or nMax ticks; returns the ticks made.
    int RunProbe(int nMax = 100) {
        int n = 0;
        // The limit keeps a probe that does not stop from hanging the test; the returned count
        // then shows it.
        while (m_probe.IsRunning() && n < nMax) {
            NextTick();
            m_probe.Tick();
            ++n;
            m_fieldsAt.push_back({m_probe.GetFieldText(ProbeField::kConnect),
                                  m_probe.GetFieldText(ProbeField::kProduct),
                                  m_probe.GetFieldText(ProbeField::kRomVersion)});
        }
        return n;
    }
    // Ticks (1-based) on which a field first got its final text.
    int TickOf(int nField) const {
        for (std::size_t i = 0; i < m_fieldsAt.size(); ++i) {
            // Entry i was taken after tick i + 1. An error text counts as final too, and -1 means
            // the field stayed empty.
            if (!m_fieldsAt[i][nField].empty()) return static_cast<int>(i) + 1;
        }
        return -1;
    }

    RecordingProbeHost m_host;
    CDeviceProbe m_probe{&m_sio, true, &m_host};
    std::vector<std::array<std::string, 3>> m_fieldsAt;
};

TEST_F(DeviceProbeTest, PromptDeviceFillsTheFieldsOnTicks3To7AndTheSplashCloses) {
    DeviceConfig config;
    config.szProduct = "\x83\x79\x83\x8B\x83\x4A\x83\x80 IF";  // "ペルカム IF" in cp932
    UseModel(config);
    m_probe.Start();
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kPort), "COM1:");
    // Each query takes two ticks: one receives the answer, and the next, being silent, completes
    // it and sends the following query. 0x40 goes out on tick 1, "OK" is complete on tick 3, the
    // product on 5 and the ROM version on 7.
    EXPECT_EQ(RunProbe(), 7);
    EXPECT_EQ(TickOf(0), 3);
    EXPECT_EQ(TickOf(1), 5);
    EXPECT_EQ(TickOf(2), 7);
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kConnect), "OK");
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kProduct), "ペルカム IF");
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kRomVersion), "ROM 1.02");
    EXPECT_EQ(m_line.Written(), (std::vector<std::uint8_t>{0x01, 0x40, 0x20, 0x30}));
    EXPECT_EQ(m_host.m_nCloses, 1);
}

TEST_F(DeviceProbeTest, EarlyAnswerTo01CountsAsTheConnectionCheck) {
    UseModel(DeviceConfig::ForBehaviour(Behaviour::kEarlyAnswer));
    m_probe.Start();
    RunProbe();
    EXPECT_EQ(TickOf(0), 2);
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kConnect), "OK");
    // The answer to 0x01 is in on tick 1 and complete on tick 2, so 0x40 is not sent and the probe
    // goes straight on to 0x20.
    EXPECT_EQ(m_line.Written(), (std::vector<std::uint8_t>{0x01, 0x20, 0x30}));
}

TEST_F(DeviceProbeTest, ConnectionAnswerWithCarriageReturnFails) {
    UseModel(DeviceConfig::ForBehaviour(Behaviour::kWrongConnect));
    m_probe.Start();
    EXPECT_EQ(RunProbe(), 3);
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kConnect), "エラー");
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kProduct), "");
    EXPECT_EQ(m_host.m_nCloses, 1);
    // A wrong connection answer ends the probe: neither 0x20 nor 0x30 follows.
    EXPECT_EQ(m_line.Written(), (std::vector<std::uint8_t>{0x01, 0x40}));
}

TEST_F(DeviceProbeTest, SilentDeviceFailsOnThe30thTickAfter0x40) {
    m_probe.Start();
    EXPECT_EQ(RunProbe(), 31);  // 0x40 on tick 1
    EXPECT_EQ(TickOf(0), 31);
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kConnect), "エラー");
    EXPECT_EQ(m_host.m_nCloses, 1);
}

TEST_F(DeviceProbeTest, AnswerWithAPauseOfAWholeTickIsCutThere) {
    m_probe.Start();
    NextTick();
    m_probe.Tick();  // 0x40
    Answer("O");
    NextTick();
    m_probe.Tick();
    NextTick();
    m_probe.Tick();  // silent: "O" is the whole answer
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kConnect), "エラー");
}

TEST_F(DeviceProbeTest, TimeoutAndCompleteAnswerOnOneTickBothAct) {
    m_probe.Start();
    for (int i = 0; i < 29; ++i) {
        NextTick();
        m_probe.Tick();
    }
    Answer("OK");  // arrives on tick 30, complete on tick 31, when the limit runs out too
    for (int i = 0; i < 2; ++i) {
        NextTick();
        m_probe.Tick();
    }
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kConnect), "OK");
    EXPECT_EQ(m_probe.GetProbePhase(),
              ProbePhase::kProduct);  // the answer still moves the probe on
    EXPECT_EQ(m_host.m_nCloses, 1);
    ASSERT_GE(m_host.m_changes.size(), 3u);
    EXPECT_EQ(m_host.m_changes[1].second, "エラー");
    EXPECT_EQ(m_host.m_changes[2].second, "OK");
}

TEST_F(DeviceProbeTest, LongAnswerWrapsInTheBuffer) {
    m_probe.SetAutoClose(false);
    m_probe.Start();
    NextTick();
    m_probe.Tick();  // 0x40
    Answer("OK");
    NextTick();
    m_probe.Tick();
    NextTick();
    m_probe.Tick();  // "OK", 0x20
    // 5124 bytes without a silent tick, in two parts that each fit the receive ring.
    Answer(std::string(5000, 'x'));
    NextTick();
    m_probe.Tick();
    Answer(std::string(CTcommSio::kBufferSize - 5000, 'x') + "tail");
    NextTick();
    m_probe.Tick();
    NextTick();
    m_probe.Tick();
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kProduct), "tail");
}

TEST_F(DeviceProbeTest, ReopenToAPortThatCannotBeOpenedLeavesThePhaseToTimeOut) {
    UseModel({});
    m_probe.Start();
    for (int i = 0; i < 3; ++i) {
        NextTick();
        m_probe.Tick();
    }
    ASSERT_EQ(m_probe.GetProbePhase(), ProbePhase::kProduct);
    m_probe.Reopen(1, 0);
    EXPECT_FALSE(m_sio.IsOpen());
    EXPECT_EQ(m_sio.GetPortNo(), 2);
    EXPECT_EQ(m_sio.GetOwner(), 7u);
    EXPECT_EQ(m_probe.GetCommSpeed(), 0);
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kPort), "COM2:");
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kConnect), "未接続");
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kProduct), "");
    EXPECT_EQ(m_probe.GetProbePhase(), ProbePhase::kProduct);
    // Nothing answers on a closed port: the product's limit runs out (0x20 went on tick 3).
    int nTicks = 3;
    while (m_probe.IsRunning() && nTicks < 100) {
        NextTick();
        m_probe.Tick();
        ++nTicks;
    }
    EXPECT_EQ(nTicks, 33);
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kProduct), "エラー");
    EXPECT_EQ(m_host.m_nCloses, 1);
}

TEST_F(DeviceProbeTest, ReopenWithoutChangeClosesOpensAndProbesAgain) {
    UseModel({});
    m_probe.SetAutoClose(false);
    m_probe.Start();
    RunProbe();
    m_line.ClearLog();
    m_probe.Reopen(0, 2);
    EXPECT_TRUE(m_sio.IsOpen());
    // Close's purge throws away what is still queued: the wait for the bytes comes first.
    std::vector<std::string> closing;
    for (const SimulatedCall& c : m_line.Log()) {
        if (c.szName == "Open") break;
        if (c.szName == "WaitUntilSent" || c.szName == "Purge" || c.szName == "Close")
            closing.push_back(c.szName);
    }
    EXPECT_EQ(closing, (std::vector<std::string>{"WaitUntilSent", "Purge", "Close"}));
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kConnect), "");
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kRomVersion), "");
    EXPECT_EQ(m_probe.GetProbePhase(), ProbePhase::kConnect);
    m_fieldsAt.clear();
    EXPECT_EQ(RunProbe(), 7);
    EXPECT_EQ(m_probe.GetFieldText(ProbeField::kRomVersion), "ROM 1.02");
}

// OK in the port settings while the device still owes the answer to the last request: the
// reopened port gets that answer, which must not pass for the answer of the new probe.
TEST_F(DeviceProbeTest, ReopenOntoTheSameDeviceLetsTheOwedAnswerEndBeforeProbing) {
    const struct {
        const char* szName;
        Behaviour behaviour;
        ReplyPhase reopenAt;  // where the product's answer stands at the reopen
    } cases[] = {
        {"answer not begun", Behaviour::kPrompt, ReplyPhase::kRequested},
        {"answer under way", Behaviour::kSlow, ReplyPhase::kArriving},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        const DeviceConfig config = DeviceConfig::ForBehaviour(c.behaviour);
        UseModel(config);
        m_probe.SetAutoClose(false);
        m_probe.Start();
        int nTicks = 0;
        while (nTicks < 100 && !(m_probe.GetProbePhase() == ProbePhase::kProduct &&
                                 m_probe.GetReplyPhase() == c.reopenAt)) {
            NextTick();
            m_probe.Tick();
            ++nTicks;
        }
        ASSERT_LT(nTicks, 100);
        const std::size_t nWrittenBefore = m_line.Written().size();
        m_probe.Reopen(0, 2);
        m_fieldsAt.clear();
        RunProbe();
        EXPECT_EQ(m_probe.GetFieldText(ProbeField::kConnect), "OK");
        EXPECT_EQ(m_probe.GetFieldText(ProbeField::kProduct), config.szProduct);
        EXPECT_EQ(m_probe.GetFieldText(ProbeField::kRomVersion), config.szRomVersion);
        const std::vector<std::uint8_t> written = m_line.Written();
        EXPECT_EQ(std::vector<std::uint8_t>(written.begin() + nWrittenBefore, written.end()),
                  (std::vector<std::uint8_t>{0x01, 0x40, 0x20, 0x30}));
        m_probe.Reopen(0, 2);  // the next case starts from a probe that has ended
        RunProbe();
    }
}

// Another device owes the new port nothing: its probe starts with the reopen.
TEST_F(DeviceProbeTest, ReopenOntoAnotherDeviceProbesAtOnce) {
    UseModel({});
    m_probe.Start();
    NextTick();
    m_probe.Tick();  // 0x40, its answer owed
    CSimulatedSerialLine other(&m_clock);
    m_sio.SetDeviceFactory([&other](const std::string&) { return other.NewHandle(); });
    m_probe.Reopen(1, 2);
    ASSERT_TRUE(m_sio.IsOpen());
    EXPECT_EQ(other.Written(), (std::vector<std::uint8_t>{0x01}));
    EXPECT_EQ(m_probe.GetProbeCountdown(), kProbeAnswerTicks);
    m_sio.Close();
}

// The port was never opened, so Start leaves the probe stopped, and a later Tick neither times out
// nor asks for a close.
TEST(DeviceProbeNoPortTest, ClosedPortShowsNotConnectedAndProbesNothing) {
    CTcommSio sio;
    RecordingProbeHost host;
    CDeviceProbe probe(&sio, true, &host);
    probe.Start();
    EXPECT_EQ(probe.GetFieldText(ProbeField::kConnect), "未接続");
    EXPECT_FALSE(probe.IsRunning());
    probe.Tick();
    EXPECT_EQ(host.m_nCloses, 0);
}

}  // namespace
}  // namespace pelkam
