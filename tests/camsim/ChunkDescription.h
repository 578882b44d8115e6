#pragma once

// The simulator's own description (tests/aravis/data/tevra-gige-sim.xml)
// with chunk data added, for the tests of tevra-camsim's chunks.

#include <cstdint>
#include <fstream>
#include <string>

#include "BrokenDescriptions.h"
#include "CamsimGigEFixture.h"

namespace tevratest {

// Where the nodes below hold chunk mode and each ChunkSelector entry's
// ChunkEnable (entry n at kChunkEnableRegister + 4 n), and the chunks' ids.
constexpr std::uint32_t kChunkModeRegister = 0x2040;
constexpr std::uint32_t kChunkEnableRegister = 0x2050;
constexpr std::uint32_t kFrameChunkId = 0xA01;
constexpr std::uint32_t kExposureChunkId = 0xA02;
constexpr std::uint32_t kLineChunkId = 0xA03;

// Three chunks: the frame's (timestamp and frame id), the exposure's
// (exposure time as a double, gain in hundredths of a dB behind a
// converter) and the lines' (LineStatusAll).
inline const char* const kChunkNodes = R"(
  <Boolean Name="ChunkModeActive" NameSpace="Standard">
    <pValue>ChunkModeActiveRegister</pValue>
  </Boolean>
  <IntReg Name="ChunkModeActiveRegister">
    <Address>0x2040</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>
  <Enumeration Name="ChunkSelector" NameSpace="Standard">
    <EnumEntry Name="Timestamp" NameSpace="Standard"><Value>0</Value></EnumEntry>
    <EnumEntry Name="FrameID" NameSpace="Standard"><Value>1</Value></EnumEntry>
    <EnumEntry Name="ExposureTime" NameSpace="Standard"><Value>2</Value></EnumEntry>
    <EnumEntry Name="Gain" NameSpace="Standard"><Value>3</Value></EnumEntry>
    <EnumEntry Name="LineStatusAll" NameSpace="Standard"><Value>4</Value></EnumEntry>
    <pValue>ChunkSelectorRegister</pValue>
    <pSelected>ChunkEnable</pSelected>
  </Enumeration>
  <IntReg Name="ChunkSelectorRegister">
    <Address>0x2044</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>
  <Boolean Name="ChunkEnable" NameSpace="Standard">
    <pValue>ChunkEnableRegister</pValue>
  </Boolean>
  <IntReg Name="ChunkEnableRegister">
    <Address>0x2050</Address><pIndex Offset="4">ChunkSelectorRegister</pIndex>
    <Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>

  <Port Name="FrameChunk"><ChunkID>A01</ChunkID></Port>
  <IntReg Name="ChunkTimestamp" NameSpace="Standard">
    <Address>0</Address><Length>8</Length><AccessMode>RO</AccessMode><pPort>FrameChunk</pPort>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>
  <IntReg Name="ChunkFrameID" NameSpace="Standard">
    <Address>8</Address><Length>8</Length><AccessMode>RO</AccessMode><pPort>FrameChunk</pPort>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>

  <Port Name="ExposureChunk"><ChunkID>A02</ChunkID></Port>
  <FloatReg Name="ChunkExposureTime" NameSpace="Standard">
    <Address>0</Address><Length>8</Length><AccessMode>RO</AccessMode><pPort>ExposureChunk</pPort>
    <Endianess>BigEndian</Endianess>
  </FloatReg>
  <Converter Name="ChunkGain" NameSpace="Standard">
    <FormulaTo>FROM * 100</FormulaTo>
    <FormulaFrom>TO / 100</FormulaFrom>
    <pValue>ChunkGainRaw</pValue>
    <Slope>Increasing</Slope>
  </Converter>
  <IntReg Name="ChunkGainRaw">
    <Address>8</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>ExposureChunk</pPort>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>

  <Port Name="LineChunk"><ChunkID>A03</ChunkID></Port>
  <IntReg Name="ChunkLineStatusAll" NameSpace="Standard">
    <Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>LineChunk</pPort>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>
)";

inline const char* const kPayloadSizeRegister = R"(
  <IntReg Name="PayloadSize" NameSpace="Standard">
    <Address>0x2070</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>
)";

// The simulator's own description with the chunk features, and PayloadSize a
// register the camera keeps; with `formulaPayload`, PayloadSize stays the
// description's formula, which knows no chunks.
inline std::string chunkDescription(bool formulaPayload = false) {
    const std::string sound = readTextFile(TEVRA_CAMSIM_SIM_XML);
    const std::string renamed =
        replacedOnce(sound, "<IntSwissKnife Name=\"PayloadSize\"", "<IntSwissKnife Name=\"ImagePayloadSize\"");
    if (renamed.empty()) return {};
    const std::string path = seedFile("") + ".xml";
    std::ofstream(path) << (formulaPayload ? withNodes(sound, kChunkNodes)
                                           : withNodes(renamed, std::string(kChunkNodes) + kPayloadSizeRegister));
    return path;
}
}  // namespace tevratest
