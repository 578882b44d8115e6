// The one table that turns Aravis's outcomes into the camera library's codes,
// tested on its own: every buffer state, and the GErrors of each domain.

#include <gtest/gtest.h>

#include <arv.h>

#include "AravisStatus.h"
#include "tevracamsdk/CameraLibrary.h"

namespace {

using camsdk::aravis::statusFromBuffer;
using camsdk::aravis::statusFromError;

TEST(AravisStatus, OnlyACompleteBufferIsSuccess) {
    struct Case {
        ArvBufferStatus state;
        int expected;
    };
    const Case cases[] = {
        {ARV_BUFFER_STATUS_SUCCESS, CAM_OK},
        {ARV_BUFFER_STATUS_MISSING_PACKETS, CAM_E_FRAME_MISSING_PACKETS},
        {ARV_BUFFER_STATUS_WRONG_PACKET_ID, CAM_E_FRAME_MISSING_PACKETS},
        {ARV_BUFFER_STATUS_SIZE_MISMATCH, CAM_E_FRAME_WRONG_SIZE},
        {ARV_BUFFER_STATUS_TIMEOUT, CAM_E_FRAME_INCOMPLETE},
        {ARV_BUFFER_STATUS_ABORTED, CAM_E_FRAME_INCOMPLETE},
        {ARV_BUFFER_STATUS_FILLING, CAM_E_FRAME_INCOMPLETE},
        {ARV_BUFFER_STATUS_CLEARED, CAM_E_FRAME_INCOMPLETE},
        {ARV_BUFFER_STATUS_UNKNOWN, CAM_E_FRAME_INCOMPLETE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusFromBuffer(c.state), c.expected) << "state " << c.state;
        EXPECT_NE(camsdk::aravis::bufferStatusName(c.state), nullptr);
    }
}

TEST(AravisStatus, ErrorsMapByDomainAndCode) {
    struct Case {
        GQuark domain;
        int code;
        int expected;
    };
    const Case cases[] = {
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_FEATURE_NOT_FOUND, CAM_E_UNKNOWN_FEATURE},
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_WRONG_FEATURE, CAM_E_FEATURE_TYPE},
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_NOT_FOUND, CAM_E_NO_DEVICE},
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_NOT_CONNECTED, CAM_E_DEVICE_LOST},
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_TIMEOUT, CAM_E_DEVICE_LOST},
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_NOT_CONTROLLER, CAM_E_ACCESS_DENIED},
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR_ACCESS_DENIED, CAM_E_ACCESS_DENIED},
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR_WRITE_PROTECT, CAM_E_NOT_WRITABLE},
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR_BUSY, CAM_E_TRANSPORT},
        {ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_TRANSFER_ERROR, CAM_E_TRANSPORT},
        {ARV_DEVICE_ERROR, 9999, CAM_E_UNKNOWN},
        {ARV_GC_ERROR, ARV_GC_ERROR_OUT_OF_RANGE, CAM_E_VALUE_NOT_ALLOWED},
        {ARV_GC_ERROR, ARV_GC_ERROR_ENUM_ENTRY_NOT_FOUND, CAM_E_VALUE_NOT_ALLOWED},
        {ARV_GC_ERROR, ARV_GC_ERROR_READ_ONLY, CAM_E_NOT_WRITABLE},
        {ARV_GC_ERROR, ARV_GC_ERROR_NODE_NOT_FOUND, CAM_E_UNKNOWN_FEATURE},
        {ARV_GC_ERROR, ARV_GC_ERROR_INVALID_SYNTAX, CAM_E_UNKNOWN},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, CAM_E_TRANSPORT},
    };
    for (const auto& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, "test");
        EXPECT_EQ(statusFromError(error), c.expected) << g_quark_to_string(c.domain) << " " << c.code;
        g_error_free(error);
    }
    EXPECT_EQ(statusFromError(nullptr), CAM_E_UNKNOWN);
}

}  // namespace
