#include "ChunkData.h"

#include <algorithm>
#include <cmath>

namespace camsim {

namespace {

// Far above any device register (GigE Vision addresses are 32-bit), one
// span of 4 GiB per chunk port.
constexpr std::uint64_t kChunkBase = 0x4000000000000000ull;
constexpr std::uint64_t kChunkSpan = 0x100000000ull;
// A chunk larger than this is a description's mistake, not data to send.
constexpr std::uint64_t kLargestChunk = 1 << 20;

void putTag(std::uint8_t* at, std::uint32_t id, std::uint32_t length, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
        at[i] = static_cast<std::uint8_t>(id >> shift);
        at[4 + i] = static_cast<std::uint8_t>(length >> shift);
    }
}

// The camera feature whose value chunk `entry` carries: the entry's name, or
// an older name of it (ExposureTimeAbs, GainRaw); "" when the camera has none.
std::string featureOf(const Description& camera, const std::string& entry) {
    const std::string stem = entry == "GainAll" ? "Gain" : entry;
    for (const std::string& name : {entry, stem, stem + "Abs", stem + "Raw"})
        if (camera.has(name)) return name;
    return {};
}

std::string withoutChunkIds(const std::string& xml) {
    static const std::string open = "<ChunkID>";
    static const std::string close = "</ChunkID>";
    std::string out;
    out.reserve(xml.size());
    std::size_t from = 0;
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, from)) {
        const std::size_t end = xml.find(close, at);
        if (end == std::string::npos) break;
        out.append(xml, from, at - from);
        from = end + close.size();
    }
    out.append(xml, from, std::string::npos);
    return out;
}

bool isFrameIdChunk(const std::string& entry) {
    return entry == "FrameID" || entry == "FrameCounter" || entry == "Framecounter";
}

}  // namespace

void ChunkData::Recorder::readPort(std::uint64_t address, void* out, std::size_t length) {
    if (recording && address >= kChunkBase) touched.push_back(address);
    target->readPort(address, out, length);
}

void ChunkData::Recorder::writePort(std::uint64_t address, const void* data, std::size_t length) {
    target->writePort(address, data, length);
}

std::unique_ptr<ChunkData> ChunkData::create(const std::string& xml, Description& camera, RegisterPort* port,
                                             std::string& error) {
    error.clear();
    const std::vector<ChunkPort> chunkPorts = camera.chunkPorts();
    if (chunkPorts.empty() || !camera.isEnumeration("ChunkSelector")) return nullptr;
    std::unique_ptr<ChunkData> chunks(new ChunkData(port));
    // Without their ChunkID the ports are the device's: the copy reaches
    // their registers in the camera's memory.
    chunks->copy = Description::parse(withoutChunkIds(xml), &chunks->recorder, error);
    if (!chunks->copy) return nullptr;
    for (std::size_t i = 0; i < chunkPorts.size(); ++i) {
        Port moved;
        moved.chunk = chunkPorts[i];
        moved.base = kChunkBase + i * kChunkSpan;
        chunks->copy->movePortRegisters(moved.chunk.name, moved.base);
        std::uint64_t end = 0;
        for (const RegisterRange& range : chunks->copy->portRanges(moved.chunk.name))
            if (range.address >= moved.base && range.address - moved.base < kLargestChunk)
                end = std::max(end, std::min(range.address - moved.base + range.length, kLargestChunk));
        moved.bytes = static_cast<std::size_t>((end + 3) / 4 * 4);
        chunks->ports.push_back(moved);
    }
    for (const std::string& entry : camera.entries("ChunkSelector"))
        chunks->entryPorts.emplace_back(entry, chunks->portOf("Chunk" + entry));
    return chunks;
}

int ChunkData::portOf(const std::string& feature) {
    // Reading the feature shows which chunk registers hold it.
    recorder.touched.clear();
    recorder.recording = true;
    double value = 0;
    std::int64_t integer = 0;
    if (!copy->number(feature, value)) copy->integer(feature, integer);
    recorder.recording = false;
    for (const std::uint64_t address : recorder.touched) {
        const std::uint64_t index = (address - kChunkBase) / kChunkSpan;
        // The image is chunk 1 already (a description may give it a port too).
        if (index < ports.size() && ports[index].bytes > 0 && ports[index].chunk.id != kImageChunkId)
            return static_cast<int>(index);
    }
    return -1;
}

void ChunkData::setValue(const std::string& feature, std::int64_t value) {
    // An integer chunk exactly; a float one as near as a double comes.
    if (!copy->setInteger(feature, value)) setNumber(feature, static_cast<double>(value));
}

