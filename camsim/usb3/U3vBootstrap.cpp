#include "U3vBootstrap.h"

#include <cstring>
#include <string>
#include <vector>

#include "U3vProtocol.h"

namespace camsim::usb3 {
namespace {

void storeString(CameraModel& model, std::uint64_t address, const std::string& text) {
    char field[abrm::kStringSize] = {};
    std::memcpy(field, text.data(), text.size() < sizeof field - 1 ? text.size() : sizeof field - 1);
    model.store(address, field, sizeof field);
}

void storeValue(CameraModel& model, std::uint64_t address, std::uint64_t value, std::size_t bytes) {
    std::uint8_t field[8];
    putLe(field, value, bytes);
    model.store(address, field, bytes);
}

std::uint64_t readValue(const CameraModel& model, std::uint64_t address, std::size_t bytes) {
    std::uint8_t field[8] = {};
    model.read(address, field, bytes);
    return getLe(field, bytes);
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

}  // namespace

BootstrapLayout installBootstrap(CameraModel& model, std::optional<std::uint64_t> announcedSize) {
    BootstrapLayout layout;
    const CameraIdentity& identity = model.identity();
    const std::vector<std::uint8_t>& file = model.descriptionFile();

    layout.sbrm = model.freeAddress(0x10000, sbrm::kSize, 0x1000);
    layout.sirm = model.freeAddress(layout.sbrm + 0x1000, sirm::kSize, 0x1000);
    layout.manifest = model.freeAddress(layout.sirm + 0x1000, 8 + 64, 0x1000);
    layout.descriptionFile = model.freeAddress(layout.manifest + 0x1000, file.size(), 0x1000);
    layout.descriptionSize = file.size();

    storeValue(model, abrm::kGenCpVersion, 0x00010000, 4);
    storeString(model, abrm::kManufacturerName, identity.vendor);
    storeString(model, abrm::kModelName, identity.model);
    storeString(model, abrm::kFamilyName, "");
    storeString(model, abrm::kDeviceVersion, identity.version);
    storeString(model, abrm::kManufacturerInfo, "tevra-camsim");
    storeString(model, abrm::kSerialNumber, identity.serial);
    storeString(model, abrm::kUserDefinedName, "");
    // Capability: user-defined name (bit 0), family name (8), SBRM (9); no
    // message channel (2): the simulator sends no events.
    storeValue(model, abrm::kDeviceCapability, (1u << 0) | (1u << 8) | (1u << 9), 8);
    storeValue(model, abrm::kMaxDeviceResponseTime, kMaxResponseTimeMs, 4);
    storeValue(model, abrm::kManifestTableAddress, layout.manifest, 8);
    storeValue(model, abrm::kSbrmAddress, layout.sbrm, 8);
    storeValue(model, abrm::kProtocolEndianness, 0xffffffff, 4);  // little-endian
    storeValue(model, abrm::kImplementationEndianness, 0xffffffff, 4);

    storeValue(model, layout.sbrm + sbrm::kU3vVersion, 0x00010000, 4);
    storeValue(model, layout.sbrm + sbrm::kU3vcpCapability, 1u << 0, 8);  // SIRM available
    storeValue(model, layout.sbrm + sbrm::kMaxCmdTransfer, kMaxCommandTransfer, 4);
    storeValue(model, layout.sbrm + sbrm::kMaxAckTransfer, kMaxAckTransfer, 4);
    storeValue(model, layout.sbrm + sbrm::kNumStreamChannels, 1, 4);
    storeValue(model, layout.sbrm + sbrm::kSirmAddress, layout.sirm, 8);
    storeValue(model, layout.sbrm + sbrm::kSirmLength, sirm::kSize, 4);
    storeValue(model, layout.sbrm + sbrm::kCurrentSpeed, 0x8, 4);  // SuperSpeed

    storeValue(model, layout.sirm + sirm::kInfo, kStreamAlignmentShift << 24, 4);
    storeValue(model, layout.sirm + sirm::kReqLeaderSize, stream::kLeaderSize, 4);
    storeValue(model, layout.sirm + sirm::kReqTrailerSize, stream::kTrailerSize, 4);

    // One manifest entry: file version 1.0.0, schema (bits 10-14) raw or zip.
    storeValue(model, layout.manifest, 1, 8);
    std::uint8_t entry[64] = {};
    putLe(entry, 0, 2);
    entry[2] = 0;
    entry[3] = 1;
    const bool zipped = endsWith(model.descriptionFileName(), ".zip") || endsWith(model.descriptionFileName(), ".ZIP");
    putLe(entry + 4, (zipped ? 1u : 0u) << 10, 4);
    putLe(entry + 8, layout.descriptionFile, 8);
    putLe(entry + 16, announcedSize.value_or(layout.descriptionSize), 8);
    model.store(layout.manifest + 8, entry, sizeof entry);
    if (!file.empty()) model.store(layout.descriptionFile, file.data(), file.size());
    return layout;
}

void followSeededSbrm(CameraModel& model, BootstrapLayout& layout) {
    const std::uint64_t seeded = readValue(model, abrm::kSbrmAddress, 8);
    if (seeded == 0 || seeded == layout.sbrm) return;
    std::uint8_t block[sbrm::kSize];
    model.read(layout.sbrm, block, sizeof block);
    model.store(seeded, block, sizeof block);
    layout.sbrm = seeded;
}

}  // namespace camsim::usb3
