// pelkam-code send and probe: the window's transfer and probe against a real or simulated port.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/device_probe.h"
#include "device/settings.h"
#include "device/tick_loop.h"
#include "device/transfer_scheduler.h"
#include "platform/prepare_files_dir.h"
#include "serial/port_problem.h"
#include "serial/tcomm_sio.h"
#include "timer/list_model.h"
#include "timer/list_row.h"
#include "timer/timer_entry.h"
#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/entry_args.h"
#include "tools/pelkam-code/json.h"
#include "tools/pelkam-code/named_list_file.h"
#include "tools/pelkam-code/output.h"

namespace pelkam::tools {

namespace {

// A ceiling for the tick loops, far above anything a transfer can take (a batch row waits at
// most 100 + 1 + TimerSendWait ticks), so a fault can never make the command hang.
constexpr long long kTickLimitPerRow = 100000;

struct PortArgs {
    std::optional<int> nPort;
    std::optional<int> nSpeed;
    std::optional<std::string> szDir;
};

PortArgs GetPortArgs(const CCommandLine& line) {
    return PortArgs{line.Number("--port"), line.Number("--speed"), line.Text("--dir")};
}

// The settings as the window reads them at start-up, from the working directory or the folder
// of --dir, with the flags on top. A --dir that is no folder is a mistake worth a line: it would
// otherwise give the defaults, as a folder without Pelkam.ini does.
bool LoadPortSettings(const PortArgs& args, const char* szCommand, Settings* pSettings) {
    if (args.szDir) {
        if (const int nErr = CheckFilesDir(*args.szDir); nErr != 0) {
            std::fprintf(stderr, "pelkam-code %s: --dir %s: %s\n", szCommand, args.szDir->c_str(),
                         std::strerror(nErr));
            return false;
        }
    }
    const FileResult result = LoadSettings(args.szDir.value_or("."), pSettings);
    if (!result.bOk) {
        std::fprintf(stderr, "pelkam-code: %s: %s\n", kSettingsFileName, result.szError.c_str());
        return false;
    }
    if (args.nPort) pSettings->nCommPort = *args.nPort;
    if (args.nSpeed) pSettings->nCommSpeed = *args.nSpeed;
    return true;
}

// Opens the port as the window does; false after a line naming the device and the reason, and a
// second one naming the group that may open it when this user may not, or the process that
// holds a busy one.
bool OpenPort(CTcommSio& sio, const Settings& settings, const char* szCommand) {
    sio.SetPortMap(settings.ports);
    sio.Open(settings.nCommPort, kControlBaud, 'n', 8, 1, 0);
    if (sio.IsOpen()) return true;
    // "COM1: (/dev/ttyUSB0): reason", or "COM5: reason" for a port that maps to no device.
    const PortProblem problem =
        DescribePortProblem(sio.GetDevicePath(), sio.GetLastError(), sio.GetLastErrno());
    const std::string szWhere = std::string(sio.GetPortName()) +
                                (problem.szPath.empty() ? "" : " (" + problem.szPath + "):");
    std::fprintf(stderr, "pelkam-code %s: cannot open %s %s\n", szCommand, szWhere.c_str(),
                 problem.szReason.c_str());
    if (!problem.szGroup.empty()) {
        std::fprintf(stderr,
                     "pelkam-code %s: this user must belong to group \"%s\", which owns %s "
                     "(sudo usermod -aG %s USERNAME, then log in again)\n",
                     szCommand, problem.szGroup.c_str(), problem.szPath.c_str(),
                     problem.szGroup.c_str());
    }
    // The device's own lock refuses another Pelkam before its lock file is looked at, so the
    // reason alone names nobody.
    if (problem.nHolderPid > 0) {
        std::fprintf(stderr, "pelkam-code %s: %s is in use by process %ld%s%s\n", szCommand,
                     problem.szPath.c_str(), problem.nHolderPid,
                     problem.szHolderName.empty() ? "" : " ", problem.szHolderName.c_str());
    }
    return false;
}

// The exit status of a send without an answer and of a probe that ended on "エラー".
constexpr int kExitNoAnswer = 3;

// "pelkam-code send: lost COM1: (/dev/ttyUSB0) while sending row 2: Input/output error"
void ReportLostPort(CTcommSio& sio, const char* szCommand, const std::string& szWhile) {
    std::fprintf(stderr, "pelkam-code %s: lost COM%d: (%s)%s: %s\n", szCommand, sio.GetPortNo(),
                 sio.GetDevicePath().c_str(), szWhile.c_str(), sio.GetLastError().c_str());
}

// Closes the port once the bytes written have left: the close throws away what is still queued,
// and the device must see the end of a transfer ('a', 0x01).
void ClosePort(CTcommSio& sio) {
    sio.WaitUntilSent();
    sio.Close();
}

void ApplyLinkSettings(const Settings& settings, CDeviceLink& link, CTransferScheduler& sched) {
    link.m_nCommSpeed = settings.nCommSpeed;
    link.m_nCommandWait = settings.nCommandWait;
    link.m_nDataWait = settings.nDataWait;
    sched.m_nTimerSendWait = settings.nTimerSendWait;
}

// Collects what the scheduler reports, one JSON line per finished row.
class CSendReport : public TransferHost {
  public:
    // pBatchList: the list of a batch, whose rows the lines name; null for the single send.
    explicit CSendReport(const ListModel* pBatchList) : m_pBatchList(pBatchList) {}

