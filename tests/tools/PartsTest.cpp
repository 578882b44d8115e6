// The parts of tevracam grab that the runs of the whole tool cannot pin
// down: the queue's bound and hand-back, and the file writer's promise that a
// final name only ever holds a whole image.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "FrameFile.h"
#include "FrameQueue.h"
#include "FramesCsv.h"
#include "PartialFiles.h"
#include "TempDir.h"
#include "WriterPool.h"

namespace tevracam {
namespace {

using ScratchDirectory = tevratest::TempDir;

std::vector<std::string> namesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

QueuedFrame frameNumbered(std::uint64_t index) { return QueuedFrame{index, cv::Mat(2, 2, CV_8UC1, cv::Scalar(1)), {}}; }

// --- the queue --------------------------------------------------------------

TEST(TevracamPartsQueue, RefusesPastItsCapacityAndKeepsTheRefusedFrame) {
    FrameQueue queue(2);
    QueuedFrame first = frameNumbered(1);
    QueuedFrame second = frameNumbered(2);
    QueuedFrame third = frameNumbered(3);
    EXPECT_TRUE(queue.tryPush(first));
    EXPECT_TRUE(queue.tryPush(second));
    EXPECT_FALSE(queue.tryPush(third));
    EXPECT_EQ(third.index, 3u);
    EXPECT_FALSE(third.image.empty()) << "a refused frame stays the caller's";

    QueuedFrame out;
    ASSERT_TRUE(queue.pop(out));
    EXPECT_EQ(out.index, 1u);
    EXPECT_TRUE(queue.tryPush(third)) << "popping makes room";
    // A capacity below one would refuse every frame: it is raised to one.
    queue.setCapacity(0);
    EXPECT_EQ(queue.capacity(), 1u);
}

TEST(TevracamPartsQueue, CloseLetsTheQueuedFramesOutThenEndsPopAndPush) {
    FrameQueue queue(1);
    QueuedFrame frame = frameNumbered(7);
    ASSERT_TRUE(queue.push(frame));
    // A push waiting for room is released by close.
    std::atomic<bool> pushed{true};
    std::thread blocked([&] {
        QueuedFrame another = frameNumbered(8);
        pushed = queue.push(another);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.close();
    blocked.join();
    EXPECT_FALSE(pushed.load());

    QueuedFrame out;
    ASSERT_TRUE(queue.pop(out));
    EXPECT_EQ(out.index, 7u);
    EXPECT_FALSE(queue.pop(out));
}

TEST(TevracamPartsQueue, RecycledImagesComeBackAsSparesWithTheirBuffers) {
    FrameQueue queue(2);
    EXPECT_TRUE(queue.takeSpare().empty());
    cv::Mat image(4, 4, CV_8UC3);
    const std::uint8_t* buffer = image.data;
    queue.recycle(std::move(image));
    const cv::Mat spare = queue.takeSpare();
    EXPECT_EQ(spare.data, buffer);
    EXPECT_TRUE(queue.takeSpare().empty());
}

// A stop at once: the queued frames are thrown away, a push waiting for room
// (or coming later) is refused, and pop ends.
TEST(TevracamPartsQueue, AbandonThrowsAwayTheQueuedFramesAndRefusesPushes) {
    FrameQueue queue(2);
    QueuedFrame first = frameNumbered(1);
    QueuedFrame second = frameNumbered(2);
    ASSERT_TRUE(queue.tryPush(first));
    ASSERT_TRUE(queue.tryPush(second));
    std::atomic<int> pushed{-1};
    std::thread pusher([&queue, &pushed] {
        QueuedFrame third = frameNumbered(3);
        pushed = queue.push(third) ? 1 : 0;
    });
    queue.abandon();
    pusher.join();
    EXPECT_EQ(pushed.load(), 0);
    QueuedFrame popped;
    EXPECT_FALSE(queue.pop(popped));
    QueuedFrame late = frameNumbered(4);
    EXPECT_FALSE(queue.tryPush(late));
}

// A job that abandons the queue (a write error) ends the pool: the frames
// queued behind it never reach the job.
TEST(TevracamPartsQueue, AJobThatAbandonsTheQueueStopsThePool) {
    FrameQueue queue(4);
    for (std::uint64_t i = 1; i <= 3; ++i) {
        QueuedFrame frame = frameNumbered(i);
        ASSERT_TRUE(queue.tryPush(frame));
    }
    std::vector<std::uint64_t> seen;
    {
        WriterPool pool(queue, 1, [&queue, &seen](const QueuedFrame& frame) {
            seen.push_back(frame.index);
            queue.abandon();
        });
        pool.finish();
    }
    EXPECT_EQ(seen, std::vector<std::uint64_t>{1});
}

// Every queued frame reaches the job exactly once, across threads, and the
// images come back as spares.
TEST(TevracamPartsQueue, PoolWritesEveryFrameOnceAndFinishDrainsTheQueue) {
    FrameQueue queue(4);
    constexpr std::uint64_t kFrames = 200;
    std::vector<std::atomic<int>> seen(kFrames + 1);
    {
        WriterPool pool(queue, 3, [&seen](const QueuedFrame& frame) { ++seen[frame.index]; });
        for (std::uint64_t i = 1; i <= kFrames; ++i) {
            QueuedFrame frame = frameNumbered(i);
            ASSERT_TRUE(queue.push(frame));
        }
        pool.finish();
    }
    for (std::uint64_t i = 1; i <= kFrames; ++i) EXPECT_EQ(seen[i].load(), 1) << "frame " << i;
    EXPECT_FALSE(queue.takeSpare().empty());
}

// --- the file writer --------------------------------------------------------

struct RoundTrip {
    const char* name;
    FileFormat format;
    int type;
    const char* extension;
};

void PrintTo(const RoundTrip& roundTrip, std::ostream* os) { *os << roundTrip.name; }

class TevracamPartsFile : public ::testing::TestWithParam<RoundTrip> {};

// What is written reads back unchanged, 16-bit frames as 16-bit: values
// above 255 survive, so nothing was scaled or cut to 8 bits.
TEST_P(TevracamPartsFile, ReadsBackExactlyAndLeavesNoTemporaryFile) {
    const RoundTrip& roundTrip = GetParam();
    ScratchDirectory scratch;
    cv::Mat image(37, 53, roundTrip.type);  // odd sizes: no row padding assumed
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(CV_MAT_DEPTH(roundTrip.type) == CV_16U ? 65536 : 256));
    const std::string extension = fileExtension(roundTrip.format, image.channels());
    EXPECT_EQ(extension, roundTrip.extension);
    const auto file = scratch.path() / ("frame" + extension);

    std::string why;
    ASSERT_TRUE(writeFrameFile(file, image, FileEncoding{roundTrip.format, 1}, why)) << why;
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"frame" + extension});
    const cv::Mat back = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(back.type(), image.type());
    EXPECT_EQ(cv::norm(back, image, cv::NORM_INF), 0.0);
    // An image file is readable by others, as cv::imwrite's would be.
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666u & ~mask);
}

