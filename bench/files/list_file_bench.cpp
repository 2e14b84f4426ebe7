// Loads and saves list files of 1,000, 10,000 and 100,000 rows and prints the times and how
// they grow from one size to the next (10x the rows should cost about 10x the time).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "timer/list_file.h"
#include "timer/list_model.h"

namespace {

namespace fs = std::filesystem;
using pelkam::FileResult;
using pelkam::MemoryListModel;

MemoryListModel MakeList(int nRows) {
    static const char* const kDays[] = {"日", "月[毎]", "火[一週間後]", "日－土",
                                        "金[毎][三週間後]"};
    MemoryListModel list;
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

}  // namespace

int main() {
    std::string szTemplate = (fs::temp_directory_path() / "pelkam-bench-XXXXXX").string();
    if (mkdtemp(szTemplate.data()) == nullptr) return 1;
    const std::string szDir = szTemplate;

    const int kSizes[] = {1000, 10000, 100000};
    double prevLoad = 0, prevSave = 0;
    std::printf("%8s %10s %12s %10s %12s %10s %10s\n", "rows", "file KB", "save ms", "us/row",
                "load ms", "us/row", "ratios");
    for (int nRows : kSizes) {
        MemoryListModel list = MakeList(nRows);
        int nRuns = nRows >= 100000 ? 5 : 9;
        bool bOk = true;
        double save = Best(nRuns, [&] {
            fs::remove(fs::path(szDir) / pelkam::kListFileName);
            bOk = bOk && pelkam::SaveListFile(szDir, list, 0).bOk;
        });
        int nLoadedKeys = 0;
        double load = Best(nRuns, [&] {
            MemoryListModel loaded;
            bOk = bOk && pelkam::LoadListFile(szDir, loaded, &nLoadedKeys).bOk &&
                  loaded.GetRowCount() == nRows;
        });
        if (!bOk || nLoadedKeys != nRows) {
            std::fprintf(stderr, "bench_list_file: load or save failed at %d rows\n", nRows);
            return 1;
        }
        auto size = fs::file_size(fs::path(szDir) / pelkam::kListFileName);
        std::printf("%8d %10.0f %12.2f %10.2f %12.2f %10.2f", nRows, size / 1024.0, save * 1e3,
                    save * 1e6 / nRows, load * 1e3, load * 1e6 / nRows);
        if (prevSave > 0) {
            std::printf("   save x%.1f load x%.1f", save / prevSave, load / prevLoad);
        }
        std::printf("\n");
        prevSave = save;
        prevLoad = load;
    }
    std::printf("(10x the rows: a ratio near 10 is linear growth; save includes one fsync)\n");
    fs::remove_all(szDir);
    return 0;
}