    void EnableBatchWindow(bool) override {}
    void OnBatchRow(int nRow, bool bSent, int) override {
        m_nRow = nRow;
        if (!bSent) {
            // Why, as the scheduler decided it over the same row.
            Print(false, false, 0,
                  BatchSkipReason(GetBatchSkip(ParseListRow(*m_pBatchList, nRow))));
        } else {
            m_nStartTick = m_nTick;
            m_bWaiting = true;
        }
    }
    void OnTransferEnd(bool bAnswered) override {
        if (!m_bWaiting) return;
        m_bWaiting = false;
        if (!bAnswered) m_bUnanswered = true;
        Print(true, bAnswered, m_nTick - m_nStartTick);
    }

    // A transfer started outside the batch (the single send).
    void StartSingle() {
        m_nStartTick = m_nTick;
        m_bWaiting = true;
    }
    void CountTick() { ++m_nTick; }

    // 1 after a lost port (told in one line), 3 when a row the device was sent got no
    // answer, else 0.
    int ExitStatus(CTcommSio& sio) const {
        if (sio.IsLost()) {
            const std::string szRow =
                IsBatch() && m_bWaiting ? " while sending row " + std::to_string(m_nRow) : "";
            ReportLostPort(sio, "send", szRow);
            return 1;
        }
        return m_bUnanswered ? kExitNoAnswer : 0;
    }

  private:
    bool IsBatch() const { return m_pBatchList != nullptr; }
    void Print(bool bSent, bool bAnswered, long long nTicks, const char* szReason = "") {
        CJsonWriter w;
        w.BeginObject();
        if (IsBatch()) w.Int("row", m_nRow);
        w.Bool("sent", bSent);
        if (bSent) w.Bool("answered", bAnswered).Int("ticks", nTicks);
        if (*szReason != '\0') w.String("reason", szReason);
        w.EndObject();
        WriteLine(w.Text());
        FlushOut();
    }

