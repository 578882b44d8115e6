// Frame delivery against memcpy of the same bytes, in the same run.
//
// BM_Memcpy, BM_ConvertMono8 and BM_ConvertRGB8 take width and height. The
// conversions write into a warm image of the right size, as a host that grabs
// in a loop gets (the library reuses a solely owned image), so the figures show
// the copy itself rather than the page faults of a fresh allocation.
// BM_GrabRGB8 grabs from a simulated camera through the whole library.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TevraCamera.h"
#include "haikang/FrameConversion.h"
#include "tevracamsdk/TestControl.h"

namespace {

std::size_t pixelsOf(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1));
}

// A frame record over a buffer of the simulated camera's kind.
struct Frame {
    Frame(std::uint32_t type, const benchmark::State& state, std::size_t bytesPerPixel)
        : bytes(pixelsOf(state) * bytesPerPixel) {
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        record.buffer = bytes.data();
        record.width = static_cast<std::uint16_t>(state.range(0));
        record.height = static_cast<std::uint16_t>(state.range(1));
        record.pixelType = type;
        record.frameLength = bytes.size();
    }
    std::vector<std::uint8_t> bytes;
    frameOut record{};
};

// memcpy from a frame buffer into an image, both allocated as the conversions'
// are: a std::vector frame and a cv::Mat image. Two std::vectors of the same
// size would sit at the same offset within their pages, and on some CPUs such
// 4 KiB-aliased copies run several times slower, which would flatter the ratios.
void memcpyLoop(benchmark::State& state, std::size_t bytesPerPixel) {
    const std::size_t bytes = pixelsOf(state) * bytesPerPixel;
    std::vector<std::uint8_t> from(bytes, 1);
    cv::Mat to(1, static_cast<int>(bytes), CV_8UC1, cv::Scalar(2));
    for (auto _ : state) {
        std::memcpy(to.data, from.data(), bytes);
        benchmark::DoNotOptimize(to.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The same bytes as an RGB8 frame; BM_MemcpyMono8 the same bytes as a Mono8 one.
void BM_Memcpy(benchmark::State& state) { memcpyLoop(state, 3); }
void BM_MemcpyMono8(benchmark::State& state) { memcpyLoop(state, 1); }

void convertLoop(benchmark::State& state, std::uint32_t type, std::size_t bytesPerPixel) {
    Frame frame(type, state, bytesPerPixel);
    cv::Mat image;
    if (tevra::convertFrame(frame.record, image) != TevraCamera::OK) {
        state.SkipWithError("conversion refused the frame");
        return;
    }
    for (auto _ : state) {
        tevra::convertFrame(frame.record, image);
        benchmark::DoNotOptimize(image.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.bytes.size()));
}

void BM_ConvertMono8(benchmark::State& state) { convertLoop(state, CAM_PIXEL_MONO8, 1); }
void BM_ConvertRGB8(benchmark::State& state) { convertLoop(state, CAM_PIXEL_RGB8, 3); }

void BM_GrabRGB8(benchmark::State& state) {
    const std::string serial = "BENCH-RGB";
    camtest::setSimCameras("gige:" + serial + ":" + std::to_string(state.range(0)) + "x" +
                           std::to_string(state.range(1)) + ":0");
    auto camera = TevraCamera::createInstance(HaiKang);
    if (camera->open(serial.c_str()) != TevraCamera::OK || camera->setPixelFormat(1) != TevraCamera::OK ||
        camera->startGrabbing() != TevraCamera::OK) {
        state.SkipWithError("simulated camera did not start");
        return;
    }
    cv::Mat image;
    for (auto _ : state) {
        if (camera->grabImage(image) != TevraCamera::OK) {
            state.SkipWithError("grab failed");
            break;
        }
        benchmark::DoNotOptimize(image.data);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixelsOf(state) * 3));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    camera.reset();
    camtest::setSimCameras("");
}

// Width and height: BM_ConvertRGB8/2448/2048.
void frameSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({640, 480})->Args({2448, 2048})->Args({4096, 3000});
}

}  // namespace

BENCHMARK(BM_Memcpy)->Apply(frameSizes);
BENCHMARK(BM_MemcpyMono8)->Apply(frameSizes);
BENCHMARK(BM_ConvertMono8)->Apply(frameSizes);
BENCHMARK(BM_ConvertRGB8)->Apply(frameSizes);
BENCHMARK(BM_GrabRGB8)->Apply(frameSizes)->UseRealTime();

int main(int argc, char** argv) {
    // Only simulated cameras: no discovery on any network.
    setenv("TEVRA_PROVIDERS", "sim", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
