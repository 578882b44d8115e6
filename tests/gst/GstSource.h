#pragma once

// Source: a GstHarness around one tevracamsrc, for the in-process tests.

#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tevratest {

// A harness around a tevracamsrc, on the system clock (running times are
// the clock's).
class Source {
public:
    // `properties` as gst-launch writes them: "serial=S1 trigger=software".
    explicit Source(const std::string& properties = "") {
        harness = gst_harness_new("tevracamsrc");
        gst_harness_use_systemclock(harness);
        gchar** pairs = g_strsplit(properties.c_str(), " ", -1);
        for (gchar** pair = pairs; *pair != nullptr; ++pair) {
            gchar** parts = g_strsplit(*pair, "=", 2);
            if (parts[0] != nullptr && parts[1] != nullptr) {
                gst_util_set_object_arg(G_OBJECT(harness->element), parts[0], parts[1]);
            }
            g_strfreev(parts);
        }
        g_strfreev(pairs);
    }
    ~Source() { gst_harness_teardown(harness); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    GstElement* element() const { return harness->element; }
    void play() { gst_harness_play(harness); }
    GstBuffer* pull() { return gst_harness_pull(harness); }
    GstVideoInfo info() const {
        GstVideoInfo videoInfo;
        GstCaps* caps = gst_pad_get_current_caps(harness->sinkpad);
        EXPECT_NE(caps, nullptr);
        if (caps == nullptr || !gst_video_info_from_caps(&videoInfo, caps)) gst_video_info_init(&videoInfo);
        if (caps != nullptr) gst_caps_unref(caps);
        return videoInfo;
    }
    std::uint64_t counter(const char* name) const {
        guint64 value = 0;
        g_object_get(harness->element, name, &value, nullptr);
        return value;
    }

    GstHarness* harness;
};

}  // namespace tevratest