    const ListModel* m_pBatchList;
    int m_nRow = -1;
    long long m_nTick = 0;
    long long m_nStartTick = 0;
    bool m_bWaiting = false;
    bool m_bUnanswered = false;
};

int SendOne(const EntryArgs& entryArgs, bool bTargetDayGiven, const Settings& settings) {
    TimerEntry e;
    std::string szError;
    if (!ToTimerEntry(entryArgs, &e, &szError)) return UsageError("send", szError);
    // The Send button is available only for an entry that passes the editor's check, which also
    // finds the target day.
    EditorEntry editorEntry = ToEditorEntry(entryArgs);
    if (!CheckEditorEntry(editorEntry)) {
        std::fprintf(stderr, "pelkam-code send: the entry does not pass the editor's check\n");
        return 1;
    }
    if (!bTargetDayGiven) {
        e.nTargetMonth = editorEntry.nTargetMonth;
        e.nTargetDay = editorEntry.nTargetDay;
    }

    CTcommSio sio;
    if (!OpenPort(sio, settings, "send")) return 1;
    CDeviceLink link(sio);
    CSendReport report(nullptr);
    CTransferScheduler scheduler(link, nullptr, &report);
    ApplyLinkSettings(settings, link, scheduler);

    scheduler.SendEntry(e);
    report.StartSingle();
    CTickLoop loop;
    loop.Run([&] {
        report.CountTick();
        scheduler.Tick();
        return scheduler.GetSendState() != SendStateCode::kIdle &&
               loop.GetTickCount() < kTickLimitPerRow;
    });
    const int nStatus = report.ExitStatus(sio);
    ClosePort(sio);
    return nStatus;
}

int SendList(const std::string& szFile, const std::vector<int>& rows, const Settings& settings) {
    CMemoryListModel list;
    if (!LoadListRows("send", szFile, rows, &list)) return 1;
    if (FindNextSelected(list, 0) == -1) return 0;  // nothing to send

    CTcommSio sio;
    if (!OpenPort(sio, settings, "send")) return 1;
    CDeviceLink link(sio);
    CSendReport report(&list);
    CTransferScheduler scheduler(link, &list, &report);
    ApplyLinkSettings(settings, link, scheduler);

    scheduler.OnSendList();
    const long long nLimit = kTickLimitPerRow * (list.GetRowCount() + 1);
    CTickLoop loop;
    loop.Run([&] {
        report.CountTick();
        scheduler.Tick();
        const bool bBusy =
            scheduler.IsBatchRunning() || scheduler.GetSendState() != SendStateCode::kIdle;
        return bBusy && loop.GetTickCount() < nLimit;
    });
    const int nStatus = report.ExitStatus(sio);
    ClosePort(sio);
    return nStatus;
}

}  // namespace

int RunSend(int argc, char** argv) {
    CCommandLine line;
    const int nExit = ParseCommandLine(
        argc, argv, WithEntryFlags({"--port", "--speed", "--dir", "--list", "--rows"}),
        Positionals::kNone, &line);
    if (nExit >= 0) return nExit;
    const PortArgs portArgs = GetPortArgs(line);
    const EntryArgs entryArgs = GetEntryArgs(line);
    const bool bTargetDayGiven = line.Has("--target-day");
    const std::optional<std::string> szList = line.Text("--list");
    const std::vector<int> rows = line.Rows("--rows");
    const std::string szMistake = ListOrEntryMistake(line, {"--rows"});
    if (!szMistake.empty()) return UsageError("send", szMistake);
    if (!szList && !HasEntryFlag(line)) {
        return UsageError("send", "nothing to send: give ENTRY or --list");
    }

    Settings settings;
    if (!LoadPortSettings(portArgs, "send", &settings)) return 1;
    return szList ? SendList(*szList, rows, settings)
                  : SendOne(entryArgs, bTargetDayGiven, settings);
}

int RunProbe(int argc, char** argv) {
    CCommandLine line;
    const int nExit = ParseCommandLine(argc, argv, {"--port", "--dir"}, Positionals::kNone, &line);
    if (nExit >= 0) return nExit;
    const PortArgs portArgs = GetPortArgs(line);
    Settings settings;
    if (!LoadPortSettings(portArgs, "probe", &settings)) return 1;

    CTcommSio sio;
    const bool bOpen = OpenPort(sio, settings, "probe");
    CDeviceProbe probe(&sio, false);
    probe.Start();
    CTickLoop loop;
    if (bOpen) {
        loop.Run([&] {
            probe.Tick();
            return probe.IsRunning() && loop.GetTickCount() < kTickLimitPerRow;
        });
    }
    CJsonWriter w;
    w.BeginObject()
        .String("port", probe.GetFieldText(ProbeField::kPort))
        .String("connect", probe.GetFieldText(ProbeField::kConnect))
        .String("product", probe.GetFieldText(ProbeField::kProduct))
        .String("rom", probe.GetFieldText(ProbeField::kRomVersion))
        .EndObject();
    WriteLine(w.Text());
    int nStatus = bOpen ? 0 : 1;
    if (bOpen && sio.IsLost()) {
        ReportLostPort(sio, "probe", "");
        nStatus = 1;
    } else if (bOpen && probe.ShowsError()) {
        nStatus = kExitNoAnswer;
    }
    ClosePort(sio);
    return nStatus;
}

}  // namespace pelkam::tools