INSTANTIATE_TEST_SUITE_P(FormatsAndDepths, TevracamPartsFile,
                         ::testing::Values(RoundTrip{"PngMono8", FileFormat::Png, CV_8UC1, ".png"},
                                           RoundTrip{"PngColour8", FileFormat::Png, CV_8UC3, ".png"},
                                           RoundTrip{"PngMono16", FileFormat::Png, CV_16UC1, ".png"},
                                           RoundTrip{"PngColour16", FileFormat::Png, CV_16UC3, ".png"},
                                           RoundTrip{"TiffMono16", FileFormat::Tiff, CV_16UC1, ".tiff"},
                                           RoundTrip{"TiffColour16", FileFormat::Tiff, CV_16UC3, ".tiff"},
                                           RoundTrip{"PgmMono8", FileFormat::Pnm, CV_8UC1, ".pgm"},
                                           RoundTrip{"PpmColour8", FileFormat::Pnm, CV_8UC3, ".ppm"},
                                           RoundTrip{"PgmMono16", FileFormat::Pnm, CV_16UC1, ".pgm"}),
                         [](const ::testing::TestParamInfo<RoundTrip>& param) {
                             return std::string(param.param.name);
                         });

// A write that cannot finish leaves neither the final name nor a temporary.
TEST(TevracamPartsFileFailures, RefusedFramesAndUnwritableDirectoriesLeaveNothing) {
    ScratchDirectory scratch;
    std::string why;
    const auto file = scratch.path() / "frame.png";
    EXPECT_FALSE(writeFrameFile(file, cv::Mat(4, 4, CV_32FC1, cv::Scalar(0.5)), FileEncoding{}, why));
    EXPECT_NE(why.find("cannot be written"), std::string::npos) << why;
    EXPECT_FALSE(writeFrameFile(file, cv::Mat(), FileEncoding{}, why));
    EXPECT_FALSE(writeFrameFile(file, cv::Mat(4, 4, CV_8UC2), FileEncoding{}, why));
    EXPECT_TRUE(namesIn(scratch.path()).empty());

    why.clear();
    EXPECT_FALSE(writeFrameFile(scratch.path() / "missing" / "frame.png", cv::Mat(4, 4, CV_8UC1), FileEncoding{}, why));
    EXPECT_NE(why.find("cannot create a file there"), std::string::npos) << why;
    EXPECT_TRUE(namesIn(scratch.path()).empty());
}

