// tevra-camsim given a broken description (tests/support/BrokenDescriptions.h)
// refuses it at load, before Aravis's parser evaluates a node (it crashed on
// a cycle), with the message the host's camera library logs for the same
// file: the checker's, naming the feature.

#include <gtest/gtest.h>

#include <string>

#include "BrokenDescriptions.h"
#include "CameraModel.h"
#include "DescriptionCheck.h"

namespace {

TEST(BrokenDescriptionLoad, RefusedAtLoadNamingTheFeature) {
    const std::string sound = tevratest::readTextFile(TEVRA_CAMSIM_SIM_XML);
    ASSERT_FALSE(sound.empty());
    for (const tevratest::BrokenDescription& c : tevratest::brokenDescriptions(sound)) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.xml.empty()) << "tevra-gige-sim.xml no longer has the spot to break";
        tevratest::TemporaryDescription file(c.xml);
        ASSERT_FALSE(file.path().empty());
        camsim::CameraOptions options;
        options.descriptionPath = file.path();
        std::string error;
        EXPECT_EQ(camsim::CameraModel::load(options, error), nullptr);
        const std::string expected = camsdk::genicam::checkDescription(c.xml.data(), c.xml.size()).message();
        EXPECT_NE(error.find("broken description: " + expected), std::string::npos) << error;
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
    }
}

}  // namespace
