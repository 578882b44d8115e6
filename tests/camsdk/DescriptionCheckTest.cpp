// The check of a GenICam description before it is evaluated
// (camsdk/genicam/DescriptionCheck.h): which descriptions a host must refuse,
// naming the feature, and which it must take. Cases are small descriptions
// written here; the cameras' own files of tests/cameras must all pass.

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DescriptionCheck.h"

namespace {

using camsdk::genicam::checkDescription;
using camsdk::genicam::DescriptionCheck;
using camsdk::genicam::kMaxDescriptionBytes;
using camsdk::genicam::kMaxLinkDepth;

std::string described(const std::string& nodes) {
    return "<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"M\" VendorName=\"V\">\n"
           "<Port Name=\"Device\"/>\n" +
           nodes + "</RegisterDescription>\n";
}

std::string intReg(const std::string& name, const std::string& extra = "", const std::string& length = "4") {
    return "<IntReg Name=\"" + name + "\"><Address>0x100</Address>" + extra + "<Length>" + length +
           "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>BigEndian</Endianess></IntReg>\n";
}

std::string integer(const std::string& name, const std::string& links) {
    return "<Integer Name=\"" + name + "\">" + links + "</Integer>\n";
}

// `links` links in a row: Chain0 -pValue-> Chain1 -> ... -> Chain<links>, a constant.
std::string chainOf(std::size_t links) {
    std::string nodes;
    for (std::size_t i = 0; i < links; ++i)
        nodes += integer("Chain" + std::to_string(i), "<pValue>Chain" + std::to_string(i + 1) + "</pValue>");
    return nodes + integer("Chain" + std::to_string(links), "<Value>0</Value>");
}

DescriptionCheck check(const std::string& xml) { return checkDescription(xml.data(), xml.size()); }

struct RefusedCase {
    const char* label;
    std::string xml;
    const char* feature;  // the feature the refusal names; "" for the file as a whole
    const char* says;     // part of the reason
};

TEST(DescriptionCheck, RefusesBrokenDescriptionsNamingTheFeature) {
    const RefusedCase cases[] = {
        {"a pValue to itself", described(integer("PayloadSize", "<pValue>PayloadSize</pValue>")), "PayloadSize",
         "cycle: PayloadSize -> PayloadSize"},
        {"two pValues in a ring",
         described(integer("PayloadSize", "<pValue>PayloadSizeValue</pValue>") +
                   integer("PayloadSizeValue", "<pValue>PayloadSize</pValue>")),
         "PayloadSize", "cycle: PayloadSize -> PayloadSizeValue -> PayloadSize"},
        {"a gain whose maximum reads the gain",
         described("<Float Name=\"Gain\"><pValue>GainValue</pValue><pMax>GainMax</pMax></Float>\n" +
                   intReg("GainValue") +
                   "<SwissKnife Name=\"GainMax\"><pVariable Name=\"G\">Gain</pVariable><Formula>G*2</Formula>"
                   "</SwissKnife>\n"),
         "Gain", "Gain -> GainMax -> Gain"},
        {"a register addressed through itself", described(intReg("Width", "<pAddress>Width</pAddress>")), "Width",
         "cycle"},
        {"an entry's availability reading its enumeration",
         described("<Enumeration Name=\"TriggerMode\"><EnumEntry Name=\"On\"><Value>1</Value>"
                   "<pIsAvailable>TriggerOnAvailable</pIsAvailable></EnumEntry><pValue>TriggerModeValue</pValue>"
                   "</Enumeration>\n" +
                   integer("TriggerOnAvailable", "<pValue>TriggerMode</pValue>") + intReg("TriggerModeValue")),
         "TriggerMode", "TriggerMode -> TriggerOnAvailable -> TriggerMode"},
        {"a selector index through the selected feature",
         described(intReg("LutValue", "<pIndex Offset=\"4\">LutIndex</pIndex>") +
                   integer("LutIndex", "<pValue>LutValue</pValue>")),
         "LutValue", "LutValue -> LutIndex -> LutValue"},
        {"a struct entry whose register's address reads the entry",
         described("<StructReg Comment=\"Flags\"><Address>0</Address><pAddress>FlagsBase</pAddress><Length>4</Length>"
                   "<pPort>Device</pPort><Endianess>BigEndian</Endianess><StructEntry Name=\"FlagA\"><Bit>0</Bit>"
                   "</StructEntry></StructReg>\n" +
                   integer("FlagsBase", "<pValue>FlagA</pValue>")),
         "FlagA", "FlagA -> FlagsBase -> FlagA"},
        {"a feature in a Group", described("<Group Comment=\"g\">" + integer("Loop", "<pMin>Loop</pMin>") + "</Group>"),
         "Loop", "cycle"},
        {"a chain one link too long", described(chainOf(kMaxLinkDepth + 1)), "Chain0", "a chain of 257 links"},
        {"a 50 000-deep chain", described(chainOf(50000)), "Chain49743", "a chain of 257 links"},
        {"an IntReg of 16 bytes", described(intReg("Width", "", "16")), "Width", "IntReg Length 16 is outside 1..8"},
        {"a Register of 1 TiB",
         described("<Register Name=\"Blob\"><Address>0</Address><Length>0x10000000000</Length><pPort>Device</pPort>"
                   "</Register>\n"),
         "Blob", "Length 0x10000000000 is outside"},
        {"a StringReg of no bytes",
         described("<StringReg Name=\"DeviceVendorName\"><Address>0</Address><Length>0</Length><pPort>Device</pPort>"
                   "</StringReg>\n"),
         "DeviceVendorName", "Length 0 is outside"},
        {"a FloatReg of 3 bytes",
         described("<FloatReg Name=\"Rate\"><Address>0</Address><Length>3</Length>"
                   "<pPort>Device</pPort></FloatReg>\n"),
         "Rate", "Length 3"},
        {"a length that is no number", described(intReg("Height", "", "four")), "Height", "Length four"},
        {"not well-formed", described("<Integer Name=\"A\">"), "", "not well-formed XML"},
        {"another root element", "<Document><Integer Name=\"A\"/></Document>", "", "no RegisterDescription"},
        {"empty", "", "", "empty"},
    };
    for (const RefusedCase& c : cases) {
        const DescriptionCheck result = check(c.xml);
        EXPECT_FALSE(result.sound) << c.label;
        EXPECT_EQ(result.feature, c.feature) << c.label << ": " << result.message();
        EXPECT_NE(result.reason.find(c.says), std::string::npos) << c.label << ": " << result.message();
        if (*c.feature != '\0') {
            EXPECT_EQ(result.message().rfind(std::string("feature ") + c.feature + ": ", 0), 0u)
                << c.label << ": " << result.message();
        }
    }
}

TEST(DescriptionCheck, RefusesADescriptionLargerThanTaken) {
    const std::string huge(kMaxDescriptionBytes + 1, ' ');
    const DescriptionCheck result = check(huge);
    EXPECT_FALSE(result.sound);
    EXPECT_NE(result.reason.find("more than the"), std::string::npos) << result.message();
}

struct SoundCase {
    const char* label;
    std::string xml;
};

// Links that point back without being followed on a read, and the longest
// chain allowed.
TEST(DescriptionCheck, TakesLinksThatAreNotFollowedOnARead) {
    const SoundCase cases[] = {
        {"a selector and what it selects, indexed by it",
         described("<Enumeration Name=\"GainSelector\"><EnumEntry Name=\"All\"><Value>0</Value></EnumEntry>"
                   "<pValue>GainSelectorValue</pValue><pSelected>Gain</pSelected></Enumeration>\n" +
                   intReg("GainSelectorValue") + intReg("Gain", "<pIndex Offset=\"4\">GainSelector</pIndex>"))},
        {"features invalidating each other", described(intReg("Width", "<pInvalidator>Binning</pInvalidator>") +
                                                       intReg("Binning", "<pInvalidator>Width</pInvalidator>"))},
        {"categories listing each other", described("<Category Name=\"Root\"><pFeature>Sub</pFeature></Category>\n"
                                                    "<Category Name=\"Sub\"><pFeature>Root</pFeature></Category>\n")},
        {"a link to a node the file does not have", described(integer("Width", "<pValue>Nowhere</pValue>"))},
        {"the longest chain allowed", described(chainOf(kMaxLinkDepth))},
        {"many features sharing one register",
         described(integer("A", "<pValue>R</pValue><pMax>R</pMax>") + integer("B", "<pValue>A</pValue><pMin>R</pMin>") +
                   intReg("R"))},
    };
    for (const SoundCase& c : cases) {
        const DescriptionCheck result = check(c.xml);
        EXPECT_TRUE(result.sound) << c.label << ": " << result.message();
    }
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> xmlFilesIn(const std::string& directory) {
    std::vector<std::string> paths;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return paths;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) paths.push_back(directory + "/" + name);
    }
    closedir(listing);
    return paths;
}

TEST(DescriptionCheck, TakesEveryCameraFileOfTheSuite) {
    std::vector<std::string> files = xmlFilesIn(TEVRA_CAMERAS_DIR);
    const std::vector<std::string> own = xmlFilesIn(TEVRA_GENICAM_DATA_DIR);
    files.insert(files.end(), own.begin(), own.end());
    ASSERT_GE(files.size(), 8u);
    for (const std::string& path : files) {
        const std::string xml = readFile(path);
        ASSERT_FALSE(xml.empty()) << path;
        const DescriptionCheck result = check(xml);
        EXPECT_TRUE(result.sound) << path << ": " << result.message();
    }
}

}  // namespace
