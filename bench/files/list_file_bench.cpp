// Loads and saves list files of 1,000, 10,000 and 100,000 rows and prints the times, how they
// grow from one size to the next (10x the rows should cost about 10x the time) and the memory a
// load takes. With --keys N it times one file of N short keys instead, each phase alone.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "timer/list_file.h"
#include "timer/list_model.h"

namespace {

namespace fs = std::filesystem;
using pelkam::CMemoryListModel;
using pelkam::CProfile;
using pelkam::FileResult;

CMemoryListModel MakeList(int nRows) {
    static const char* const kDays[] = {"日", "月[毎]", "火[一週間後]", "日－土",
                                        "金[毎][三週間後]"};
    CMemoryListModel list;
    for (int i = 0; i < nRows; ++i) {
        list.InsertRow(i);
        if (i % 10 == 9) {
            list.SetCell(i, 0, "-");
            continue;
        }
        list.SetRow(i, {kDays[i % 5], std::to_string(i % 24) + ":30", "23:59",
                        i % 3 ? std::to_string(i % 99) : "BS5", i % 2 ? "標準" : "３倍",
                        "ﾋﾞｸﾀｰ1[A]", "ドラマ 第" + std::to_string(i) + "話"});
    }
    return list;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The best of a few runs, so one slow disk sync does not make the figure.
template <typename F>
double Best(int nRuns, F f) {
    double best = 1e30;
    for (int i = 0; i < nRuns; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double s = Seconds(std::chrono::steady_clock::now() - t0);
        if (s < best) best = s;
    }
    return best;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKb(const char* szField) {
    std::ifstream in("/proc/self/status");
    std::string szLine;
    std::size_t nLength = std::strlen(szField);
    while (std::getline(in, szLine)) {
        if (szLine.compare(0, nLength, szField) == 0 && szLine.size() > nLength &&
            szLine[nLength] == ':') {
            return std::atol(szLine.c_str() + nLength + 1);
        }
    }
    return -1;
}

// The highest resident set seen; the kernel's own figure is reset by PeakGrowthMb.
long g_nPeakKb = 0;

void NotePeak() {
    long nHwm = StatusKb("VmHWM");
    if (nHwm > g_nPeakKb) g_nPeakKb = nHwm;
}

// How many MB the resident set grows at its peak while f runs: freed heap is given back first
// and the kernel's high-water mark is reset, so earlier runs do not hide the figure.
template <typename F>
double PeakGrowthMb(F f) {
    NotePeak();
    malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    long nBefore = StatusKb("VmRSS");
    f();
    long nPeak = StatusKb("VmHWM");
    NotePeak();
    if (nBefore < 0 || nPeak < 0) return -1;
    return (nPeak - nBefore) / 1024.0;
}

double PeakRssMb() {
    NotePeak();
    return g_nPeakKb / 1024.0;
}

int RunTable(const std::string& szDir) {
    const int kSizes[] = {1000, 10000, 100000};
    double prevLoad = 0, prevSave = 0;
    std::printf("%8s %10s %12s %10s %12s %10s %10s %10s %10s %10s\n", "rows", "file KB", "save ms",
                "us/row", "load ms", "us/row", "load MB", "profile MB", "x file", "ratios");
    for (int nRows : kSizes) {
        CMemoryListModel list = MakeList(nRows);
        int nRuns = nRows >= 100000 ? 5 : 9;
        bool bOk = true;
        double save = Best(nRuns, [&] {
            fs::remove(fs::path(szDir) / pelkam::kListFileName);
            bOk = bOk && pelkam::SaveListFile(szDir, list, 0).bOk;
        });
        int nLoadedKeys = 0;
        double load = Best(nRuns, [&] {
            CMemoryListModel loaded;
            bOk = bOk && pelkam::LoadListFile(szDir, loaded, &nLoadedKeys).bOk &&
                  loaded.GetRowCount() == nRows;
        });
        double loadMb = PeakGrowthMb([&] {
            CMemoryListModel loaded;
            pelkam::LoadListFile(szDir, loaded, &nLoadedKeys);
        });
        double profileMb = PeakGrowthMb([&] {
            CProfile profile;
            bOk = bOk && profile.Load(szDir, pelkam::kListFileName).bOk;
        });
        if (!bOk || nLoadedKeys != nRows) {
            std::fprintf(stderr, "pelkam-bench-list-file: load or save failed at %d rows\n", nRows);
            return 1;
        }
        auto size = fs::file_size(fs::path(szDir) / pelkam::kListFileName);
        std::printf("%8d %10.0f %12.2f %10.2f %12.2f %10.2f %10.1f %10.1f %10.1f", nRows,
                    size / 1024.0, save * 1e3, save * 1e6 / nRows, load * 1e3, load * 1e6 / nRows,
                    loadMb, profileMb, profileMb * 1024 * 1024 / size);
        if (prevSave > 0) {
            std::printf("   save x%.1f load x%.1f", save / prevSave, load / prevLoad);
        }
        std::printf("\n");
        prevSave = save;
        prevLoad = load;
    }
    std::printf(
        "(10x the rows: a ratio near 10 is linear growth; save includes one fsync;\n"
        " load MB: peak memory of loading the list, profile MB: of the file alone)\n");
    return 0;
}

// One file of nKeys keys "TimerN=x,y", written directly; then the profile alone, the list and
// a save of that list (which writes each value anew, as seven cells), each timed once with its
// peak memory.
int RunKeys(const std::string& szDir, long nKeys) {
    const fs::path path = fs::path(szDir) / pelkam::kListFileName;
    {
        std::ofstream out(path, std::ios::binary);
        out << "[Pelkam List]\r\n";
        for (long i = 0; i < nKeys; ++i) out << "Timer" << i << "=x,y\r\n";
    }
    const double fileMb = fs::file_size(path) / (1024.0 * 1024.0);
    std::printf("%ld keys, file %.1f MB\n", nKeys, fileMb);
    std::printf("%-34s %10s %10s %10s\n", "phase", "s", "peak MB", "x file");
    bool bOk = true;
    // Times f once (not after a phase failed) and prints its line; f says whether it succeeded.
    auto phase = [&](const char* szPhase, auto f) {
        double s = 0;
        const double mb = PeakGrowthMb([&] {
            auto t0 = std::chrono::steady_clock::now();
            bOk = bOk && f();
            s = Seconds(std::chrono::steady_clock::now() - t0);
        });
        std::printf("%-34s %10.2f %10.1f %10.2f\n", szPhase, s, mb, mb / fileMb);
    };
    phase("profile load", [&] {
        CProfile profile;
        return profile.Load(szDir, pelkam::kListFileName).bOk;
    });
    int nLoadedKeys = 0;
    CMemoryListModel list;
    phase("list load (profile and rows)",
          [&] { return pelkam::LoadListFile(szDir, list, &nLoadedKeys).bOk; });
    phase("save (every value to seven cells)",
          [&] { return pelkam::SaveListFile(szDir, list, nLoadedKeys).bOk; });
    if (!bOk || nLoadedKeys != nKeys) {
        std::fprintf(stderr, "pelkam-bench-list-file: load or save failed at %ld keys\n", nKeys);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long nKeys = 0;
    if (argc == 3 && std::strcmp(argv[1], "--keys") == 0) {
        nKeys = std::atol(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: pelkam-bench-list-file [--keys N]\n");
        return 2;
    }
    std::string szTemplate = (fs::temp_directory_path() / "pelkam-bench-XXXXXX").string();
    if (mkdtemp(szTemplate.data()) == nullptr) return 1;
    const std::string szDir = szTemplate;
    int nResult = nKeys > 0 ? RunKeys(szDir, nKeys) : RunTable(szDir);
    std::printf("peak RSS of the whole run: %.1f MB\n", PeakRssMb());
    fs::remove_all(szDir);
    return nResult;
}
