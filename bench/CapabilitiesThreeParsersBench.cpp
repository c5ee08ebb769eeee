// Reading real monitors' capabilities strings with the display SDK's parser, the DDC channel's
// parser and, where it is installed, Debian's libddcutil (a public DDC/CI library, as a
// yardstick), on the same strings in the same run.
#include <CapabilitiesText.h>
#include <VcpCapabilities.h>

#include <benchmark/benchmark.h>

#ifdef MONOVUE_HAVE_LIBDDCUTIL
#include <ddcutil_c_api.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> realStrings()
{
    std::vector<std::string> strings;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MONOVUE_TEST_DATA) + "/caps")) {
        std::ifstream file(entry.path(), std::ios::binary);
        strings.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return strings;
}

// Runs `parse` over every string per iteration.
template <class Text, class Parse>
void parseAll(benchmark::State& state, const std::vector<Text>& strings, Parse parse)
{
    if (strings.empty()) {
        state.SkipWithError("no capabilities strings in the test data");
        return;
    }
    for (auto _ : state)
        for (const Text& text : strings)
            parse(text);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * strings.size()));
}

void sdkParser(benchmark::State& state)
{
    parseAll(state, realStrings(), [](const std::string& text) {
        benchmark::DoNotOptimize(ReadCapabilitiesText(text));
    });
}
BENCHMARK(sdkParser);

void ddcChannelParser(benchmark::State& state)
{
    // The channel reads wide text; the conversion is not part of the parse.
    std::vector<std::wstring> strings;
    for (const std::string& text : realStrings())
        strings.emplace_back(text.begin(), text.end());
    parseAll(state, strings, [](const std::wstring& text) {
        benchmark::DoNotOptimize(VMK::VcpCapabilities::parse(text));
    });
}
BENCHMARK(ddcChannelParser);

#ifdef MONOVUE_HAVE_LIBDDCUTIL
void libddcutilParser(benchmark::State& state)
{
    parseAll(state, realStrings(), [](const std::string& text) {
        std::string copy = text; // the library takes a writable string
        DDCA_Capabilities* parsed = nullptr;
        if (ddca_parse_capabilities_string(copy.data(), &parsed) == 0)
            ddca_free_parsed_capabilities(parsed);
        benchmark::DoNotOptimize(parsed);
    });
}
BENCHMARK(libddcutilParser);
#endif

} // namespace
