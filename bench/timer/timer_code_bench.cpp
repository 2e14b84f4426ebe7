// Time per timer code for the encoder and the decoder.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "timer/timer_code.h"

namespace {

void BM_EncodeTimerCode(benchmark::State& state) {
    std::uint8_t buffer[5120];
    int nChannel = 0;
    for (auto _ : state) {
        int n = pelkam::EncodeTimerCode(buffer, 1, 5, 7, 5, 8, 0, nChannel, true, false, true, 0, 1,
                                        17);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
        nChannel = (nChannel + 1) % 80;  // keeps the compiler from hoisting the work
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * pelkam::kTimerCodeLength);
}
BENCHMARK(BM_EncodeTimerCode);

void BM_DecodeTimerCode(benchmark::State& state) {
    std::uint8_t code[pelkam::kTimerCodeLength];
    pelkam::EncodeTimerCode(code, 1, 5, 7, 5, 8, 0, 11, true, true, true, 0, 1, 17);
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
