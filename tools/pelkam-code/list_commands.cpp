// pelkam-code list: a list file as the window program loads it, one JSON line per row, and its
// rows saved again by the saving rules.
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "platform/profile.h"
#include "timer/list_file.h"
#include "timer/list_row.h"
#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/json.h"
#include "tools/pelkam-code/named_list_file.h"
#include "tools/pelkam-code/output.h"
#include "tools/pelkam-code/scoped_now.h"

namespace pelkam::tools {

namespace {

// What the command line of list asks for.
struct ListArgs {
    std::string szFile;
    std::optional<std::time_t> now;
    std::optional<std::string> szSaveTo;
};

// -1 with *pArgs to go on; otherwise the exit status after --help or a usage error.
int ParseListArgs(int argc, char** argv, ListArgs* pArgs) {
    CCommandLine line;
    const int nExit =
        ParseCommandLine(argc, argv, {"--now", "--save-to"}, Positionals::kOneFile, &line);
    if (nExit >= 0) return nExit;
    pArgs->szFile = line.GetPositionals()[0];
    pArgs->now = line.Time("--now");
    pArgs->szSaveTo = line.Text("--save-to");
    return -1;
}

std::string RowJson(const ListModel& list, int nRow) {
    ListCells cells = list.GetRow(nRow);
    ListRowValues values = ParseListRow(cells);
    CJsonWriter w;
    w.BeginObject().Int("index", nRow).Key("cells").BeginArray();
    for (const std::string& szCell : cells) w.String(szCell);
    w.EndArray();
    w.Bool("separator", values.bSeparator).Bool("valid", values.nValid == 1);
    w.Int("target_day", values.bSeparator ? -1 : values.entry.nTargetDay).EndObject();
    return w.Text();
}

// One line per row, then {"loaded_keys":N}, all of it pushed out; false as soon as a write
// fails (a reader that is gone, a full disk).
bool PrintList(const ListModel& list, int nLoadedKeys, std::optional<std::time_t> now) {
    {
        // The row check reads the clock for the target day.
        std::optional<CScopedNow> fixedClock;
        if (now) fixedClock.emplace(*now);
        for (int i = 0; i < list.GetRowCount(); ++i) {
            if (!WriteLine(RowJson(list, i))) return false;
        }
    }
    CJsonWriter w;
    w.BeginObject().Int("loaded_keys", nLoadedKeys).EndObject();
    return WriteLine(w.Text()) && FlushOut();
}

// The list file szPath that the rows go into, read before they are printed: a reader of the
// output may take its time, and a change another program makes to the file meanwhile must not
// be written over (the save refuses it).
struct SaveTarget {
    CProfile profile;
    FileResult loaded;
};

void LoadSaveTarget(const std::string& szPath, SaveTarget* pTarget) {
    std::string szDir, szName;
    SplitListPath(szPath, &szDir, &szName);
    pTarget->loaded = pTarget->profile.Load(szDir, szName);
}

// The rows into the target by the saving rules (keys beyond the rows up to nLoadedKeys removed,
// others kept): 0, or 1 after a one-line error.
int SaveList(SaveTarget* pTarget, const ListModel& list, int nLoadedKeys) {
    FileResult r = pTarget->loaded;
    if (r.bOk) r = SaveListFile(pTarget->profile, list, nLoadedKeys);
    if (!r.bOk) return ReportFailure("list", r.szError);
    // Texts that cp932 cannot hold: saved as '?', and named.
    if (!r.szError.empty()) std::fprintf(stderr, "pelkam-code list: %s\n", r.szError.c_str());
    return 0;
}

}  // namespace

int RunList(int argc, char** argv) {
    ListArgs args;
    if (const int nExit = ParseListArgs(argc, argv, &args); nExit >= 0) return nExit;
    CMemoryListModel list;
    int nLoadedKeys = 0;
    std::string szError;
    if (!LoadNamedListFile(args.szFile, &list, &szError, &nLoadedKeys)) {
        return ReportFailure("list", szError);
    }
    SaveTarget target;
    if (args.szSaveTo) LoadSaveTarget(*args.szSaveTo, &target);
    // Whatever could not be printed is not saved either.
    if (!PrintList(list, nLoadedKeys, args.now)) return 1;
    return args.szSaveTo ? SaveList(&target, list, nLoadedKeys) : 0;
}

}  // namespace pelkam::tools
