// pelkam-code list: a list file as the window program loads it, one JSON line per row.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/profile.h"
#include "timer/list_file.h"
#include "timer/list_row.h"
#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/json.h"
#include "tools/pelkam-code/output.h"

namespace pelkam::tools {

namespace {

// A path split into the folder and the name that CProfile::Load takes.
void SplitPath(const std::string& szPath, std::string* pszDir, std::string* pszName) {
    std::size_t nSlash = szPath.rfind('/');
    *pszDir = nSlash == std::string::npos ? "." : szPath.substr(0, nSlash + 1);
    *pszName = nSlash == std::string::npos ? szPath : szPath.substr(nSlash + 1);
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

int Fail(const std::string& szMessage) {
    std::fprintf(stderr, "pelkam-code list: %s\n", szMessage.c_str());
    return 1;
}

}  // namespace

int RunList(int argc, char** argv) {
    CCommandLine line;
    const int nExit =
        ParseCommandLine(argc, argv, {"--now", "--save-to"}, Positionals::kOneFile, &line);
    if (nExit >= 0) return nExit;
    if (line.GetPositionals().empty() || line.GetPositionals()[0].empty()) {
        return UsageError("list", "FILE is missing");
    }
    const std::string& szFile = line.GetPositionals()[0];
    const std::optional<std::string> szSaveTo = line.Text("--save-to");
    const std::optional<std::time_t> now = line.Time("--now");

    std::string szDir, szName;
    SplitPath(szFile, &szDir, &szName);
    CProfile profile;
    FileResult loaded = profile.Load(szDir, szName);
    if (!loaded.bOk) return Fail(loaded.szError);
    // The window takes a missing file for an empty list; asked for a file by name, say so.
    struct stat st {};
    if (::stat(profile.GetPath().c_str(), &st) != 0) {
        return Fail(profile.GetPath() + ": cannot read: " + std::strerror(errno));
    }

    MemoryListModel list;
    int nLoadedKeys = 0;
    LoadListFile(profile, list, &nLoadedKeys);

    FakeClock fixed(now.value_or(0));
    if (now) SetClock(&fixed);
    // A reader that is gone or a full disk ends the rows at once, and then nothing is saved.
    bool bWritten = true;
    for (int i = 0; i < list.GetRowCount() && bWritten; ++i) bWritten = WriteLine(RowJson(list, i));
    if (now) SetClock(nullptr);
    CJsonWriter w;
    w.BeginObject().Int("loaded_keys", nLoadedKeys).EndObject();
    if (!bWritten || !WriteLine(w.Text()) || !FlushOut()) return 1;

    if (szSaveTo) {
        SplitPath(*szSaveTo, &szDir, &szName);
        CProfile out;
        FileResult r = out.Load(szDir, szName);
        if (r.bOk) r = SaveListFile(out, list, nLoadedKeys);
        if (!r.bOk) return Fail(r.szError);
        if (!r.szError.empty()) std::fprintf(stderr, "pelkam-code list: %s\n", r.szError.c_str());
    }
    return 0;
}

}  // namespace pelkam::tools
