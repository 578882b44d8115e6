// Settings files (tevrahost/SettingsFile.h) on simulated cameras: what is
// saved and in which order, the file's text read back, loading after changes,
// what a camera refuses, and user sets on a camera that has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <TevraCamera.h>
#include <TevraCameraExtensions.h>
#include <tevrahost/SettingsFile.h>

#include "tevracamsdk/TestControl.h"

namespace {

using tevra::SavedSetting;

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TEVRA_PROVIDERS", "sim", 1);
        camtest::reset();
        ASSERT_EQ(camtest::setSimCameras("gige:SF-G:64x48:0:Mono8+RGB8"), 1);
        camera = TevraCamera::createInstance(HaiKang);
        ASSERT_EQ(camera->open("SF-G"), TevraCamera::OK);
    }
    void TearDown() override {
        camera->close();
        camtest::reset();
    }

    std::shared_ptr<TevraCamera> camera;
};

std::size_t indexOf(const std::vector<SavedSetting>& settings, const std::string& name) {
    const auto found = std::find_if(settings.begin(), settings.end(),
                                    [&](const SavedSetting& setting) { return setting.name == name; });
    return static_cast<std::size_t>(found - settings.begin());
}

TEST_F(SettingsFileTest, SavesEveryReadableAndWritableValueButTheConnectionsState) {
    std::vector<SavedSetting> settings;
    ASSERT_EQ(tevra::readSettings(*camera, settings), TevraCamera::OK);
    std::vector<tevra::FeatureInfo> features;
    ASSERT_EQ(tevra::listFeatures(*camera, features), TevraCamera::OK);
    for (const tevra::FeatureInfo& feature : features) {
        const bool saved = indexOf(settings, feature.name) < settings.size();
        const bool value = feature.type != tevra::FeatureType::Category &&
                           feature.type != tevra::FeatureType::Command && feature.type != tevra::FeatureType::Register;
        const bool connection = feature.name.compare(0, 3, "Gev") == 0;
        EXPECT_EQ(saved, value && feature.access == tevra::FeatureAccess::ReadWrite && !connection) << feature.name;
    }
    // The packet size is each host's own choice for its connection.
    EXPECT_EQ(indexOf(settings, "GevSCPSPacketSize"), settings.size());
    EXPECT_EQ(settings[indexOf(settings, "Width")].value, "64");
    EXPECT_EQ(settings[indexOf(settings, "PixelFormat")].value, "Mono8");
}

TEST_F(SettingsFileTest, SelectorsComeBeforeTheFeaturesOfTheirCategory) {
    std::vector<SavedSetting> settings;
    ASSERT_EQ(tevra::readSettings(*camera, settings), TevraCamera::OK);
    std::vector<tevra::FeatureInfo> features;
    ASSERT_EQ(tevra::listFeatures(*camera, features), TevraCamera::OK);
    std::map<std::string, std::string> categoryOf;
    for (const tevra::FeatureInfo& feature : features) categoryOf[feature.name] = feature.category;
    bool sawSelector = false;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const std::string& name = settings[i].name;
        if (name.size() < 8 || name.compare(name.size() - 8, 8, "Selector") != 0) continue;
        if (indexOf(settings, name) != i) continue;  // its first line counts
        sawSelector = true;
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(categoryOf[settings[j].name], categoryOf[name]) << settings[j].name << " before " << name;
        }
    }
    EXPECT_TRUE(sawSelector) << "the simulated camera has a ChunkSelector";
}

TEST_F(SettingsFileTest, EachEntryOfASelectorIsFollowedByWhatItSelectsAndTheSelectorIsPutBack) {
    ASSERT_EQ(tevra::setEnumFeature(*camera, "ChunkSelector", "Gain"), TevraCamera::OK);
    ASSERT_EQ(tevra::setIntFeature(*camera, "ChunkEnable", 1), TevraCamera::OK);
    std::vector<SavedSetting> settings;
    ASSERT_EQ(tevra::readSettings(*camera, settings), TevraCamera::OK);
    std::vector<std::string> chunkLines;
    for (const SavedSetting& setting : settings) {
        if (setting.name == "ChunkSelector" || setting.name == "ChunkEnable") {
            chunkLines.push_back(setting.name + "=" + setting.value);
        }
    }
    const std::vector<std::string> expected{
        "ChunkSelector=Timestamp",     "ChunkEnable=0", "ChunkSelector=FrameID", "ChunkEnable=0",
        "ChunkSelector=ExposureTime",  "ChunkEnable=0", "ChunkSelector=Gain",    "ChunkEnable=1",
        "ChunkSelector=LineStatusAll", "ChunkEnable=0", "ChunkSelector=Gain"};
    EXPECT_EQ(chunkLines, expected);
    std::string held;
    ASSERT_EQ(tevra::getEnumFeature(*camera, "ChunkSelector", held), TevraCamera::OK);
    EXPECT_EQ(held, "Gain");
}

