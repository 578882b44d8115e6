#pragma once

// The fixture of the simulated-camera tests: a fresh library with two small
// cameras that deliver a frame whenever asked, and handles that are destroyed
// after each test.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ListedRecords.h"
#include "TestNetwork.h"
#include "tevracamsdk/CameraLibrary.h"
#include "tevracamsdk/TestControl.h"

namespace tevratest {

using tevratest::kAllTransports;
using tevratest::listed;
using tevratest::serialOf;

inline std::vector<std::string> listedSerials(unsigned mask = kAllTransports) {
    std::vector<std::string> serials;
    for (const auto& record : listed(mask)) serials.push_back(serialOf(record));
    return serials;
}

inline long long msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

class SimTest : public ::testing::Test {
protected:
    // Mono8 by default; 0 fps: a frame at every fetch.
    static constexpr const char* kCameras = "gige:G1:64x48:0,usb3:U1:32x16:0";

    void SetUp() override {
        tevratest::chooseProvider(tevratest::Provider::Sim);  // never GigE discovery, also when run by hand
        camtest::reset();
        ASSERT_EQ(camtest::setSimCameras(kCameras), 2);
    }

    void TearDown() override {
        for (void* handle : handles) MV_CC_DestroyHandle(handle);
        handles.clear();
        camtest::reset();
    }

    // A handle for the listed camera with this serial; null (and a failure) if none.
    void* create(const std::string& serial) {
        for (const auto& record : listed()) {
            if (serialOf(record) != serial) continue;
            void* handle = nullptr;
            EXPECT_EQ(MV_CC_CreateHandle(&handle, &record), CAM_OK);
            if (handle != nullptr) handles.push_back(handle);
            return handle;
        }
        ADD_FAILURE() << "no camera " << serial;
        return nullptr;
    }

    void* open(const std::string& serial) {
        void* handle = create(serial);
        EXPECT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
        return handle;
    }

    void* grab(const std::string& serial) {
        void* handle = open(serial);
        EXPECT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
        return handle;
    }

    void destroy(void* handle) {
        EXPECT_EQ(MV_CC_DestroyHandle(handle), CAM_OK);
        handles.erase(std::remove(handles.begin(), handles.end(), handle), handles.end());
    }

    std::vector<void*> handles;
};

}  // namespace tevratest
