// Compression of 50 MB through nv_compression beside zlib's own compress and
// uncompress of the same bytes, in the same run. Counters: ratio (our time
// over zlib's), the seconds of each, and the compressed size over the original.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "host/win32/drives.h"
#include "payroll/common/nv_compression.h"

namespace {
using Clock = std::chrono::steady_clock;

// Archive-like bytes: fixed-width rows of names, codes and amounts.
const std::string& sample() {
    static const std::string data = [] {
        std::mt19937 rng(20020301);
        std::uniform_int_distribution<int> amount(0, 999999), pick(0, 7);
        const char* names[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
        std::string s;
        s.reserve(50u << 20);
        char row[96];
        for (long i = 0; s.size() < (50u << 20); ++i) {
            std::snprintf(row, sizeof row, "%08ld%-12s%010d.%02d%06d%c\r\n", i, names[pick(rng)], amount(rng),
                          amount(rng) % 100, amount(rng), "YN"[pick(rng) & 1]);
            s += row;
        }
        s.resize(50u << 20);
        return s;
    }();
    return data;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double zlibRoundtrip(const std::string& data, std::size_t& packed) {
    auto t0 = Clock::now();
    uLongf n = compressBound(data.size());
    std::string out(n, '\0');
    ::compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()), data.size());
    out.resize(n);
    uLongf back = data.size();
    std::string res(back, '\0');
    ::uncompress(reinterpret_cast<Bytef*>(res.data()), &back, reinterpret_cast<const Bytef*>(out.data()), out.size());
    packed = out.size();
    benchmark::DoNotOptimize(res.data());
    return seconds(t0, Clock::now());
}

void BM_MemoryRoundtrip(benchmark::State& state) {
    const std::string& data = sample();
    paydesk::nv_compression comp;
    double ours = 0, floor = 0;
    std::size_t packed = 0;
    for (auto _ : state) {
        floor += zlibRoundtrip(data, packed);
        auto t0 = Clock::now();
        host::Blob in{data}, zipped, out;
        host::String indicator;
        comp.of_compress("bench", in, zipped);
        comp.of_uncompress(indicator, zipped, out);
        ours += seconds(t0, Clock::now());
        if (out.bytes != data) state.SkipWithError("round trip lost bytes");
    }
    state.counters["ratio"] = ours / floor;
    state.counters["nv_s"] = ours / static_cast<double>(state.iterations());
    state.counters["zlib_s"] = floor / static_cast<double>(state.iterations());
    state.counters["packed"] = static_cast<double>(packed) / static_cast<double>(data.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()) * 2);
}

// The month backup's way: of_compressfile, then of_uncompress_mem of the copy.
void BM_FileRoundtrip(benchmark::State& state) {
    namespace fs = std::filesystem;
    const std::string& data = sample();
    const fs::path dir = fs::temp_directory_path() / ("bench-zli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "p200203gzb.dbf", std::ios::binary) << data;
    const host::String dbf = host::win32::windowsPath(dir / "p200203gzb.dbf");
    const host::String zli = host::win32::windowsPath(dir / "p200203gzb.zli");
    paydesk::nv_compression comp;
    double ours = 0, floor = 0;
    std::size_t packed = 0;
    for (auto _ : state) {
        floor += zlibRoundtrip(data, packed);
        auto t0 = Clock::now();
        host::Blob out;
        comp.of_compressfile(dbf);
        comp.of_uncompress_mem(out, zli);
        ours += seconds(t0, Clock::now());
        if (out.bytes.size() != data.size()) state.SkipWithError("round trip lost bytes");
    }
    state.counters["ratio"] = ours / floor;
    state.counters["nv_s"] = ours / static_cast<double>(state.iterations());
    state.counters["zlib_s"] = floor / static_cast<double>(state.iterations());
    fs::remove_all(dir);
}
}  // namespace

BENCHMARK(BM_MemoryRoundtrip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileRoundtrip)->Unit(benchmark::kMillisecond)->Iterations(3);
