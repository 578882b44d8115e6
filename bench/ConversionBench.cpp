// Frame delivery against memcpy of the same bytes, in the same run, and the
// Bayer demosaicing against OpenCV's own cvtColor on the same frame. After the
// usual report, a table gives each ratio and its target.
//
// The targets are read from the BM_Paired benchmarks: each iteration runs the
// baseline once and the conversion once, timed apart, and the counter "ratio"
// is the median of the per-iteration ratios. On a shared machine the load
// drifts over seconds, and separate benchmarks of a copy and the same copy
// differed by up to 30 %; paired, it falls on both alike. The separate
// BM_Memcpy, BM_Convert and BM_OpenCv benchmarks give the times themselves
// (and the Bayer conversions' ratios to a memcpy of their output).
//
// The conversions write into a warm image of the right size, as a host that
// grabs in a loop gets (the library reuses a solely owned image), so the
// figures show the conversion itself rather than the page faults of a fresh
// allocation. Arguments are width and height; the Bayer benchmarks take a
// third, OpenCV's thread count: 1, or 0 for OpenCV's default (the host's to
// configure; the library never changes it). BM_GrabRGB8 grabs from a simulated
// camera through the whole library.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "RatioReporter.h"
#include "TestNetwork.h"
#include "TevraCamera.h"
#include "haikang/conversion/FrameConversion.h"
#include "tevracamsdk/TestControl.h"

namespace {

std::size_t pixelsOf(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1));
}

// A frame record over a buffer of `bitsPerPixel` bits a pixel.
struct Frame {
    Frame(std::uint32_t type, const benchmark::State& state, std::size_t bitsPerPixel)
        : bytes((pixelsOf(state) * bitsPerPixel + 7) / 8) {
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

// The bytes of an RGB8 frame (and of any 8-bit BGR image); BM_MemcpyMono16 those
// of a 16-bit image, BM_MemcpyMono8 those of a Mono8 frame.
void BM_Memcpy(benchmark::State& state) { memcpyLoop(state, 3); }
void BM_MemcpyMono16(benchmark::State& state) { memcpyLoop(state, 2); }
void BM_MemcpyMono8(benchmark::State& state) { memcpyLoop(state, 1); }

// OpenCV's thread count for the benchmark's run, put back afterwards.
class OpenCvThreads {
public:
    explicit OpenCvThreads(std::int64_t count) : previous(cv::getNumThreads()) {
        cv::setNumThreads(count == 0 ? -1 : static_cast<int>(count));  // -1: OpenCV's default
    }
    ~OpenCvThreads() { cv::setNumThreads(previous); }

private:
    int previous;
};

void convertLoop(benchmark::State& state, std::uint32_t type, std::size_t bitsPerPixel) {
    Frame frame(type, state, bitsPerPixel);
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.total() * image.elemSize()));
}

void BM_ConvertMono8(benchmark::State& state) { convertLoop(state, CAM_PIXEL_MONO8, 8); }
void BM_ConvertRGB8(benchmark::State& state) { convertLoop(state, CAM_PIXEL_RGB8, 24); }
void BM_ConvertBGR8(benchmark::State& state) { convertLoop(state, CAM_PIXEL_BGR8, 24); }
void BM_ConvertMono16(benchmark::State& state) { convertLoop(state, CAM_PIXEL_MONO16, 16); }
void BM_ConvertMono12p(benchmark::State& state) { convertLoop(state, CAM_PIXEL_MONO12P, 12); }

// The library's demosaicing, with OpenCV's threads as the third argument says.
void bayerLoop(benchmark::State& state, std::uint32_t type) {
    OpenCvThreads threads(state.range(2));
    convertLoop(state, type, 8);
}

void BM_ConvertBayerRG8(benchmark::State& state) { bayerLoop(state, CAM_PIXEL_BAYERRG8); }
void BM_ConvertBayerGR8(benchmark::State& state) { bayerLoop(state, CAM_PIXEL_BAYERGR8); }
void BM_ConvertBayerGB8(benchmark::State& state) { bayerLoop(state, CAM_PIXEL_BAYERGB8); }
void BM_ConvertBayerBG8(benchmark::State& state) { bayerLoop(state, CAM_PIXEL_BAYERBG8); }

// OpenCV alone on the same frame: cvtColor of a cv::Mat over the frame's bytes
// into a warm image, with the conversion code for that layout.
void openCvBayerLoop(benchmark::State& state, int code) {
    OpenCvThreads threads(state.range(2));
    Frame frame(0, state, 8);
    const cv::Mat mosaic(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)), CV_8UC1,
                         frame.bytes.data());
    cv::Mat image;
    cv::cvtColor(mosaic, image, code);
    for (auto _ : state) {
        cv::cvtColor(mosaic, image, code);
        benchmark::DoNotOptimize(image.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.total() * image.elemSize()));
}

