// A window test run again in a child of this program, with the environment it needs fixed at
// the start of its QApplication (a display scale, a screen): the child's test must pass.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "tests/support/child_process.h"

namespace pelkam::testing {

// Runs the one test szFilter names with env set over this process's own and the display scale
// variables not passed on.
inline void ExpectChildPasses(const char* szFilter, const std::map<std::string, std::string>& env) {
    const ChildResult r = RunChild({"/proc/self/exe", std::string("--gtest_filter=") + szFilter},
                                   {.env = env,
                                    .unset = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                              "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING"},
                                    .err = ChildStream::kOut},
                                   std::chrono::seconds(60));
    ASSERT_TRUE(r.bStarted);
    ASSERT_FALSE(r.bTimedOut) << "the child did not end:\n" << r.szOut;
    EXPECT_EQ(r.nSignal, 0);
    EXPECT_EQ(r.nExit, 0) << r.szOut;
    EXPECT_NE(r.szOut.find("[  PASSED  ] 1 test"), std::string::npos) << r.szOut;
}

}  // namespace pelkam::testing
