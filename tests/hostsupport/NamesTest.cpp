// The names hosts give pixel formats and trigger sources, and what
// TevraCamera's setters are given for them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <TevraCamera.h>
#include <tevrahost/PixelFormatNames.h>
#include <tevrahost/TriggerNames.h>

namespace {

struct TypedFormat {
    const char* typed;
    int setting;
    const char* settingName;
    int channels;
    bool shortSetting;
};

const TypedFormat kTypedFormats[] = {
    {"mono8", TevraCamera::PIXEL_FORMAT_MONO8, "mono8", 1, true},
    {"MONO8", TevraCamera::PIXEL_FORMAT_MONO8, "mono8", 1, true},
    {"Rgb8", TevraCamera::PIXEL_FORMAT_RGB8, "rgb8", 3, true},
    {"mono12packed", 0x010C0006, "mono12packed", 1, false},
    {"BayerRG12", 0x01100011, "bayerrg12", 3, false},
    {"bgr8", 0x02180015, "bgr8", 3, false},
    {"YUV422_8_UYVY", 0x0210001F, "yuv422_8_uyvy", 3, false},
};

TEST(PixelFormatNames, TypedNamesInAnyCaseGiveTheirSetting) {
    for (const TypedFormat& c : kTypedFormats) {
        SCOPED_TRACE(c.typed);
        const auto choice = tevra::findPixelFormat(c.typed);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->setting, c.setting);
        EXPECT_EQ(choice->shortSetting, c.shortSetting);
        EXPECT_EQ(tevra::pixelFormatSetting(c.typed), c.setting);
        EXPECT_EQ(tevra::pixelFormatSettingName(c.setting), c.settingName);
        EXPECT_EQ(tevra::pixelFormatChannels(c.setting), c.channels);
    }
}

TEST(PixelFormatNames, OtherNamesAreRefused) {
    for (const char* typed : {"", "mono", "mono 8", "Mono8x", "RGB", "rgb8 ", "BayerRG"}) {
        SCOPED_TRACE(typed);
        EXPECT_FALSE(tevra::findPixelFormat(typed).has_value());
        EXPECT_FALSE(tevra::pixelFormatSetting(typed).has_value());
    }
    EXPECT_EQ(tevra::pixelFormatSettingName(0x7FFFFFFF), "unknown");
}

// A camera's entry: the table's names, and GigE Vision's older names of the
// same codes.
TEST(PixelFormatNames, CameraEntriesGiveTheirFormat) {
    struct Case {
        const char* entry;
        const char* pfncName;  // nullptr: no format of the table
    };
    for (const Case& c :
         {Case{"Mono8", "Mono8"}, Case{"BayerRG12", "BayerRG12"}, Case{"RGB8Packed", "RGB8"},
          Case{"BGR8Packed", "BGR8"}, Case{"YUV422Packed", "YUV422_8_UYVY"}, Case{"YUV422_YUYV_Packed", "YUV422_8"},
          Case{"BayerRG12Packed", nullptr}, Case{"YCbCr422_8", nullptr}, Case{"rgb8packed", nullptr}}) {
        SCOPED_TRACE(c.entry);
        const auto choice = tevra::findPixelFormatEntry(c.entry);
        ASSERT_EQ(choice.has_value(), c.pfncName != nullptr);
        if (choice) {
            EXPECT_STREQ(choice->pfncName, c.pfncName);
        }
    }
}

TEST(PixelFormatNames, EveryFormatOfTheInterfaceIsNamedOnceInItsOrder) {
    const auto names = tevra::pixelFormatSettingNames();
    ASSERT_EQ(names.size(), std::size(TEVRA_PIXEL_FORMATS));
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(tevra::pixelFormatCodeName(static_cast<unsigned>(TEVRA_PIXEL_FORMATS[i].code)),
                  TEVRA_PIXEL_FORMATS[i].name);
        EXPECT_TRUE(tevra::pixelFormatSetting(names[i]).has_value()) << names[i];
        list += (i == 0 ? "" : ", ") + names[i];
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(tevra::pixelFormatList(), list);
    EXPECT_EQ(tevra::pixelFormatCodeName(0x12345678), "0x12345678 (not converted)");
}

TEST(TriggerNames, EachSelectorHasOneNameAndBack) {
    const int selectors[] = {TevraCamera::TRIGGER_SOURCE_SOFTWARE, TevraCamera::TRIGGER_SOURCE_LINE0,
                             TevraCamera::TRIGGER_SOURCE_LINE2, TevraCamera::TRIGGER_SOURCE_LINE3,
                             TevraCamera::TRIGGER_SOURCE_13};
    ASSERT_EQ(tevra::triggerSourceNames().size(), std::size(selectors));
    for (std::size_t i = 0; i < std::size(selectors); ++i) {
        EXPECT_EQ(tevra::triggerSourceNames()[i].setting, selectors[i]);
        EXPECT_EQ(tevra::triggerSourceSetting(tevra::triggerSourceName(selectors[i])), selectors[i]);
    }
    EXPECT_STREQ(tevra::triggerSourceName(TevraCamera::TRIGGER_SOURCE_SOFTWARE), "software");
    EXPECT_STREQ(tevra::triggerSourceName(TevraCamera::TRIGGER_SOURCE_13), "source13");
}

TEST(TriggerNames, OtherNamesAndSelectorsAreRefused) {
    // Names are exact: the Python module and the element take them as typed.
    for (const char* name : {"", "Software", "line1", "line", "off", "source13 "}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tevra::triggerSourceSetting(name).has_value());
    }
    EXPECT_STREQ(tevra::triggerSourceName(-1), "unknown");
    EXPECT_STREQ(tevra::triggerSourceName(99), "unknown");
}

}  // namespace
