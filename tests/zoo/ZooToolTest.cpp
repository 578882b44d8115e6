// tevracam on every zoo camera through tevra-camsim, GigE Vision and USB3
// Vision alike: info reads and changes nothing (checked with a plain Aravis
// client), settings save then changes then settings load gives back equal
// values, set stops at a refusal that names the value and the range, and a
// GigE Vision camera answers by its address as by its serial.

#include <arv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Processes.h"
#include "TestNames.h"
#include "TevraCamera.h"
#include "TevraCameraExtensions.h"
#include "ZooFixture.h"
#include "tevrahost/SettingsFile.h"

namespace tevratest {
namespace {

constexpr const char* kAddress = "127.0.0.1";

struct ToolResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

std::string quoted(const std::string& word) {
    std::string text = "'";
    for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// The tool as a child in this namespace, with the camera library's Aravis
// provider (the environment of this binary).
ToolResult runTevracam(const std::vector<std::string>& arguments) {
    std::string command = quoted(TEVRA_TOOL_PROGRAM);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    tevratest::ChildProcess child;
    ToolResult result;
    if (!child.start({"sh", "-c", command + " 2>&1"})) {
        ADD_FAILURE() << child.error();
        return result;
    }
    result.exitCode = child.wait();
    result.output = child.output();
    return result;
}

struct ArvCameraDeleter {
    void operator()(ArvCamera* camera) const { g_object_unref(camera); }
};

// A plain Aravis client, as another program on the line would be: the GigE
// Vision camera at its address, or the one USB3 Vision camera exposed (Aravis
// lists USB3 Vision cameras first, and no GigE Vision one runs beside it).
std::unique_ptr<ArvCamera, ArvCameraDeleter> aravisCamera(const ZooCamera& zoo) {
    const char* name = zoo.transport == Transport::GigE ? kAddress : nullptr;
    GError* error = nullptr;
    ArvCamera* camera = arv_camera_new(name, &error);
    if (camera == nullptr) {
        ADD_FAILURE() << "Aravis cannot open " << (name != nullptr ? name : "the USB3 camera") << ": "
                      << (error != nullptr ? error->message : "");
        g_clear_error(&error);
    }
    return std::unique_ptr<ArvCamera, ArvCameraDeleter>(camera);
}

// How tevracam names the camera: by serial, and a GigE Vision camera also
// by its address.
std::vector<std::vector<std::string>> targetsOf(const ZooCamera& zoo) {
    std::vector<std::vector<std::string>> targets{{"--serial", zoo.serial}};
    if (zoo.transport == Transport::GigE) targets.push_back({"--address", kAddress});
    return targets;
}

std::string aravisString(ArvCamera* camera, const char* name) {
    GError* error = nullptr;
    const char* value = arv_camera_get_string(camera, name, &error);
    std::string text = value != nullptr ? value : "";
    if (error != nullptr) {
        ADD_FAILURE() << name << ": " << error->message;
        g_clear_error(&error);
    }
    return text;
}

class ZooToolTest : public ZooTest {};

TEST_P(ZooToolTest, InfoLeavesTheTriggerModeAnotherProgramSet) {
    const ZooCamera& c = GetParam();
    {
        auto other = aravisCamera(c);
        ASSERT_NE(other, nullptr);
        GError* error = nullptr;
        arv_camera_set_string(other.get(), "TriggerMode", "On", &error);
        ASSERT_EQ(error, nullptr) << error->message;
        ASSERT_EQ(aravisString(other.get(), "TriggerMode"), "On");
    }
    // --frame leaves a triggered camera alone too: it is neither switched to
    // free-running nor triggered, and its frame is not read.
    struct FrameOption {
        std::vector<std::string> words;
        const char* frameLine;
    };
    const FrameOption frameOptions[] = {
        {{}, "frame number:   not read (--frame starts the camera for one)\n"},
        {{"--frame"}, "frame number:   not read (the camera is triggered)\n"},
    };
    for (const std::vector<std::string>& target : targetsOf(c)) {
        for (const FrameOption& option : frameOptions) {
            std::vector<std::string> arguments{"info", target[0], target[1]};
            arguments.insert(arguments.end(), option.words.begin(), option.words.end());
            const ToolResult info = runTevracam(arguments);
            EXPECT_EQ(info.exitCode, 0) << info.output;
            EXPECT_NE(info.output.find("trigger mode:   On\n"), std::string::npos) << info.output;
            EXPECT_NE(info.output.find("serial:         " + std::string(c.serial) + "\n"), std::string::npos)
                << info.output;
            EXPECT_NE(info.output.find(option.frameLine), std::string::npos) << info.output;
            auto other = aravisCamera(c);
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(aravisString(other.get(), "TriggerMode"), "On")
                << "after info " << target[0] << (option.words.empty() ? "" : " --frame");
        }
    }
}

// What readSettings gives as "Name=Value" lines, on a camera opened here for
// the moment.
std::vector<std::string> settingLines(const std::string& serial) {
    std::vector<std::string> lines;
    auto camera = TevraCamera::createInstance(HaiKang);
    if (camera->open(serial.c_str()) != TevraCamera::OK) {
        ADD_FAILURE() << "cannot open " << serial;
        return lines;
    }
    std::vector<tevra::SavedSetting> settings;
    EXPECT_EQ(tevra::readSettings(*camera, settings), TevraCamera::OK) << tevra::lastRefusal(*camera);
    for (const auto& setting : settings) lines.push_back(setting.name + "=" + setting.value);
    camera->close();
    return lines;
}

TEST_P(ZooToolTest, SettingsSaveChangeLoadGivesBackEqualValues) {
    const ZooCamera& c = GetParam();
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tevra-zoo-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    const std::string path = (directory / "camera.txt").string();
    const ToolResult save = runTevracam({"settings", "save", "--serial", c.serial, path});
    ASSERT_EQ(save.exitCode, 0) << save.output;
    const std::vector<std::string> saved = settingLines(c.serial);
    ASSERT_FALSE(saved.empty());

    // Changes of each kind: the region, the trigger, the exposure.
    {
        auto camera = TevraCamera::createInstance(HaiKang);
        ASSERT_EQ(camera->open(c.serial), TevraCamera::OK);
        tevra::FeatureRange width;
        ASSERT_EQ(tevra::getFeatureRange(*camera, "Width", width), TevraCamera::OK);
        EXPECT_EQ(tevra::setIntFeature(*camera, "Width", width.intMinimum), TevraCamera::OK)
            << tevra::lastRefusal(*camera);
        EXPECT_EQ(tevra::setEnumFeature(*camera, "TriggerMode", "On"), TevraCamera::OK) << tevra::lastRefusal(*camera);
        camera->setExposureTime(c.longestExposureUs / 2);
        camera->close();
    }
    EXPECT_NE(settingLines(c.serial), saved) << "the changes changed nothing";

    const ToolResult load = runTevracam({"settings", "load", "--serial", c.serial, path});
    EXPECT_EQ(load.exitCode, 0) << load.output;
    const std::vector<std::string> loaded = settingLines(c.serial);
    EXPECT_EQ(loaded, saved);
    for (std::size_t i = 0; i < std::min(loaded.size(), saved.size()); ++i) {
        if (loaded[i] != saved[i]) ADD_FAILURE() << "line " << i << ": " << loaded[i] << " was " << saved[i];
    }
    std::filesystem::remove_all(directory);
}

TEST_P(ZooToolTest, SetStopsAtTheFirstRefusalNamingTheValueAndTheRange) {
    const ZooCamera& c = GetParam();
    const ToolResult set = runTevracam({"set", "--serial", c.serial, "Width=320", "Width=999999", "Height=240"});
    EXPECT_EQ(set.exitCode, 3) << set.output;
    EXPECT_NE(set.output.find("Width=999999 refused: outside "), std::string::npos) << set.output;
    EXPECT_NE(set.output.find(".."), std::string::npos) << set.output;

    const ToolResult get = runTevracam({"get", targetsOf(c).back()[0], targetsOf(c).back()[1], "Width", "Height"});
    EXPECT_EQ(get.exitCode, 0) << get.output;
    EXPECT_EQ(get.output, "Width=320\nHeight=" + std::to_string(kHeight) + "\n") << "Height=240 was not reached";
}

TEST_P(ZooToolTest, GrabPutsBackWhatItChangedUnlessToldToKeepIt) {
    const ZooCamera& c = GetParam();
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tevra-zoo-grab-" + std::to_string(::getpid()));
    const std::vector<std::string> before = settingLines(c.serial);
    const std::vector<std::string> grab{
        "grab",        "--serial", c.serial,      "--count",    "2",    "--out",     directory.string(),
        "--overwrite", "--roi",    "0,0,320,240", "--exposure", "5000", "--trigger", "software"};
    const ToolResult run = runTevracam(grab);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> after = settingLines(c.serial);
    EXPECT_EQ(after, before);
    for (std::size_t i = 0; i < std::min(after.size(), before.size()); ++i) {
        if (after[i] != before[i]) ADD_FAILURE() << "line " << i << ": " << after[i] << " was " << before[i];
    }

    std::vector<std::string> keep = grab;
    keep.push_back("--keep");
    const ToolResult kept = runTevracam(keep);
    EXPECT_EQ(kept.exitCode, 0) << kept.output;
    const ToolResult get = runTevracam({"get", "--serial", c.serial, "Width", "Height", "OffsetX", "OffsetY"});
    EXPECT_EQ(get.output, "Width=320\nHeight=240\nOffsetX=0\nOffsetY=0\n");
    std::filesystem::remove_all(directory);
}

TEST_P(ZooToolTest, ARegionOutsideTheSensorIsRefusedNamingTheRange) {
    const ZooCamera& c = GetParam();
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tevra-zoo-roi-" + std::to_string(::getpid()));
    const ToolResult run = runTevracam(
        {"grab", "--serial", c.serial, "--count", "1", "--out", directory.string(), "--roi", "0,0,999999,240"});
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("--roi: Width=999999 refused: outside "), std::string::npos) << run.output;
    std::filesystem::remove_all(directory);
}

INSTANTIATE_TEST_SUITE_P(Zoo, ZooToolTest, ::testing::ValuesIn(everyZooCamera()), CaseName());

}  // namespace
}  // namespace tevratest
