// Reading a picked 10 MiB video for upload, against a plain read of the same file plus base64:
// the checks cost next to nothing beside the bytes. And a child-process round trip through the
// argument-list runner (a capture's overhead besides the tool itself).
#include "db/connection/codec.hpp"
#include "media_file/media_file.hpp"
#include "platform/process.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::filesystem::path& sample() {
    static const std::filesystem::path path = [] {
        auto file = std::filesystem::temp_directory_path() / ("kova-bench-" + std::to_string(::getpid()) + ".mp4");
        std::ofstream out(file, std::ios::binary);
        std::string chunk(1 << 20, '\x5a');
        for (int i = 0; i < 10; ++i) out << chunk;
        std::atexit([] { std::filesystem::remove(sample()); });
        return file;
    }();
    return path;
}

void BM_ReadMediaFileForUpload(benchmark::State& state) {
    for (auto _ : state) {
        auto file = kova::media_file::read_media_file_for_upload(sample().string());
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(sample()));
}
BENCHMARK(BM_ReadMediaFileForUpload)->Unit(benchmark::kMillisecond);

void BM_PlainReadAndBase64(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(sample(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto text = kova::db::encode_base64(bytes);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(sample()));
}
BENCHMARK(BM_PlainReadAndBase64)->Unit(benchmark::kMillisecond);

void BM_RunTrueThroughRunner(benchmark::State& state) {
    kova::platform::process::Options options;
    options.max_output = 1024;
    for (auto _ : state) {
        auto outcome = kova::platform::process::run({"/bin/true"}, options);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_RunTrueThroughRunner)->Unit(benchmark::kMicrosecond);

}  // namespace