void BM_OpenCvBayerRG8(benchmark::State& state) { openCvBayerLoop(state, cv::COLOR_BayerRGGB2BGR); }
void BM_OpenCvBayerGR8(benchmark::State& state) { openCvBayerLoop(state, cv::COLOR_BayerGRBG2BGR); }
void BM_OpenCvBayerGB8(benchmark::State& state) { openCvBayerLoop(state, cv::COLOR_BayerGBRG2BGR); }
void BM_OpenCvBayerBG8(benchmark::State& state) { openCvBayerLoop(state, cv::COLOR_BayerBGGR2BGR); }

// One call of `baseline` and one of `measured` per iteration; the counter
// "ratio" is the median of measured / baseline over the iterations.
template <typename Measured, typename Baseline>
void pairedLoop(benchmark::State& state, Measured measured, Baseline baseline) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        baseline();
        benchmark::ClobberMemory();
        const Clock::time_point middle = Clock::now();
        measured();
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        ratios.push_back(std::chrono::duration<double>(end - middle).count() /
                         std::chrono::duration<double>(middle - start).count());
    }
    if (ratios.empty()) return;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

// The conversion of a `type` frame against a memcpy of `copiedBytesPerPixel`
// bytes a pixel, from and to buffers allocated as memcpyLoop's are.
void pairedWithMemcpy(benchmark::State& state, std::uint32_t type, std::size_t bitsPerPixel,
                      std::size_t copiedBytesPerPixel) {
    Frame frame(type, state, bitsPerPixel);
    cv::Mat image;
    if (tevra::convertFrame(frame.record, image) != TevraCamera::OK) {
        state.SkipWithError("conversion refused the frame");
        return;
    }
    const std::size_t bytes = pixelsOf(state) * copiedBytesPerPixel;
    std::vector<std::uint8_t> from(bytes, 1);
    cv::Mat to(1, static_cast<int>(bytes), CV_8UC1, cv::Scalar(2));
    pairedLoop(
        state, [&] { tevra::convertFrame(frame.record, image); }, [&] { std::memcpy(to.data, from.data(), bytes); });
}

void BM_PairedRGB8(benchmark::State& state) { pairedWithMemcpy(state, CAM_PIXEL_RGB8, 24, 3); }
void BM_PairedBGR8(benchmark::State& state) { pairedWithMemcpy(state, CAM_PIXEL_BGR8, 24, 3); }
void BM_PairedMono16(benchmark::State& state) { pairedWithMemcpy(state, CAM_PIXEL_MONO16, 16, 2); }
void BM_PairedMono12p(benchmark::State& state) { pairedWithMemcpy(state, CAM_PIXEL_MONO12P, 12, 2); }

// The library's demosaicing against OpenCV's cvtColor of the same frame, both
// with OpenCV's threads as the third argument says.
void pairedWithOpenCv(benchmark::State& state, std::uint32_t type, int code) {
    OpenCvThreads threads(state.range(2));
    Frame frame(type, state, 8);
    const cv::Mat mosaic(frame.record.height, frame.record.width, CV_8UC1, frame.bytes.data());
    cv::Mat image, openCvImage;
    tevra::convertFrame(frame.record, image);
    cv::cvtColor(mosaic, openCvImage, code);
    pairedLoop(
        state, [&] { tevra::convertFrame(frame.record, image); }, [&] { cv::cvtColor(mosaic, openCvImage, code); });
}

void BM_PairedBayerRG8(benchmark::State& state) {
    pairedWithOpenCv(state, CAM_PIXEL_BAYERRG8, cv::COLOR_BayerRGGB2BGR);
}
void BM_PairedBayerGR8(benchmark::State& state) {
    pairedWithOpenCv(state, CAM_PIXEL_BAYERGR8, cv::COLOR_BayerGRBG2BGR);
}
void BM_PairedBayerGB8(benchmark::State& state) {
    pairedWithOpenCv(state, CAM_PIXEL_BAYERGB8, cv::COLOR_BayerGBRG2BGR);
}
void BM_PairedBayerBG8(benchmark::State& state) {
    pairedWithOpenCv(state, CAM_PIXEL_BAYERBG8, cv::COLOR_BayerBGGR2BGR);
}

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

const std::vector<std::pair<int, int>> kFrameSizes = {{640, 480}, {2448, 2048}, {4096, 3000}};

