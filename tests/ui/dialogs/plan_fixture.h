// Helpers of the plan tests: a fixed moment on a fake clock in Tokyo, rows in the list's cells.
#pragma once

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/support/scoped_tz.h"
#include "timer/list_model.h"

namespace pelkam::testing {

// The maker cell of the variant whose code carries two and three weeks ahead.
inline constexpr const char* kVictor2 = "ﾋﾞｸﾀｰ2[A]";

inline ListCells PlanRow(const char* szDay, const char* szStart, const char* szEnd,
                         const char* szChannel = "12", const char* szMode = "標準",
                         const char* szMaker = "ﾋﾞｸﾀｰ1[A]") {
    return {szDay, szStart, szEnd, szChannel, szMode, szMaker, ""};
}

inline const ListCells kSeparatorRow = {"-", "", "", "", "", "", ""};

inline void AppendRows(ListModel& list, std::initializer_list<ListCells> rows) {
    for (const ListCells& cells : rows) {
        const int n = list.GetRowCount();
        list.InsertRow(n);
        list.SetRow(n, cells);
    }
}

// Wednesday 23 December 2026, 10:30:20 in Tokyo, on the program's clock, for the whole test: the
// row check and the plan read the same moment.
class PlanClockTest : public ::testing::Test {
  protected:
    PlanClockTest() : m_clock(MakeLocalTime(2026, 12, 23, 10, 30, 20)) { SetClock(&m_clock); }
    ~PlanClockTest() override { SetClock(nullptr); }

    CScopedTz m_tz{"Asia/Tokyo"};
    CFakeClock m_clock;
};

}  // namespace pelkam::testing
