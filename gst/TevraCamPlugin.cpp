// The tevracamera plugin: the tevracamsrc element and its device provider.

#include <gst/gst.h>

#include "TevraCamDeviceProvider.h"
#include "TevraCamSrc.h"

namespace {

gboolean pluginInit(GstPlugin* plugin) {
    return gst_element_register(plugin, "tevracamsrc", GST_RANK_NONE, GST_TYPE_TEVRA_CAM_SRC) &&
           gst_device_provider_register(plugin, "tevracamdeviceprovider", GST_RANK_PRIMARY,
                                        GST_TYPE_TEVRA_CAM_DEVICE_PROVIDER);
}

}  // namespace

#define PACKAGE "tevracamera"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tevracamera,
                  "GigE Vision and USB3 Vision cameras through TevraCamera", pluginInit, TEVRA_VERSION, "LGPL",
                  "TevraCamera", "https://github.com/tevracamera")
