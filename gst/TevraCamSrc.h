#pragma once

// tevracamsrc: a live video source of one camera through the TevraCamera
// interface. The element's state lives in TevraCamSrc.cpp; this header gives
// its type to the plugin and the device provider.

#include <gst/base/gstpushsrc.h>

G_BEGIN_DECLS

#define GST_TYPE_TEVRA_CAM_SRC (gst_tevra_cam_src_get_type())
G_DECLARE_FINAL_TYPE(GstTevraCamSrc, gst_tevra_cam_src, GST, TEVRA_CAM_SRC, GstPushSrc)

G_END_DECLS

namespace tevragst {
// The pad template's caps, shared with the device provider's devices.
GstCaps* sourceTemplateCaps();
}  // namespace tevragst