void ChunkData::setNumber(const std::string& feature, double value) {
    if (copy->setNumber(feature, value)) return;
    // A formula (a SwissKnife: read-only) over one raw register: taken as
    // linear, as the scales of chunk values are, and solved for the raw
    // value from two points, once per feature.
    auto found = formulas.find(feature);
    if (found == formulas.end()) found = formulas.emplace(feature, solveFormula(feature)).first;
    const Formula& formula = found->second;
    if (formula.slope == 0) return;
    const double raw = std::round((value - formula.atZero) / formula.slope);
    // A value the register cannot hold is left out rather than wrapped.
    if (std::isfinite(raw) && std::fabs(raw) < 9.0e18)
        copy->setInteger(formula.variable, static_cast<std::int64_t>(raw));
}

ChunkData::Formula ChunkData::solveFormula(const std::string& feature) {
    constexpr std::int64_t kStep = 1 << 16;
    Formula formula;
    formula.variable = copy->formulaVariable(feature);
    double atStep = 0;
    double atTwoSteps = 0;
    const bool read = !formula.variable.empty() && copy->setInteger(formula.variable, 0) &&
                      copy->number(feature, formula.atZero) && copy->setInteger(formula.variable, kStep) &&
                      copy->number(feature, atStep) && copy->setInteger(formula.variable, 2 * kStep) &&
                      copy->number(feature, atTwoSteps);
    copy->setInteger(formula.variable, 0);
    const double rise = atStep - formula.atZero;
    // Linear: the second step rises as the first (a logarithm, say, does not).
    const bool linear = read && std::isfinite(formula.atZero) && std::isfinite(atTwoSteps) && rise != 0 &&
                        std::fabs(atTwoSteps - atStep - rise) <= 1e-9 * std::fabs(rise);
    formula.slope = linear ? rise / kStep : 0;
    return formula;
}

ChunkLayout ChunkData::layout(Description& camera) const {
    ChunkLayout chosen;
    std::int64_t active = 0;
    if (!camera.integer("ChunkModeActive", active) || active == 0) return chosen;
    std::string selected;
    const bool restore = camera.entry("ChunkSelector", selected);
    const bool perEntry = camera.has("ChunkEnable");
    for (const auto& [entry, port] : entryPorts) {
        if (port < 0) continue;
        std::string why;
        std::int64_t enabled = 1;
        if (perEntry && (!camera.setFromString("ChunkSelector", entry, why) || !camera.integer("ChunkEnable", enabled)))
            enabled = 0;
        const auto index = static_cast<std::size_t>(port);
        if (enabled != 0 && std::find(chosen.ports.begin(), chosen.ports.end(), index) == chosen.ports.end())
            chosen.ports.push_back(index);
    }
    // A chunk goes whole: every value it holds is filled in.
    for (const auto& [entry, port] : entryPorts)
        if (port >= 0 &&
            std::find(chosen.ports.begin(), chosen.ports.end(), static_cast<std::size_t>(port)) != chosen.ports.end())
            chosen.entries.push_back(entry);
    if (restore) {
        std::string why;
        camera.setFromString("ChunkSelector", selected, why);
    }
    if (chosen.ports.empty()) return chosen;
    chosen.bytes = 8;  // the image's tag
    for (const std::size_t index : chosen.ports) chosen.bytes += ports[index].bytes + 8;
    return chosen;
}

void ChunkData::append(const ChunkLayout& layout, const Description& camera, const ChunkStamp& stamp,
                       std::vector<std::uint8_t>& data) {
    if (layout.ports.empty()) return;
    for (const std::string& entry : layout.entries) {
        const std::string feature = "Chunk" + entry;
        if (entry == "Timestamp" || isFrameIdChunk(entry)) {
            const std::uint64_t value = entry == "Timestamp" ? stamp.timestampTicks : stamp.frameId;
            setValue(feature, static_cast<std::int64_t>(value));
            continue;
        }
        const std::string source = featureOf(camera, entry);
        if (std::int64_t integer = 0; !camera.isFloat(source) && camera.integer(source, integer)) {
            setValue(feature, integer);
        } else if (double value = 0; camera.number(source, value)) {
            setNumber(feature, value);
        }
    }
    const std::size_t imageBytes = data.size();
    data.resize(imageBytes + layout.bytes);
    std::uint8_t* at = data.data() + imageBytes;
    putTag(at, kImageChunkId, static_cast<std::uint32_t>(imageBytes), stamp.bigEndianTags);
    at += 8;
    for (const std::size_t index : layout.ports) {
        const Port& port = ports[index];
        recorder.target->readPort(port.base, at, port.bytes);
        putTag(at + port.bytes, port.chunk.id, static_cast<std::uint32_t>(port.bytes), stamp.bigEndianTags);
        at += port.bytes + 8;
    }
}

}  // namespace camsim
