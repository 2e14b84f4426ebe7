// pelkam-devsim: plays the interface device on a pseudo-terminal for the program under test.
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arg_parser.h"
#include "platform/cp932.h"
#include "sim/device_model.h"
#include "sim/pty_line.h"

namespace {

using pelkam::sim::Behaviour;
using pelkam::sim::CDeviceModel;
using pelkam::sim::CPtyLine;
using pelkam::sim::DeviceConfig;
using pelkam::sim::SimTime;
using Clock = std::chrono::steady_clock;

// The defaults and exit statuses are written out by hand here. A change to DeviceConfig (delay 20,
// vanish after 100), to kFlags or to the status that CRun::Finish returns needs the same change in
// this text.
const char kHelp[] =
    "NAME\n"
    "    pelkam-devsim - simulated timer interface device on a pseudo-terminal\n"
    "\n"
    "SYNOPSIS\n"
    "    pelkam-devsim [--behaviour NAME] [--product TEXT] [--rom TEXT] [--code-answer TEXT]\n"
    "                  [--delay MS] [--byte-gap MS] [--vanish-after N] [--log FILE]\n"
    "                  [--seconds N] [--strict]\n"
    "    pelkam-devsim --help | --version\n"
    "\n"
    "DESCRIPTION\n"
    "    Opens a pseudo-terminal and plays the interface device of a video cassette recorder's\n"
    "    timer on its master side, so that pelkam and pelkam-code can be tried without\n"
    "    hardware. The first line on standard output is the path of the slave side (for\n"
    "    example /dev/pts/3); point the program at it with PELKAM_COM1=PATH (PELKAM_COMn for\n"
    "    port n), or with the key COMn of section [Ports] in Pelkam.ini.\n"
    "\n"
    "    The device listens at 9600 bit/s. It answers the connection check 0x40 with \"OK\",\n"
    "    0x20 with its product name and 0x30 with its ROM version. 'R', 'b' and 'r' choose\n"
    "    19200, 28800 and 38400 bit/s for the next timer code; 'Q' makes it wait for the\n"
    "    290-byte timer code at that speed; 'a' and 0x01 close a transfer. The line speed of\n"
    "    every byte is read from the terminal itself, so a code sent at another speed than the\n"
    "    one chosen is reported as not understood. Each complete code is decoded and the entry\n"
    "    it programs is printed in words, followed by a line of fields, then the device answers\n"
    "    it. The slave side stays usable while the program closes and reopens it.\n"
    "\n"
    "    Every transfer ('Q' on) must end with 'a' and then 0x01 at 9600 bit/s. One that does\n"
    "    not (a byte lost, another command first, or the run ends before them) is reported with\n"
    "    a line \"[seconds] transfer not ended with 'a' and 0x01 at 9600 bit/s: why\" as soon as\n"
    "    the next command or the end of the run shows it. At the end of the run a line tells\n"
    "    how many transfers there were and how many were not ended.\n"
    "\n"
    "OPTIONS\n"
    "    --behaviour NAME\n"
    "        How the device acts (default prompt):\n"
    "        prompt         answers every request after the answer delay\n"
    "        silent         never answers\n"
    "        wrong-connect  answers the connection check with \"OK\" and a carriage return\n"
    "        early          also answers the 0x01 that opens a probe with \"OK\"\n"
    "        no-answer      answers the probe, but not a timer code\n"
    "        slow           starts each answer after 1500 ms and sends it a byte every 60 ms\n"
    "                       (change with --delay and --byte-gap)\n"
    "        vanish         disappears (closes the terminal) in the middle of a timer code\n"
    "    --product TEXT\n"
    "        Product name sent for 0x20; UTF-8 on the command line, sent as Shift_JIS (cp932).\n"
    "        Default \"PK-IF1 Timer Interface\".\n"
    "    --rom TEXT\n"
    "        ROM version sent for 0x30, converted like --product. Default \"ROM 1.02\".\n"
    "    --code-answer TEXT\n"
    "        Bytes sent after a complete timer code. Default \"OK\".\n"
    "    --delay MS\n"
    "        Time from a request to the first byte of its answer. Default 20.\n"
    "    --byte-gap MS\n"
    "        Time between two bytes of an answer. Default 0.\n"
    "    --vanish-after N\n"
    "        With --behaviour vanish: timer-code bytes taken before the device goes. Default 100.\n"
    "    --log FILE\n"
    "        Appends every byte to FILE, one line each: seconds since start, rx (from the\n"
    "        program) or tx (to it), the byte in hex, the line speed in bit/s. Speed changes and\n"
    "        the device's notes are logged as lines starting with '#'.\n"
    "    --seconds N\n"
    "        Ends after N seconds (default: runs until SIGTERM or SIGINT).\n"
    "    --strict\n"
    "        Exits with status 3 when a transfer was not ended with 'a' and 0x01.\n"
    "    --help, -h\n"
    "        Prints this text.\n"
    "    --version\n"
    "        Prints the program's name and version.\n"
    "\n"
    "    A value follows its option as the next argument or joined by '=' (--delay=50). Each\n"
    "    option may be given once (--behavior is another name of --behaviour). A usage error\n"
    "    (an unknown option, a value missing or malformed, an option given twice, also beside\n"
    "    --help or --version) is told in one line, followed by \"Try 'pelkam-devsim --help'.\",\n"
    "    on standard error.\n"
    "\n"
    "OUTPUT\n"
    "    Line 1: the slave path. Then one line per event, \"[seconds] text\"; a decoded timer\n"
    "    code reads \"[1.234] timer code at 38400 bit/s: ビクター１ 水 21:00-21:54 CH4 標準 Ａ\"\n"
    "    and is followed by \"fields: variant=0 day=3 target=? start=21:00 end=21:54\n"
    "    channel=4 bs=0 triple=0 ab=0 weekly=0 weeks=0\" (? where the code does not tell).\n"
    "    Standard output is flushed after every line.\n"
    "\n"
    "EXIT STATUS\n"
    "    0 after --seconds or a signal, 1 when the pseudo-terminal or the log file cannot be\n"
    "    opened, 2 for a usage error, 3 with --strict when a transfer was not ended.\n"
    "\n"
    "EXAMPLES\n"
    "    pelkam-devsim --log /tmp/dev.log > /tmp/dev.out & sim=$!\n"
    "    until [ -e \"$(head -n 1 /tmp/dev.out 2>/dev/null)\" ]; do sleep 0.1; done\n"
    "    PELKAM_COM1=$(head -n 1 /tmp/dev.out) pelkam-code probe --port 1\n"
    "    kill $sim\n";

// A volatile sig_atomic_t may be written from a signal handler; Loop reads it at the top of each
// pass.
volatile sig_atomic_t g_bStop = 0;

// Sets the flag and nothing else, because printing or closing is not allowed in a handler. The
// last read, the transfer check and the summary then run in normal code, after Loop leaves its
// while.
void OnSignal(int) { g_bStop = 1; }

struct Options {
    DeviceConfig config;
    std::string szLog;
    // Negative means no time limit, which is why CheckSeconds refuses negative values. 0 is a real
    // limit: the first pass of Loop breaks before it polls, and Finish follows at once.
    double dSeconds = -1;
    bool bStrict = false;
};

// UTF-8 text to cp932 bytes; texts that cp932 cannot hold are sent as given.
std::string ToDeviceText(const std::string& sz);

// An empty result accepts the value; any other text is the message for the user.
std::string CheckBehaviour(std::string_view szFlag, std::string_view szValue) {
    Behaviour behaviour;
    if (pelkam::sim::ParseBehaviour(std::string(szValue), &behaviour)) return "";
    std::string szNames;
    // The list of names is built from the enum, so it needs values that run from 0 without gaps
    // and kVanish as the last one. A behaviour added after kVanish would be missing from the
    // message.
    for (int i = 0; i <= static_cast<int>(Behaviour::kVanish); ++i) {
        szNames += (i == 0 ? "" : ", ") +
                   std::string(pelkam::sim::BehaviourName(static_cast<Behaviour>(i)));
    }
    return std::string(szFlag) + ": '" + std::string(szValue) + "' is not one of " + szNames;
}

std::string CheckSeconds(std::string_view szFlag, std::string_view szValue) {
    const std::string sz(szValue);
    char* pEnd = nullptr;
    const double d = std::strtod(sz.c_str(), &pEnd);
    // The whole text must be a number: "1.5" passes, while "5s" stops at the 's' and is refused.
    // The test for an empty text is needed because strtod then returns 0 with pEnd already at the
    // terminator, which would look like a valid 0.
    if (!sz.empty() && *pEnd == '\0' && d >= 0) return "";
    return std::string(szFlag) + ": '" + sz + "' is not a number of seconds";
}

using pelkam::FlagSpec;
using pelkam::FlagValue;

// Milliseconds and byte counts.
constexpr FlagSpec Count(const char* szName) { return {szName, FlagValue::kNumber, 0, 1000000000}; }

// ParseArgs asks for values by these same spellings, so a renamed flag must be renamed there too.
// An entry with szNameOf is another name of that flag, which is why ParseArgs never asks for
// "--behavior" or "-h".
const FlagSpec kFlags[] = {
    {.szName = "--behaviour", .pCheck = CheckBehaviour},
    {.szName = "--behavior", .pCheck = CheckBehaviour, .szNameOf = "--behaviour"},
    {"--product"},
    {"--rom"},
    {"--code-answer"},
    Count("--delay"),
    Count("--byte-gap"),
    Count("--vanish-after"),
    {"--log"},
    {.szName = "--seconds", .pCheck = CheckSeconds},
    {"--strict", FlagValue::kNone},
    {"--help", FlagValue::kStop},
    {.szName = "-h", .value = FlagValue::kStop, .szNameOf = "--help"},
    {"--version", FlagValue::kStop},
};

constexpr char kProgram[] = "pelkam-devsim";

// -1 to go on; otherwise the exit status after --help, --version or a usage error.
int ParseArgs(int argc, char** argv, Options* pOpt) {
    pelkam::CArgParser line;
    if (const int nExit = pelkam::ParseProgramLine(argc, argv, kFlags, kProgram, kHelp, &line);
        nExit >= 0) {
        return nExit;
    }
    Behaviour behaviour = Behaviour::kPrompt;
    if (const auto szName = line.Text("--behaviour")) {
        // The result can be ignored: CheckBehaviour, the check of this flag, uses the same
        // function. Without the option kPrompt stays.
        pelkam::sim::ParseBehaviour(*szName, &behaviour);
    }
    DeviceConfig& c = pOpt->config;
    // This replaces the whole config, so it must come before the single options below. With
    // "--delay 50 --behaviour slow" the delay is 50 and the byte gap stays that of slow, whatever
    // the order on the command line.
    c = DeviceConfig::ForBehaviour(behaviour);
    if (const auto sz = line.Text("--product")) c.szProduct = ToDeviceText(*sz);
    if (const auto sz = line.Text("--rom")) c.szRomVersion = ToDeviceText(*sz);
    if (const auto sz = line.Text("--code-answer")) c.szCodeAnswer = ToDeviceText(*sz);
    c.nAnswerDelayMs = line.Number("--delay").value_or(c.nAnswerDelayMs);
    c.nByteGapMs = line.Number("--byte-gap").value_or(c.nByteGapMs);
    c.nVanishAfterBytes = line.Number("--vanish-after").value_or(c.nVanishAfterBytes);
    pOpt->szLog = line.Text("--log").value_or("");
    if (const auto sz = line.Text("--seconds")) pOpt->dSeconds = std::strtod(sz->c_str(), nullptr);
    pOpt->bStrict = line.Has("--strict");
    return -1;
}

// One run of the device, on one thread. Bytes go from the line to the model together with their
// speed and time; answers that are due go back to the line, and the model's notes go to standard
// output and the log. The line and the log belong to main, which closes them after Loop returns.
class CRun {
  public:
    // The clock starts here: every printed or logged time and the --seconds limit count from
    // m_start.
    CRun(const Options& opt, CPtyLine& line, std::FILE* pLog)
        : m_opt(opt), m_line(line), m_pLog(pLog), m_model(opt.config), m_start(Clock::now()) {}