// A file of an earlier run under the same name is replaced whole.
TEST(TevracamPartsFileFailures, AnExistingFileIsReplacedInOneStep) {
    ScratchDirectory scratch;
    const auto file = scratch.path() / "frame.pgm";
    std::string why;
    ASSERT_TRUE(writeFrameFile(file, cv::Mat(8, 8, CV_8UC1, cv::Scalar(1)), FileEncoding{FileFormat::Pnm, 1}, why));
    ASSERT_TRUE(writeFrameFile(file, cv::Mat(8, 8, CV_8UC1, cv::Scalar(2)), FileEncoding{FileFormat::Pnm, 1}, why));
    const cv::Mat back = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.at<std::uint8_t>(0, 0), 2);
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"frame.pgm"});
}

// What the second Ctrl-C relies on: every temporary file being written is
// known and removed, and a finished one is no longer tracked.
TEST(TevracamPartsFileFailures, PartialFilesInProgressAreRemovedOnRequest) {
    ScratchDirectory scratch;
    const std::string pattern = (scratch.path() / ".frame.png.part-XXXXXX").string();
    {
        PartialFile finished(pattern);
        const int fd = finished.create();
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_EQ(::rename(finished.path(), (scratch.path() / "frame.png").c_str()), 0);
    }
    PartialFile first(pattern);
    PartialFile second(pattern);
    for (PartialFile* partial : {&first, &second}) {
        const int fd = partial->create();
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_EQ(namesIn(scratch.path()).size(), 3u);
    removePartialFiles();
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"frame.png"});
}

// --- the frames CSV ---------------------------------------------------------

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string rowOf(std::uint64_t index) { return "f" + std::to_string(index) + "\n"; }

// A frames table in a directory of its own.
class TevracamPartsFramesCsv : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    const std::filesystem::path file = scratch.path() / "C-frames.csv";
    FramesCsv csv;
    std::string why;
};

