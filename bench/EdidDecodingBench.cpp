// Decoding every field of real monitors' EDIDs, as each enumeration does for every display.
#include <EdidDecoder.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads every .bin file in the test data's edid folder. Files whose bytes do not yield a base
// block are skipped silently.
std::vector<VMK::EdidBlock> loadRealEdids()
{
    std::vector<VMK::EdidBlock> edids;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MONOVUE_TEST_DATA) + "/edid")) {
        if (entry.path().extension() != ".bin")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (const auto block = VMK::EdidDecoder::baseBlock(bytes.data(), bytes.size()))
            edids.push_back(*block);
    }
    return edids;
}

void decodeRealEdids(benchmark::State& state)
{
    // Files are loaded and parsed before the timed loop, so the timing covers only the field
    // decoding.
    const std::vector<VMK::EdidBlock> edids = loadRealEdids();
    // With no usable EDIDs the loop would time nothing, so the run is marked as an error instead.
    if (edids.empty()) {
        state.SkipWithError("no EDIDs in the test data");
        return;
    }
    for (auto _ : state) {
        for (const VMK::EdidBlock& edid : edids) {
            benchmark::DoNotOptimize(VMK::EdidDecoder::manufacturerName(edid));
            benchmark::DoNotOptimize(VMK::EdidDecoder::modelId(edid));
            benchmark::DoNotOptimize(VMK::EdidDecoder::monitorName(edid));
            benchmark::DoNotOptimize(VMK::EdidDecoder::serialNumber(edid));
            benchmark::DoNotOptimize(VMK::EdidDecoder::videoInput(edid));
            benchmark::DoNotOptimize(VMK::EdidDecoder::nativeMode(edid));
        }
    }
    // One item is one EDID with all six fields decoded, so items per second is EDIDs decoded per
    // second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * edids.size()));
}
BENCHMARK(decodeRealEdids);

} // namespace