    int Loop();

  private:
    double Seconds(SimTime t) const { return std::chrono::duration<double>(t - m_start).count(); }
    void LogBytes(const char* szDir, const std::uint8_t* p, long n, int nBaud, SimTime t);
    // The slave's line speed now (logged when it changed): the speed of the bytes that follow.
    void ReadLineSpeed();
    // Takes what the program wrote; false when nothing came.
    bool Receive();
    void PrintNotes();
    // The run's end: what the program wrote last, the transfer check, the summary line.
    int Finish();

    // Kept by reference, like the line below, so both must outlive the run.
    const Options& m_opt;
    CPtyLine& m_line;
    // Null without --log, so each use tests it first.
    std::FILE* m_pLog;
    CDeviceModel m_model;
    SimTime m_start;
    // No real speed is -1, so the first reading counts as a change and the log opens with the line
    // speed.
    int m_nBaud = -1;
};

// All bytes of one call carry the same time. A 0x51 read 1.5 s after the start at 9600 bit/s gives
// "1.500000 rx 0x51 9600".
void CRun::LogBytes(const char* szDir, const std::uint8_t* p, long n, int nBaud, SimTime t) {
    if (!m_pLog) return;
    for (long i = 0; i < n; ++i) {
        std::fprintf(m_pLog, "%.6f %s 0x%02X %d\n", Seconds(t), szDir, p[i], nBaud);
    }
    std::fflush(m_pLog);
}

// TakeNotes hands over each note once, so calling this again prints nothing twice. The log gets
// the note's text but not the "fields:" line.
void CRun::PrintNotes() {
    for (const auto& note : m_model.TakeNotes()) {
        std::printf("[%.3f] %s\n", Seconds(note.t), note.szText.c_str());
        if (m_pLog) std::fprintf(m_pLog, "%.6f # %s\n", Seconds(note.t), note.szText.c_str());
        if (note.bEntry && !m_model.GetCodes().empty()) {
            const auto& rc = m_model.GetCodes().back();
            std::printf("fields: %s baud=%d\n", pelkam::sim::DescribeEntryFields(rc.code).c_str(),
                        rc.nBaud);
        }
        std::fflush(stdout);
    }
    if (m_pLog) std::fflush(m_pLog);
}

// The order within a pass matters: wait, read the speed, take the input, send what is due, print
// the notes, and only then act on a vanished device.
int CRun::Loop() {
    std::optional<SimTime> end;
    if (m_opt.dSeconds >= 0) {
        end = m_start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(m_opt.dSeconds));
    }
    while (!g_bStop) {
        SimTime now = Clock::now();
        if (end && now >= *end) break;
        // At most 50 ms per wait, so a new line speed or the stop flag is noticed soon even when
        // no byte moves.
        auto wait = std::chrono::milliseconds(50);
        if (auto due = m_model.NextOutputDue()) {
            // An answer already overdue would give a negative time, which poll takes as waiting
            // without end, hence the zero. Rounding up turns 0.4 ms into 1 ms; rounding down would
            // give 0 and keep the loop spinning until the byte is due.
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(
                                      std::max(*due - now, Clock::duration::zero())));
        }
        if (end) {
            // Cannot be negative, since the loop has already ended when now has reached the end.
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*end - now));
        }
        if (!m_line.IsOpen()) {
            // Gone: wait only for the end.
            poll(nullptr, 0, static_cast<int>(wait.count()));
            continue;
        }
        pollfd pfd{m_line.GetMasterFd(), POLLIN, 0};
        const int nReady = poll(&pfd, 1, static_cast<int>(wait.count()));
        // Read after the wait and before Receive: the program may have changed the speed while
        // poll slept, and the bytes about to be read are judged by m_nBaud.
        ReadLineSpeed();
        if (nReady > 0 && (pfd.revents & POLLIN)) Receive();
        // The clock is read again because now dates from before the wait. Bytes that fell due
        // meanwhile, or an answer with --delay 0 to what Receive just took, leave in this same
        // pass.
        const std::vector<std::uint8_t> out = m_model.TakeOutput(Clock::now());
        if (!out.empty()) {
            LogBytes("tx", out.data(), static_cast<long>(out.size()), m_nBaud, Clock::now());
            m_line.Write(out.data(), out.size());
        }
        // Printed before the vanish test so that notes on the broken-off code come ahead of
        // "terminal closed".
        PrintNotes();
        if (m_model.IsVanished()) {
            m_line.Close();
            std::printf("[%.3f] terminal closed\n", Seconds(Clock::now()));
            std::fflush(stdout);
            continue;
        }
        m_line.KeepReopenable();
    }
    return Finish();
}

