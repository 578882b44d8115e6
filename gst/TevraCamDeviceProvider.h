#pragma once

// The device provider: every camera the TevraCamera interface lists, by
// serial, as a Video/Source device whose element is a tevracamsrc with that
// serial (gst-device-monitor-1.0 Video/Source).

#include <gst/gst.h>

G_BEGIN_DECLS

#define GST_TYPE_TEVRA_CAM_DEVICE_PROVIDER (gst_tevra_cam_device_provider_get_type())
G_DECLARE_FINAL_TYPE(GstTevraCamDeviceProvider, gst_tevra_cam_device_provider, GST, TEVRA_CAM_DEVICE_PROVIDER,
                     GstDeviceProvider)

#define GST_TYPE_TEVRA_CAM_DEVICE (gst_tevra_cam_device_get_type())
G_DECLARE_FINAL_TYPE(GstTevraCamDevice, gst_tevra_cam_device, GST, TEVRA_CAM_DEVICE, GstDevice)

G_END_DECLS