TEST_F(SettingsFileTest, TextReadsBackIncludingEscapedStrings) {
    const std::vector<SavedSetting> settings{
        {"DeviceUserID", "left\tcamera\\1\nline two"}, {"Width", "32"}, {"DeviceUserID", ""}};
    const std::string text = tevra::settingsText(settings, "SF-G");
    EXPECT_EQ(text.find("\nline two"), std::string::npos) << "a line break inside a value ends no line";
    std::vector<SavedSetting> parsed;
    std::string error;
    ASSERT_TRUE(tevra::parseSettings(text + "\n# a comment\r\n", parsed, error)) << error;
    ASSERT_EQ(parsed.size(), settings.size());
    for (std::size_t i = 0; i < settings.size(); ++i) {
        EXPECT_EQ(parsed[i].name, settings[i].name);
        EXPECT_EQ(parsed[i].value, settings[i].value);
    }
}

TEST_F(SettingsFileTest, MalformedLinesAreNamedAndNothingIsParsed) {
    struct Case {
        const char* text;
        const char* named;
    };
    for (const Case& c : {Case{"Width\t32\nno tab here\n", "line 2"}, Case{"\tvalue\n", "line 1"},
                          Case{"Width\t32\\\n", "line 1"}, Case{"# x\nWidth\t3\\q2\n", "line 2"}}) {
        std::vector<SavedSetting> parsed{{"kept", "as it was"}};
        std::string error;
        EXPECT_FALSE(tevra::parseSettings(c.text, parsed, error)) << c.text;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(parsed[0].name, "kept");
    }
}

TEST_F(SettingsFileTest, LoadingAfterChangesGivesBackTheSavedValues) {
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tevra-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    const std::string path = (directory / "camera.txt").string();
    ASSERT_EQ(tevra::setEnumFeature(*camera, "ExposureAuto", "Off"), TevraCamera::OK);
    ASSERT_EQ(tevra::setFloatFeature(*camera, "ExposureTime", 2500.0), TevraCamera::OK);
    std::string error;
    ASSERT_TRUE(tevra::saveSettingsFile(*camera, path, error)) << error;
    std::vector<SavedSetting> saved;
    ASSERT_EQ(tevra::readSettings(*camera, saved), TevraCamera::OK);

    // Auto exposure locks ExposureTime, so its saved value loads only after
    // ExposureAuto Off, which the description lists later.
    ASSERT_EQ(tevra::setIntFeature(*camera, "Width", 32), TevraCamera::OK);
    ASSERT_EQ(tevra::setEnumFeature(*camera, "PixelFormat", "RGB8"), TevraCamera::OK);
    ASSERT_EQ(tevra::setEnumFeature(*camera, "TriggerMode", "On"), TevraCamera::OK);
    ASSERT_EQ(tevra::setEnumFeature(*camera, "ExposureAuto", "Continuous"), TevraCamera::OK);
    ASSERT_EQ(tevra::setStringFeature(*camera, "DeviceUserID", "changed"), TevraCamera::OK);
    ASSERT_EQ(tevra::setEnumFeature(*camera, "ChunkSelector", "FrameID"), TevraCamera::OK);
    ASSERT_EQ(tevra::setIntFeature(*camera, "ChunkEnable", 1), TevraCamera::OK);

    std::vector<tevra::RefusedSetting> refused;
    ASSERT_TRUE(tevra::loadSettingsFile(*camera, path, refused, error)) << error;
    EXPECT_TRUE(refused.empty()) << refused.front().reason;
    std::vector<SavedSetting> loaded;
    ASSERT_EQ(tevra::readSettings(*camera, loaded), TevraCamera::OK);
    ASSERT_EQ(loaded.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(loaded[i].name + "=" + loaded[i].value, saved[i].name + "=" + saved[i].value);
    }
    std::filesystem::remove_all(directory);
}

TEST_F(SettingsFileTest, RefusedValuesAreReportedWithTheRangeAndTheRestLoads) {
    const std::vector<SavedSetting> settings{
        {"Width", "999999"}, {"TriggerMode", "Sometimes"}, {"Height", "32"}, {"NoSuchFeature", "1"}};
    const std::vector<tevra::RefusedSetting> refused = tevra::applySettings(*camera, settings);
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[0].name, "Width");
    EXPECT_EQ(refused[0].reason, "Width=999999 refused: outside 16..64 px");
    EXPECT_EQ(refused[1].value, "Sometimes");
    EXPECT_NE(refused[1].reason.find("Off, On"), std::string::npos) << refused[1].reason;
    EXPECT_EQ(refused[2].name, "NoSuchFeature");
    std::int64_t height = 0;
    ASSERT_EQ(tevra::getIntFeature(*camera, "Height", height), TevraCamera::OK);
    EXPECT_EQ(height, 32);
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadOrWrittenSaysSo) {
    std::string error;
    std::vector<tevra::RefusedSetting> refused;
    EXPECT_FALSE(tevra::loadSettingsFile(*camera, "/nonexistent/tevra/settings.txt", refused, error));
    EXPECT_NE(error.find("/nonexistent/tevra/settings.txt"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(tevra::saveSettingsFile(*camera, "/nonexistent/tevra/settings.txt", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST_F(SettingsFileTest, UserSetsOfACameraWithoutThemAreRefusedSayingSo) {
    for (const bool save : {true, false}) {
        std::string error;
        const Status status = save ? tevra::saveUserSet(*camera, 1, error) : tevra::loadUserSet(*camera, 1, error);
        EXPECT_NE(status, TevraCamera::OK);
        EXPECT_NE(error.find("no user sets"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_NE(tevra::saveUserSet(*camera, 0, error), TevraCamera::OK);
    EXPECT_NE(error.find("Default"), std::string::npos) << error;
}

}  // namespace
