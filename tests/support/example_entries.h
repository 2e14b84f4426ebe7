// Test helper: two timer entries that tests and benchmarks encode, one of each code variant.
#pragma once

#include "timer/timer_entry.h"

namespace pelkam::testing {

// Wednesday 21:00-21:54, channel 4, standard play, A, variant 0.
inline constexpr TimerEntry kWedCh4{.nVariant = 0,
                                    .nDay = 3,
                                    .nStartHour = 21,
                                    .nStartMinute = 0,
                                    .nEndHour = 21,
                                    .nEndMinute = 54,
                                    .nChannel = 4,
                                    .nAbCode = 0};

// Friday 7:05-8:00, BS 11, triple play, weekly, B, variant 1, target day 17.
inline constexpr TimerEntry kFriBs11{.nVariant = 1,
                                     .nDay = 5,
                                     .nStartHour = 7,
                                     .nStartMinute = 5,
                                     .nEndHour = 8,
                                     .nEndMinute = 0,
                                     .nChannel = 11,
                                     .bTriple = true,
                                     .bBs = true,
                                     .bWeekly = true,
                                     .nAbCode = 1,
                                     .nTargetDay = 17};

}  // namespace pelkam::testing
