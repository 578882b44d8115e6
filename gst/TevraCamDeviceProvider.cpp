#include "TevraCamDeviceProvider.h"

#include <string>
#include <vector>

#include "TevraCamSrc.h"
#include "TevraCamera.h"

struct _GstTevraCamDeviceProvider {
    GstDeviceProvider parent;
};

struct _GstTevraCamDevice {
    GstDevice parent;
    gchar* serial;
};

G_DEFINE_TYPE(GstTevraCamDeviceProvider, gst_tevra_cam_device_provider, GST_TYPE_DEVICE_PROVIDER)
G_DEFINE_TYPE(GstTevraCamDevice, gst_tevra_cam_device, GST_TYPE_DEVICE)

namespace {

GstDevice* deviceFor(const std::string& serial) {
    GstCaps* caps = tevragst::sourceTemplateCaps();
    GstStructure* properties = gst_structure_new("tevracamera-properties", "serial", G_TYPE_STRING, serial.c_str(),
                                                 "device.api", G_TYPE_STRING, "tevracamera", nullptr);
    const std::string name = "TevraCamera " + serial;
    auto* device =
        GST_TEVRA_CAM_DEVICE(g_object_new(GST_TYPE_TEVRA_CAM_DEVICE, "display-name", name.c_str(), "caps", caps,
                                          "device-class", "Video/Source", "properties", properties, nullptr));
    device->serial = g_strdup(serial.c_str());
    gst_caps_unref(caps);
    gst_structure_free(properties);
    return GST_DEVICE(device);
}

GList* probe(GstDeviceProvider*) {
    auto camera = TevraCamera::createInstance(HaiKang);
    std::vector<std::string> serials;
    if (!camera || camera->enumerateDevices(serials) != TevraCamera::OK) return nullptr;
    GList* devices = nullptr;
    for (const auto& serial : serials) devices = g_list_append(devices, gst_object_ref_sink(deviceFor(serial)));
    return devices;
}

GstElement* createElement(GstDevice* device, const gchar* name) {
    GstElement* element = gst_element_factory_make("tevracamsrc", name);
    if (element != nullptr) g_object_set(element, "serial", GST_TEVRA_CAM_DEVICE(device)->serial, nullptr);
    return element;
}

// A tevracamsrc made elsewhere can take this device when it names its serial.
gboolean reconfigureElement(GstDevice* device, GstElement* element) {
    if (!GST_IS_TEVRA_CAM_SRC(element)) return FALSE;
    g_object_set(element, "serial", GST_TEVRA_CAM_DEVICE(device)->serial, nullptr);
    return TRUE;
}

void finalizeDevice(GObject* object) {
    g_free(GST_TEVRA_CAM_DEVICE(object)->serial);
    G_OBJECT_CLASS(gst_tevra_cam_device_parent_class)->finalize(object);
}

}  // namespace

static void gst_tevra_cam_device_provider_init(GstTevraCamDeviceProvider*) {}

static void gst_tevra_cam_device_provider_class_init(GstTevraCamDeviceProviderClass* klass) {
    auto* providerClass = GST_DEVICE_PROVIDER_CLASS(klass);
    providerClass->probe = probe;
    gst_device_provider_class_set_static_metadata(providerClass, "TevraCamera device provider", "Source/Video",
                                                  "Lists the GigE Vision and USB3 Vision cameras TevraCamera finds",
                                                  "TevraCamera developers");
}

static void gst_tevra_cam_device_init(GstTevraCamDevice* device) { device->serial = nullptr; }

static void gst_tevra_cam_device_class_init(GstTevraCamDeviceClass* klass) {
    auto* deviceClass = GST_DEVICE_CLASS(klass);
    deviceClass->create_element = createElement;
    deviceClass->reconfigure_element = reconfigureElement;
    G_OBJECT_CLASS(klass)->finalize = finalizeDevice;
}
