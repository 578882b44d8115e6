// The `features` property's text: entries in order, spaces, escapes, and
// the texts that are not NAME=VALUE,...

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeatureList.h"

namespace {

using tevragst::FeatureSetting;

std::string joined(const std::vector<FeatureSetting>& settings) {
    std::string text;
    for (const auto& s : settings) text += "[" + s.name + "|" + s.value + "]";
    return text;
}

TEST(FeatureListTest, EntriesComeInOrderUnescaped) {
    struct Case {
        const char* text;
        const char* parsed;
    };
    for (const Case& c : {
             Case{"", ""},
             Case{"  ", ""},
             Case{"Width=640", "[Width|640]"},
             Case{"Width=640,BinningHorizontal=2", "[Width|640][BinningHorizontal|2]"},
             Case{" Width = 640 , Height=480 ", "[Width|640][Height|480]"},
             Case{"DeviceUserID=line 3\\, left", "[DeviceUserID|line 3, left]"},
             Case{"DeviceUserID=a\\\\b", "[DeviceUserID|a\\b]"},
             Case{"DeviceUserID=", "[DeviceUserID|]"},
             Case{"Expr=a=b", "[Expr|a=b]"},
         }) {
        std::vector<FeatureSetting> settings{{"stale", "entry"}};
        std::string problem;
        ASSERT_TRUE(tevragst::parseFeatureList(c.text, settings, problem)) << c.text << ": " << problem;
        EXPECT_EQ(joined(settings), c.parsed) << c.text;
    }
}

TEST(FeatureListTest, TextsThatAreNotNameValueAreRefusedNamingTheEntry) {
    struct Case {
        const char* text;
        const char* problem;
    };
    for (const Case& c : {
             Case{"Width", "features: 'Width' is not NAME=VALUE (in 'Width')"},
             Case{"=640", "features: '=640' is not NAME=VALUE (in '=640')"},
             Case{"Width=640,", "features: '' is not NAME=VALUE (in 'Width=640,')"},
             Case{"Width=640,,Height=2", "features: '' is not NAME=VALUE (in 'Width=640,,Height=2')"},
             Case{"A=b\\", "features: a backslash stands only before a comma or a backslash (in 'A=b\\')"},
             Case{"A=\\b", "features: a backslash stands only before a comma or a backslash (in 'A=\\b')"},
         }) {
        std::vector<FeatureSetting> settings{{"kept", "as it was"}};
        std::string problem;
        EXPECT_FALSE(tevragst::parseFeatureList(c.text, settings, problem)) << c.text;
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(joined(settings), "[kept|as it was]") << c.text;
    }
}

}  // namespace
