// The description size a GigE Vision camera's URL announces
// (camsdk/aravis/DescriptionUrl.h), read before Aravis allocates for it.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "DescriptionUrl.h"

namespace {

TEST(DescriptionUrl, LocalUrlsGiveTheirLength) {
    struct Case {
        const char* url;
        std::optional<std::uint64_t> size;
    };
    const Case cases[] = {
        {"Local:camera.xml;10000;3a98", 0x3a98},
        {"local:camera.zip;0x10000;1f00", 0x1f00},
        {"LOCAL:dir/camera.xml;10000;3A98?SchemaVersion=1.1.0", 0x3a98},
        {"Local:camera.xml;10000;10000000000", 0x10000000000ull},
        {"Local:camera.xml;10000;FFFFFFFFFFFFFFFFFFFF", UINT64_MAX},  // beyond 64 bits: too big, not small
        {"Local:camera.xml;10000;", std::nullopt},
        {"Local:camera.xml;10000;12zz", std::nullopt},
        {"Local:camera.xml", std::nullopt},
        {"File:/tmp/camera.xml", std::nullopt},
        {"http://192.0.2.1/camera.xml", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(camsdk::aravis::localDescriptionSize(c.url), c.size) << c.url;
}

}  // namespace
