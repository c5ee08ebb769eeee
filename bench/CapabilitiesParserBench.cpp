// Parsing real monitors' capabilities strings, as every DDC channel does when it is created.
#include <CapabilitiesReply.h>
#include <VcpCapabilities.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads every file in the test data's caps folder whole and in binary mode, one string per file,
// so each reply's bytes reach the parser unchanged; the order follows the directory listing.
std::vector<std::string> loadRealReplies()
{
    std::vector<std::string> replies;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MONOVUE_TEST_DATA) + "/caps")) {
        std::ifstream file(entry.path(), std::ios::binary);
        replies.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return replies;
}

void parseRealCapabilities(benchmark::State& state)
{
    const std::vector<std::string> replies = loadRealReplies();
    if (replies.empty()) {
        state.SkipWithError("no capabilities strings in the test data");
        return;
    }
    // Summed over all iterations, so the benchmark library reports parse throughput in bytes per
    // second.
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& reply : replies) {
            // Turns the raw reply bytes into wide text inside the timed loop, so the conversion is
            // measured along with the parse.
            const std::wstring text = VMK::capabilitiesReplyText(reinterpret_cast<const BYTE*>(reply.data()),
                                                                 static_cast<DWORD>(reply.size()));
            benchmark::DoNotOptimize(VMK::VcpCapabilities::parse(text));
            bytes += static_cast<int64_t>(reply.size());
        }
    }
    state.SetBytesProcessed(bytes);
    // One item per string per iteration: 4 files over 1000 iterations count 4000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * replies.size()));
}
BENCHMARK(parseRealCapabilities);

} // namespace
