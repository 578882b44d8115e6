// Datagrams that arrive at the GVCP probe while it waits for the answer to a
// register read: any bytes, any length, answers to other commands and late
// answers to earlier requests among them. Each goes through the probe's
// reader until one is the answer, as the probe's wait does.
//
// Promises checked: nothing is read beyond a datagram (each is a buffer of
// its exact size), and the reader takes a datagram as the answer exactly when
// the GigE Vision read-register acknowledge says so: a value only from a
// successful acknowledge of this request with the four bytes of data, a
// refusal only with a status other than success; value and refusal are left
// alone otherwise.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "aravis/GvcpProbe.h"

using camsdk::aravis::ProbeAnswer;
using fuzzsupport::require;

namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

std::uint16_t big16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// The answer the acknowledge's layout gives: status (2 bytes), acknowledge
// 0x0081, length, request id, then the register's 4 bytes.
ProbeAnswer expectedAnswer(const std::vector<std::uint8_t>& datagram, std::uint16_t requestId) {
    if (datagram.size() < 8 || big16(datagram, 2) != 0x0081 || big16(datagram, 6) != requestId) {
        return ProbeAnswer::Silent;
    }
    if (big16(datagram, 0) != 0) return ProbeAnswer::Refused;
    return datagram.size() >= 12 ? ProbeAnswer::Value : ProbeAnswer::Silent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startInput();
    FuzzedDataProvider in(data, size);
    const auto requestId = in.ConsumeIntegral<std::uint16_t>();
    while (in.remaining_bytes() > 0) {
        std::vector<std::uint8_t> datagram;
        if (in.ConsumeBool()) {
            // Mostly well formed: an acknowledge of this request or a near one.
            const auto status = in.ConsumeBool() ? std::uint16_t{0} : in.ConsumeIntegral<std::uint16_t>();
            const auto id = static_cast<std::uint16_t>(requestId + in.ConsumeIntegralInRange<int>(-1, 1));
            datagram = {
                static_cast<std::uint8_t>(status >> 8), static_cast<std::uint8_t>(status), 0x00, 0x81, 0x00, 0x04,
                static_cast<std::uint8_t>(id >> 8),     static_cast<std::uint8_t>(id)};
            auto rest = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 8));
            datagram.insert(datagram.end(), rest.begin(), rest.end());
            datagram.resize(in.ConsumeIntegralInRange<std::size_t>(0, datagram.size()));
        } else {
            datagram = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 64));
        }
        std::uint32_t value = kUntouched;
        std::uint16_t refusal = 0xBEEF;
        const ProbeAnswer read = camsdk::aravis::readAnswer(datagram.empty() ? nullptr : datagram.data(),
                                                            datagram.size(), requestId, value, refusal);
        const ProbeAnswer expected = expectedAnswer(datagram, requestId);
        require(read == expected, "the datagram read as the acknowledge's layout says");
        if (read == ProbeAnswer::Value) {
            const std::uint32_t held = (std::uint32_t{big16(datagram, 8)} << 16) | big16(datagram, 10);
            require(value == held && refusal == 0xBEEF, "the value is the register's four bytes");
        } else if (read == ProbeAnswer::Refused) {
            require(refusal == big16(datagram, 0) && value == kUntouched, "the refusal is the camera's status");
        } else {
            require(value == kUntouched && refusal == 0xBEEF, "no answer sets nothing");
        }
        if (read != ProbeAnswer::Silent) break;  // the probe stops waiting at its answer
    }
    return 0;
}
