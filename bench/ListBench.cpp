// Making a checksum list from the records of a folder's reports, on a task's thread
// in the window: 200,000 files, as a large folder gives them.
#include "ListWriting.h"
#include "ReportedFiles.h"

#include <benchmark/benchmark.h>

namespace {

jiaoyan::ReportedFiles folderOf(std::size_t count) {
    const jiaoyan::FileDigests digests{
        "",        std::string(32, 'a'), std::string(40, 'b'), std::string(64, 'c'), std::string(128, 'd'),
        "0123ABCD"};
    jiaoyan::ReportedFiles files;
    for (std::size_t i = 0; i < count; ++i)
        files.add("/home/user/photos/2026/album " + std::to_string(i / 1000) + "/IMG_" + std::to_string(i) +
                      ".jpg",
                  digests);
    return files;
}

void BM_MakeList(benchmark::State& state) {
    const jiaoyan::ReportedFiles files = folderOf(static_cast<std::size_t>(state.range(0)));
    const jiaoyan::ListFormat format = jiaoyan::listFormatOfName("SHA256SUMS");
    for (auto _ : state)
        benchmark::DoNotOptimize(jiaoyan::makeList(files, "/home/user/photos/SHA256SUMS", format));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["record_bytes"] = static_cast<double>(files.bytesHeld());
}
BENCHMARK(BM_MakeList)->Arg(200000)->Unit(benchmark::kMillisecond);

// On the window's thread, before the save dialog opens.
void BM_CommonFolder(benchmark::State& state) {
    const jiaoyan::ReportedFiles files = folderOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(jiaoyan::commonFolderOf(files));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CommonFolder)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
