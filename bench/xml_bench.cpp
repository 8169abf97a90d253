// Parsing cost of documents of the largest size the reader loads (1 MiB). A profile file
// is read when the viewer opens; target: a 1 MiB document of any shape below 50 ms.

#include "xml/XmlNode.h"
#include "xml/XmlParser.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

// Every generated document is at most this many bytes, 1 MiB.
constexpr std::size_t kSize = 1 << 20;

// Appends whole pieces while the text plus the suffix still fits in kSize; an empty prefix and
// suffix with the 3-byte piece "<n>" give 349525 pieces, 1048575 bytes.
std::string Repeat(std::string_view prefix, std::string_view piece, std::string_view suffix) {
    std::string text(prefix);
    while (text.size() + piece.size() + suffix.size() <= kSize)
        text += piece;
    return text + std::string(suffix);
}

// Root and options are made fresh in each iteration, so each parse starts from an empty tree and
// the tree's teardown is timed too; the byte count makes the report show throughput.
void Parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        CXmlParseOptions options;
        CXmlNode root;
        benchmark::DoNotOptimize(ParseXmlText(root, text, options));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ParseProfileLikeElements(benchmark::State& state) {
    Parse(state, Repeat("<profiles>",
                        R"(<item min="1" max="3" value="0x07">on &amp; off</item>)"
                        "\n",
                        "</profiles>"));
}
BENCHMARK(BM_ParseProfileLikeElements)->Unit(benchmark::kMillisecond);

void BM_ParseOneLongText(benchmark::State& state) {
    // The two tags take 7 bytes, so the document is exactly kSize bytes long.
    Parse(state, "<a>" + std::string(kSize - 7, 'x') + "</a>");
}
BENCHMARK(BM_ParseOneLongText)->Unit(benchmark::kMillisecond);

void BM_ParseTextBetweenManyChildren(benchmark::State& state) {
    // Half the document is one run of spaces, after which text alternates with empty children.
    Parse(state, Repeat("<a>" + std::string(kSize / 2, ' ') + "x", "<b/>y", "</a>"));
}
BENCHMARK(BM_ParseTextBetweenManyChildren)->Unit(benchmark::kMillisecond);

void BM_ParseDeepNesting(benchmark::State& state) {
    // Nothing is closed, so each piece opens one more level.
    Parse(state, Repeat("", "<n>", ""));
}
BENCHMARK(BM_ParseDeepNesting)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
