// Description files as cameras ship them: plain XML, or a zip holding it
// (here one written by the test, stored without compression).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Description.h"
#include "SimulatedCamera.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// A zip archive of one stored (uncompressed) member.
std::string storedZip(const std::string& memberName, const std::string& content) {
    const auto size = static_cast<std::uint32_t>(content.size());
    const std::uint32_t crc = crc32(content);
    std::string zip;
    put32(zip, 0x04034b50);  // local file header
    put16(zip, 20);
    put16(zip, 0);
    put16(zip, 0);  // stored
    put32(zip, 0);  // time and date
    put32(zip, crc);
    put32(zip, size);
    put32(zip, size);
    put16(zip, static_cast<std::uint32_t>(memberName.size()));
    put16(zip, 0);
    zip += memberName + content;
    const auto directory = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x02014b50);  // central directory entry
    put16(zip, 20);
    put16(zip, 20);
    put16(zip, 0);
    put16(zip, 0);
    put32(zip, 0);
    put32(zip, crc);
    put32(zip, size);
    put32(zip, size);
    put16(zip, static_cast<std::uint32_t>(memberName.size()));
    put32(zip, 0);  // extra and comment lengths
    put32(zip, 0);  // disk, internal attributes
    put32(zip, 0);  // external attributes
    put32(zip, 0);  // the local header's offset
    zip += memberName;
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directory;
    put32(zip, 0x06054b50);  // end of central directory
    put32(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, directorySize);
    put32(zip, directory);
    put16(zip, 0);
    return zip;
}

std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(DescriptionFile, PlainXmlIsServedAsItIs) {
    camsim::DescriptionFile file;
    std::string error;
    ASSERT_TRUE(camsim::readDescriptionFile(TEVRA_CAMSIM_SIM_XML, file, error)) << error;
    EXPECT_EQ(file.name, "tevra-gige-sim.xml");
    EXPECT_EQ(file.xml, readText(TEVRA_CAMSIM_SIM_XML));
    EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), file.xml);
}

TEST(DescriptionFile, AZipIsServedZippedAndReadInside) {
    const std::string xml = readText(TEVRA_CAMSIM_SIM_XML);
    const std::string zip = storedZip("tevra-gige-sim.xml", xml);
    const std::string path = writeFile("camera.zip", zip);
    camsim::DescriptionFile file;
    std::string error;
    ASSERT_TRUE(camsim::readDescriptionFile(path, file, error)) << error;
    EXPECT_EQ(file.xml, xml);
    EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), zip) << "the host gets the zip itself";
    EXPECT_EQ(file.name.substr(file.name.size() - 4), ".zip");

    camsim::CameraOptions options;
    options.descriptionPath = path;
    auto model = camsim::CameraModel::load(options, error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->identity().model, "TevraGigESim");
}

TEST(DescriptionFile, AZipNamedOtherwiseIsServedUnderAZipName) {
    // Aravis tells a zipped description by its name.
    const std::string path = writeFile("camera.bin", storedZip("a.xml", readText(TEVRA_CAMSIM_SIM_XML)));
    camsim::DescriptionFile file;
    std::string error;
    ASSERT_TRUE(camsim::readDescriptionFile(path, file, error)) << error;
    EXPECT_EQ(file.name.substr(file.name.size() - 4), ".zip");
}

TEST(DescriptionFile, AZipWithoutADescriptionIsRefused) {
    const std::string path = writeFile("notes.zip", storedZip("readme.txt", "no description here"));
    camsim::DescriptionFile file;
    std::string error;
    EXPECT_FALSE(camsim::readDescriptionFile(path, file, error));
    EXPECT_NE(error.find("holds no .xml description"), std::string::npos) << error;
}

// Aravis evaluates a feature by evaluating the nodes it links to: links that
// loop would recurse until the stack runs out, so such a description is
// refused when parsed, through a swiss knife's variable and an enumeration
// entry's condition too. Links that only name what to refresh may loop.
TEST(DescriptionFile, ReferencesThatLoopAreRefused) {
    struct Case {
        const char* nodes;
        const char* loopsThrough;  // null: parsed
    };
    const Case cases[] = {
        {"<Integer Name='A'><pValue>B</pValue></Integer><Integer Name='B'><pValue>A</pValue></Integer>", "A"},
        {"<Integer Name='A'><Value>1</Value><pMax>A</pMax></Integer>", "A"},
        {"<Integer Name='A'><pValue>S</pValue></Integer>"
         "<IntSwissKnife Name='S'><pVariable Name='X'>A</pVariable><Formula>X+1</Formula></IntSwissKnife>",
         "A"},
        {"<Enumeration Name='E'><EnumEntry Name='On'><pIsAvailable>E</pIsAvailable><Value>1</Value></EnumEntry>"
         "<Value>1</Value></Enumeration>",
         "E"},
        {"<Integer Name='A'><pInvalidator>B</pInvalidator><Value>1</Value></Integer>"
         "<Integer Name='B'><pInvalidator>A</pInvalidator><pValue>C</pValue></Integer>"
         "<Integer Name='C'><Value>2</Value></Integer>",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nodes);
        const std::string xml = std::string(
                                    "<?xml version='1.0'?><RegisterDescription ModelName='Loop' "
                                    "VendorName='Test' StandardNameSpace='None' SchemaMajorVersion='1' "
                                    "SchemaMinorVersion='1' SchemaSubMinorVersion='0'>") +
                                c.nodes + "</RegisterDescription>";
        std::string error;
        auto description = camsim::Description::parse(xml, nullptr, error);
        if (c.loopsThrough == nullptr) {
            EXPECT_TRUE(description) << error;
            continue;
        }
        EXPECT_FALSE(description);
        EXPECT_NE(error.find("cycle"), std::string::npos) << error;
        EXPECT_NE(error.find(c.loopsThrough), std::string::npos) << error;
    }
}

// An entry written without a Name (Aravis gives it a null name) neither stops
// the others from being found nor breaks offering the enumeration.
TEST(DescriptionFile, AnEntryWithoutANameIsPassedOver) {
    const std::string xml =
        "<?xml version='1.0'?><RegisterDescription ModelName='Nameless' VendorName='Test' StandardNameSpace='None' "
        "SchemaMajorVersion='1' SchemaMinorVersion='1' SchemaSubMinorVersion='0'>"
        "<Enumeration Name='E'><EnumEntry><Value>0</Value></EnumEntry><EnumEntry Name='On'><Value>1</Value>"
        "</EnumEntry><Value>1</Value></Enumeration></RegisterDescription>";
    std::string error;
    auto description = camsim::Description::parse(xml, nullptr, error);
    ASSERT_TRUE(description) << error;
    EXPECT_TRUE(description->hasEntry("E", "On"));
    description->offer("E");
}

}  // namespace
