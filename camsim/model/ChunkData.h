#pragma once

// The chunk data a camera appends to a frame when the host turned it on
// (ChunkModeActive, and ChunkEnable for each ChunkSelector entry), laid out
// as GigE Vision and USB3 Vision carry it: the image, then each chunk's bytes
// followed by its tag (chunk id, then length, 32 bits each), so that a reader
// walks back from the end of the payload. The image is tagged as chunk 1.
//
// What goes into a chunk is learnt from the camera's own description: the
// registers of each port with a ChunkID are read and written through a
// second copy of the description whose chunk ports are ordinary ones, their
// registers moved far above every device register (kChunkBase), so that
// setting ChunkExposureTime there writes the bytes a host's chunk parser
// reads back as the exposure time, converters and all.
//
// Values: Timestamp is the frame's timestamp in the transport's ticks,
// FrameID (FrameCounter, Framecounter) the frame's id, and any other chunk
// the value of the camera feature of the same name without "Chunk"
// (ChunkExposureTime: ExposureTime, else ExposureTimeAbs or ExposureTimeRaw;
// ChunkGainAll: Gain or GainRaw). Chunks without such a feature are sent
// with zeros. A chunk value that the description computes with a linear
// formula of one raw register is solved for that register; other formulas
// (a 64-bit value of two registers, a logarithm) stay zeros. Not thread-safe: the camera model guards
// it.

#include "CameraModel.h"
#include "Description.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace camsim {

constexpr std::uint32_t kImageChunkId = 1;

// The chunks that the host's settings turn on.
struct ChunkLayout {
    std::vector<std::string> entries;  // ChunkSelector entries whose values the chunks below hold
    std::vector<std::size_t> ports;    // the chunk ports enabled entries lie in, each once, as indices
    std::size_t bytes = 0;             // what they add to a frame, tags included; 0: none
};

class ChunkData {
public:
    // Null (and `error` empty) when the description has no chunk port; null
    // with the reason in `error` when its chunk registers cannot be read.
    // `port` is the camera's register memory, shared with `camera`.
    static std::unique_ptr<ChunkData> create(const std::string& xml, Description& camera, RegisterPort* port,
                                             std::string& error);

    // The chunks enabled under the camera's current settings; the host's
    // ChunkSelector choice is put back after.
    ChunkLayout layout(Description& camera) const;

    // Writes each enabled chunk's value and appends the chunks to `data`.
    void append(const ChunkLayout& layout, const Description& camera, const ChunkStamp& stamp,
                std::vector<std::uint8_t>& data);

private:
    struct Port {
        ChunkPort chunk;
        std::uint64_t base = 0;  // where its registers lie in the copy
        std::size_t bytes = 0;   // its data, a multiple of 4
    };
    // Records the chunk registers that the copy touches.
    class Recorder final : public RegisterPort {
    public:
        explicit Recorder(RegisterPort* memory) : target(memory) {}
        void readPort(std::uint64_t address, void* out, std::size_t length) override;
        void writePort(std::uint64_t address, const void* data, std::size_t length) override;
        RegisterPort* target;
        bool recording = false;
        std::vector<std::uint64_t> touched;
    };

    explicit ChunkData(RegisterPort* memory) : recorder(memory) {}
    // The port that chunk feature `feature` reads, as an index; -1 when none.
    int portOf(const std::string& feature);
    void setValue(const std::string& feature, std::int64_t value);
    void setNumber(const std::string& feature, double value);

    Recorder recorder;
    std::unique_ptr<Description> copy;
    std::vector<Port> ports;
    std::vector<std::pair<std::string, int>> entryPorts;  // ChunkSelector entry, its port (-1: none)
    // A chunk value computed from one raw register: value = atZero + slope x raw.
    struct Formula {
        std::string variable;
        double atZero = 0;
        double slope = 0;  // 0: not solvable
    };
    std::map<std::string, Formula> formulas;
    Formula solveFormula(const std::string& feature);
};

}  // namespace camsim
