// Time per timer code for the encoder and the decoder.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "tests/support/example_entries.h"
#include "timer/timer_code.h"

namespace {

void BM_EncodeTimerCode(benchmark::State& state) {
    std::uint8_t buffer[pelkam::kTimerCodeLength];
    // The Friday entry on a plain channel, which changes every time.
    pelkam::TimerEntry entry = pelkam::testing::kFriBs11;
    entry.bBs = false;
    entry.nChannel = 0;
    for (auto _ : state) {
        int n = pelkam::EncodeTimerCode(buffer, entry);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
        entry.nChannel = (entry.nChannel + 1) % 80;  // keeps the compiler from hoisting the work
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * pelkam::kTimerCodeLength);
}
BENCHMARK(BM_EncodeTimerCode);

void BM_DecodeTimerCode(benchmark::State& state) {
    std::uint8_t code[pelkam::kTimerCodeLength];
    pelkam::EncodeTimerCode(code, pelkam::testing::kFriBs11);
    for (auto _ : state) {
        pelkam::DecodedTimerCode decoded;
        bool bOk = pelkam::DecodeTimerCode(code, sizeof code, &decoded, nullptr);
        benchmark::DoNotOptimize(bOk);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeTimerCode);

}  // namespace