// Returns early when the speed is the same, so the log shows changes only, not a line for every
// pass.
void CRun::ReadLineSpeed() {
    const int nBaud = m_line.GetBaud();
    if (nBaud == m_nBaud) return;
    if (m_pLog) std::fprintf(m_pLog, "%.6f # line %d bit/s\n", Seconds(Clock::now()), nBaud);
    m_nBaud = nBaud;
}

// Takes one read of up to 4096 bytes; in Loop the rest waits for the next pass. The whole block
// gets one time and one speed. An error and an empty read both give false.
bool CRun::Receive() {
    const SimTime now = Clock::now();
    std::uint8_t buffer[4096];
    const long n = m_line.Read(buffer, sizeof buffer);
    if (n <= 0) return false;
    LogBytes("rx", buffer, n, m_nBaud, now);
    m_model.OnReceive(buffer, static_cast<std::size_t>(n), m_nBaud, now);
    return true;
}

int CRun::Finish() {
    if (m_line.IsOpen()) ReadLineSpeed();
    // Takes in what the program wrote just before the stop. Without it, a closing 'a' and 0x01
    // still waiting in the terminal would leave a properly ended transfer counted as open. Answers
    // to these bytes are no longer sent.
    while (m_line.IsOpen() && !m_model.IsVanished() && Receive()) {
    }
    // Must follow the last read and precede both PrintNotes and the counts, because it is what
    // notes a transfer still open.
    m_model.Finish(Clock::now());
    PrintNotes();
    const int nTransfers = m_model.GetTransferCount();
    const int nUnended = m_model.GetUnendedTransferCount();
    if (nTransfers > 0) {
        std::printf("[%.3f] %d transfer%s, %d not ended with 'a' and 0x01\n", Seconds(Clock::now()),
                    nTransfers, nTransfers == 1 ? "" : "s", nUnended);
        std::fflush(stdout);
    }
    return m_opt.bStrict && nUnended > 0 ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    // -1 means go on; --help, --version and usage errors end here, before any terminal or log is
    // opened.
    if (const int nResult = ParseArgs(argc, argv, &opt); nResult >= 0) return nResult;

    // Zeroed, so SA_RESTART is not set and a signal makes poll return early instead of letting the
    // wait run out. The handlers are in place before the path is printed, so a script that has
    // read the path can already stop the run in the normal way.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // A reader such as "head -n 1" may leave after the first line. Later prints to that pipe then
    // fail instead of killing the process.
    signal(SIGPIPE, SIG_IGN);

    std::FILE* pLog = nullptr;
    if (!opt.szLog.empty()) {
        // Appending keeps the lines of earlier runs, though the times in each run start again near
        // 0. Opened before the terminal, so a failure ends the program with no path printed.
        pLog = std::fopen(opt.szLog.c_str(), "a");
        if (!pLog) {
            std::fprintf(stderr, "pelkam-devsim: %s: %s\n", opt.szLog.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    CPtyLine line;
    std::string szError;
    if (!line.Open(&szError)) {
        std::fprintf(stderr, "pelkam-devsim: cannot open a pseudo-terminal: %s\n", szError.c_str());
        return 1;
    }
    std::printf("%s\n", line.GetSlavePath().c_str());
    // Standard output is fully buffered when it goes to a file or pipe; without the flush a script
    // waiting for the path might not see it for a long time.
    std::fflush(stdout);
    CRun run(opt, line, pLog);
    const int nResult = run.Loop();
    line.Close();
    if (pLog) std::fclose(pLog);
    return nResult;
}

namespace {

// All or nothing: one character without an exact cp932 form sends the whole text as its UTF-8
// bytes. "ビ" (E3 83 93) becomes 83 72, while plain ASCII letters keep their bytes.
std::string ToDeviceText(const std::string& sz) {
    pelkam::Cp932Text text = pelkam::Utf8ToCp932(sz);
    return text.IsExact() ? text.szBytes : sz;
}

}  // namespace
