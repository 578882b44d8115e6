#pragma once

// A camera's GenICam description, parsed by Aravis's GenICam parser and
// evaluated over a RegisterPort: the model reads and sets features through it
// the way a host would, so it needs to know nothing of the camera's maker.
// Not thread-safe: the camera model guards it.

#include "PortDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace camsim {

// The bytes of a description file, with the XML text inside it.
struct DescriptionFile {
    std::vector<std::uint8_t> bytes;  // as on disk: XML or zip
    std::string name;                 // the file's own name, served as is
    std::string xml;
};

// Reads an .xml file or a zip holding one; false with the reason in `error`.
bool readDescriptionFile(const std::string& path, DescriptionFile& out, std::string& error);

struct RegisterRange {
    std::uint64_t address = 0;
    std::uint64_t length = 0;
};

// A port whose registers lie in a frame's chunk data: its name and the
// ChunkID the description gives it.
struct ChunkPort {
    std::string name;
    std::uint32_t id = 0;
};

class Description {
public:
    // Null with the reason in `error` when Aravis cannot parse the XML.
    static std::unique_ptr<Description> parse(const std::string& xml, RegisterPort* port, std::string& error);
    ~Description();
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;

    // Accesses from now on go to `port`.
    void usePort(RegisterPort* port);

    bool has(const std::string& name) const;
    bool isCommand(const std::string& name) const;
    bool isEnumeration(const std::string& name) const;
    // The enumeration `name` has an entry `entry`.
    bool hasEntry(const std::string& name, const std::string& entry) const;

    // False when the feature is missing, of another kind, or its registers
    // cannot be evaluated.
    bool integer(const std::string& name, std::int64_t& out) const;
    bool number(const std::string& name, double& out) const;  // a float or an integer
    bool isFloat(const std::string& name) const;
    bool entry(const std::string& name, std::string& out) const;
    bool text(const std::string& name, std::string& out) const;
    // Only a string feature's value (no integer shown as text).
    bool stringValue(const std::string& name, std::string& out) const;
    bool integerMaximum(const std::string& name, std::int64_t& out) const;
    // The enumeration's entry names, in the description's order.
    std::vector<std::string> entries(const std::string& name) const;

    // Sets through the description, as a host would (no access or range
    // checks: the camera itself may set what a host may only read).
    bool setFromString(const std::string& name, const std::string& value, std::string& error);
    bool setInteger(const std::string& name, std::int64_t value);
    // A float, an integer (rounded) or a boolean (non-zero: true).
    bool setNumber(const std::string& name, double value);
    bool execute(const std::string& name, std::string& error);
    // Sets the integer that the feature's pMax points at, as a camera's own
    // inquiry register would read; false when its maximum is no such integer.
    bool setMaximum(const std::string& name, std::int64_t value);
    // Makes the feature (and the entries named, for an enumeration) read as
    // implemented and available where that is an integer (an inquiry bit)
    // that reads 0; computed conditions stay as they are.
    void offer(const std::string& name, const std::vector<std::string>& entries = {});

    // Every register node's address and length under the current settings.
    std::vector<RegisterRange> registerRanges() const;
    // Those of the registers on port `port` only.
    std::vector<RegisterRange> portRanges(const std::string& port) const;

    // Where the feature's value is a formula of one variable (a SwissKnife
    // at the end of its pValue links), that variable's name; "" otherwise.
    std::string formulaVariable(const std::string& name) const;

    // The ports that carry a ChunkID, in the description's order.
    std::vector<ChunkPort> chunkPorts() const;
    // Moves every register on port `port` by `offset` (an Address element
    // added to each).
    void movePortRegisters(const std::string& port, std::uint64_t offset);

    // The RegisterDescription element's ModelName and VendorName.
    std::string modelName() const;
    std::string vendorName() const;

private:
    Description() = default;
    void* node(const std::string& name) const;

    ArvDevice* device = nullptr;
    ArvGc* genicam = nullptr;
};

}  // namespace camsim