TEST_F(TevracamPartsFramesCsv, ARowHoldsTheFrameIdTimestampsFormatAndLoss) {
    tevra::FrameInfo info;
    info.frameId = 65537;
    info.hasDeviceTimestamp = true;
    info.deviceTimestampNs = 123456789012ULL;
    info.hostMonotonicNs = 42;
    info.hostRealtimeNs = 1798208041119043752LL;
    info.width = 640;
    info.height = 480;
    info.pixelFormat = 0x01080001;  // Mono8
    info.lostSincePrevious = 3;
    EXPECT_EQ(framesCsvRow("C-065537.png", info),
              "C-065537.png,65537,123456789012,42,1798208041119043752,640,480,Mono8,3\n");
    info.hasDeviceTimestamp = false;
    info.deviceTimestampNs = 0;
    EXPECT_EQ(framesCsvRow("C-065537.png", info), "C-065537.png,65537,,42,1798208041119043752,640,480,Mono8,3\n");
}

// Encoders finish in any order; the rows come out in frame order, each as
// soon as every earlier frame is out or known to have no file.
TEST_F(TevracamPartsFramesCsv, RowsGoOutInFrameOrderWhateverOrderTheyComeIn) {
    ASSERT_TRUE(csv.create(file, why)) << why;
    EXPECT_EQ(textOf(file), framesCsvHeader());
    ASSERT_TRUE(csv.add(3, rowOf(3), why));
    ASSERT_TRUE(csv.add(2, rowOf(2), why));
    EXPECT_EQ(textOf(file), framesCsvHeader()) << "rows 2 and 3 wait for frame 1";
    ASSERT_TRUE(csv.add(1, rowOf(1), why));
    EXPECT_EQ(textOf(file), framesCsvHeader() + "f1\nf2\nf3\n");
    ASSERT_TRUE(csv.add(5, rowOf(5), why));
    ASSERT_TRUE(csv.skip(4, why));  // frame 4's write failed
    ASSERT_TRUE(csv.add(7, rowOf(7), why));
    EXPECT_EQ(textOf(file), framesCsvHeader() + "f1\nf2\nf3\nf5\n");
    // The run stopped: frame 6 never comes, 7 is there.
    ASSERT_TRUE(csv.finish(why)) << why;
    EXPECT_EQ(textOf(file), framesCsvHeader() + "f1\nf2\nf3\nf5\nf7\n");
    EXPECT_EQ(csv.rows(), 5u);
}

TEST_F(TevracamPartsFramesCsv, RowsFromManyThreadsComeOutWholeAndInOrder) {
    ASSERT_TRUE(csv.create(file, why)) << why;
    constexpr unsigned kThreads = 4;
    constexpr std::uint64_t kFrames = 400;
    std::atomic<bool> allAdded{true};
    std::vector<std::thread> threads;
    // Thread t adds the frames t+1, t+1+kThreads, ..., the last first, so
    // that most rows wait for others.
    for (unsigned t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (std::uint64_t index = kFrames; index >= 1; --index) {
                std::string threadWhy;
                if ((index - 1) % kThreads == t && !csv.add(index, rowOf(index), threadWhy)) allAdded = false;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(allAdded);
    ASSERT_TRUE(csv.finish(why)) << why;
    std::string expected = framesCsvHeader();
    for (std::uint64_t index = 1; index <= kFrames; ++index) expected += rowOf(index);
    EXPECT_EQ(textOf(file), expected);
}

TEST_F(TevracamPartsFramesCsv, ACsvThatCannotBeWrittenSaysWhy) {
    EXPECT_FALSE(csv.create(scratch.path() / "missing" / "C-frames.csv", why));
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;

    // Removed under the run (its directory gone): the next row fails, and
    // so does every later call.
    FramesCsv removed;
    ASSERT_TRUE(removed.create(file, why)) << why;
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);  // a directory where the file was
    why.clear();
    EXPECT_FALSE(removed.add(1, rowOf(1), why));
    EXPECT_FALSE(why.empty());
    why.clear();
    EXPECT_FALSE(removed.add(2, rowOf(2), why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(removed.finish(why));
}

}  // namespace
}  // namespace tevracam
