// Status text: the three forms hosts show a status in, from one table of
// cases, so that the forms cannot drift apart.
#include <gtest/gtest.h>

#include <tevrahost/StatusText.h>

namespace {

struct StatusCase {
    Status status;
    const char* text;         // statusText: tevracam's messages
    const char* description;  // statusDescription: the Python module's exceptions
    const char* brief;        // statusBrief: the GStreamer element's messages
};

// A camera-library code TevraCamera.h does not name, with hex letters in it.
constexpr Status kUnnamedLibraryCode = -2147483622LL;  // 0x8000001A

const StatusCase kCases[] = {
    {TevraCamera::OK, "OK (0)", "OK (0)", "OK"},
    {TevraCamera::NOT_FOUND, "NOT_FOUND (-1)", "NOT_FOUND (-1)", "NOT_FOUND"},
    {TevraCamera::NO_DEVICE, "NO_DEVICE (-97999)", "NO_DEVICE (-97999)", "NO_DEVICE"},
    {TevraCamera::NO_HANDLE, "0x80000000 (NO_HANDLE, -2147483648)",
     "camera library code 0x80000000 (NO_HANDLE, -2147483648)", "NO_HANDLE"},
    {TevraCamera::TIMEOUT, "0x80000012 (TIMEOUT, -2147483630)", "camera library code 0x80000012 (TIMEOUT, -2147483630)",
     "TIMEOUT"},
    {TevraCamera::DEVICE_LOST, "0x80000014 (DEVICE_LOST, -2147483628)",
     "camera library code 0x80000014 (DEVICE_LOST, -2147483628)", "DEVICE_LOST"},
    {kUnnamedLibraryCode, "0x8000001A (-2147483622)", "camera library code 0x8000001A (-2147483622)",
     "camera library error 0x8000001a"},
    {12345, "unknown status (12345)", "unknown status (12345)", "unknown status"},
};

TEST(StatusText, EachStatusInEachForm) {
    for (const StatusCase& c : kCases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(tevra::statusText(c.status), c.text);
        EXPECT_EQ(tevra::statusDescription(c.status), c.description);
        EXPECT_EQ(tevra::statusBrief(c.status), c.brief);
    }
}

TEST(StatusText, TheLongestCodeFitsUntruncated) {
    // The most negative library code: ten decimal digits and a sign.
    const std::string text = tevra::statusText(TevraCamera::NO_HANDLE + 1);
    EXPECT_EQ(text, "0x80000001 (-2147483647)");
}

}  // namespace
