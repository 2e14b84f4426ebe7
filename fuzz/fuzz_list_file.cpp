// Any bytes as a list file: no crash, and the rows it loads come back unchanged from a save.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile.h"
#include "timer/list_file.h"
#include "timer/list_row.h"

namespace {

void Require(bool b) {
    if (!b) __builtin_trap();
}

void RoundTrip(const pelkam::ListModel& list, pelkam::CMemoryListModel* pAgain) {
    pelkam::CProfile saved;
    saved.Parse({});
    for (int i = 0; i < list.GetRowCount(); ++i) {
        int nBad = 0;
        saved.WriteString(pelkam::kListSection, pelkam::ListKey(i),
                          pelkam::FormatListValue(list.GetRow(i), &nBad));
        Require(nBad == 0);
    }
    pelkam::CProfile reread;
    reread.Parse(saved.Serialize());
    int nLoadedKeys = -1;
    pelkam::LoadListFile(reread, *pAgain, &nLoadedKeys);
    Require(nLoadedKeys == list.GetRowCount() && pAgain->GetRowCount() == list.GetRowCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelkam::CProfile profile;
    profile.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    pelkam::CMemoryListModel list;
    int nLoadedKeys = -1;
    pelkam::LoadListFile(profile, list, &nLoadedKeys);
    Require(nLoadedKeys >= list.GetRowCount());

    // Saved and loaded again, every row comes back, except that blanks at the end of the last
    // cell go (the reader trims a value), and a second round changes nothing more.
    pelkam::CMemoryListModel again;
    RoundTrip(list, &again);
    pelkam::CMemoryListModel third;
    RoundTrip(again, &third);
    for (int i = 0; i < list.GetRowCount(); ++i) {
        pelkam::ListCells cells = list.GetRow(i);
        (void)pelkam::ParseListRow(cells);
        std::string& szLast = cells[pelkam::kListColumns - 1];
        while (!szLast.empty() && (szLast.back() == ' ' || szLast.back() == '\t'))
            szLast.pop_back();
        Require(again.GetRow(i) == cells);
        Require(third.GetRow(i) == cells);
    }
    return 0;
}
