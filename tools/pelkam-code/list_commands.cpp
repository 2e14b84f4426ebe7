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
#include "tools/pelkam-code/entry_args.h"
#include "tools/pelkam-code/json.h"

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
    std::optional<std::string> szFile, szSaveTo;
    std::optional<std::time_t> now;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return PrintHelp();
        }
        bool bNow = std::strcmp(argv[i], "--now") == 0;
        bool bSaveTo = std::strcmp(argv[i], "--save-to") == 0;
        if (bNow || bSaveTo) {
            if (i + 1 >= argc) return UsageError("list", std::string(argv[i]) + " needs a value");
            const char* szValue = argv[++i];
            if (bSaveTo) {
                szSaveTo = szValue;
                continue;
            }
            std::time_t t = 0;
            if (!ParseLocalTime(szValue, &t)) {
                return UsageError("list", std::string("--now: '") + szValue +
                                              "' is not a local time YYYY-MM-DDTHH:MM");
            }
            now = t;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return UsageError("list", std::string("unknown flag '") + argv[i] + "'");
        } else if (!szFile) {
            szFile = argv[i];
        } else {
            return UsageError("list", std::string("unexpected argument '") + argv[i] + "'");
        }
    }
    if (!szFile || szFile->empty()) return UsageError("list", "FILE is missing");

    std::string szDir, szName;
    SplitPath(*szFile, &szDir, &szName);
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
    for (int i = 0; i < list.GetRowCount(); ++i) std::puts(RowJson(list, i).c_str());
    if (now) SetClock(nullptr);
    CJsonWriter w;
    w.BeginObject().Int("loaded_keys", nLoadedKeys).EndObject();
    std::puts(w.Text().c_str());
    std::fflush(stdout);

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