// Width and height: BM_ConvertRGB8/2448/2048.
void frameSizes(benchmark::internal::Benchmark* benchmark) {
    for (const auto& [width, height] : kFrameSizes) benchmark->Args({width, height});
}

// Width, height and OpenCV's threads (1, then 0 for its default).
void bayerSizes(benchmark::internal::Benchmark* benchmark) {
    for (const auto& [width, height] : kFrameSizes) {
        for (int threads : {1, 0}) benchmark->Args({width, height, threads});
    }
    benchmark->UseRealTime();
}

std::vector<Ratio> ratiosOfTheRun() {
    std::vector<Ratio> ratios;
    for (const auto& [width, height] : kFrameSizes) {
        const std::string size = "/" + std::to_string(width) + "/" + std::to_string(height);
        const bool small = width * height <= 640 * 480;
        ratios.push_back({"RGB8 -> BGR / memcpy" + size, "BM_PairedRGB8" + size, "", small ? 1.3 : 1.10});
        ratios.push_back({"BGR8 / memcpy" + size, "BM_PairedBGR8" + size, "", 1.05});
        ratios.push_back({"Mono16 / memcpy" + size, "BM_PairedMono16" + size, "", 1.05});
        ratios.push_back({"Mono12p unpack / memcpy of the output" + size, "BM_PairedMono12p" + size, "", 1.5});
        for (const char* layout : {"RG", "GR", "GB", "BG"}) {
            const std::string bayer = std::string("Bayer") + layout + "8";
            const std::string paired = "BM_Paired" + bayer + size;
            const std::string ours = "BM_Convert" + bayer + size;
            ratios.push_back({bayer + " / OpenCV, 1 thread" + size, paired + "/1/real_time", "", 1.0});
            ratios.push_back({bayer + " / OpenCV, default threads" + size, paired + "/0/real_time", "", 1.0});
            ratios.push_back(
                {bayer + ", 1 thread / memcpy of the output" + size, ours + "/1/real_time", "BM_Memcpy" + size, 0});
            ratios.push_back({bayer + ", default threads / memcpy of the output" + size, ours + "/0/real_time",
                              "BM_Memcpy" + size, 0});
        }
    }
    return ratios;
}

}  // namespace

BENCHMARK(BM_Memcpy)->Apply(frameSizes);
BENCHMARK(BM_MemcpyMono16)->Apply(frameSizes);
BENCHMARK(BM_MemcpyMono8)->Apply(frameSizes);
BENCHMARK(BM_ConvertMono8)->Apply(frameSizes);
BENCHMARK(BM_ConvertRGB8)->Apply(frameSizes);
BENCHMARK(BM_ConvertBGR8)->Apply(frameSizes);
BENCHMARK(BM_ConvertMono16)->Apply(frameSizes);
BENCHMARK(BM_ConvertMono12p)->Apply(frameSizes);
BENCHMARK(BM_ConvertBayerRG8)->Apply(bayerSizes);
BENCHMARK(BM_OpenCvBayerRG8)->Apply(bayerSizes);
BENCHMARK(BM_ConvertBayerGR8)->Apply(bayerSizes);
BENCHMARK(BM_OpenCvBayerGR8)->Apply(bayerSizes);
BENCHMARK(BM_ConvertBayerGB8)->Apply(bayerSizes);
BENCHMARK(BM_OpenCvBayerGB8)->Apply(bayerSizes);
BENCHMARK(BM_ConvertBayerBG8)->Apply(bayerSizes);
BENCHMARK(BM_OpenCvBayerBG8)->Apply(bayerSizes);
BENCHMARK(BM_PairedRGB8)->Apply(frameSizes);
BENCHMARK(BM_PairedBGR8)->Apply(frameSizes);
BENCHMARK(BM_PairedMono16)->Apply(frameSizes);
BENCHMARK(BM_PairedMono12p)->Apply(frameSizes);
BENCHMARK(BM_PairedBayerRG8)->Apply(bayerSizes);
BENCHMARK(BM_PairedBayerGR8)->Apply(bayerSizes);
BENCHMARK(BM_PairedBayerGB8)->Apply(bayerSizes);
BENCHMARK(BM_PairedBayerBG8)->Apply(bayerSizes);
BENCHMARK(BM_GrabRGB8)->Apply(frameSizes)->UseRealTime();

int main(int argc, char** argv) {
    // Only simulated cameras: no discovery on any network.
    tevratest::chooseProvider(tevratest::Provider::Sim);
    return runWithRatios(argc, argv, ratiosOfTheRun());
}
