#include "PayloadSize.h"

#include <arv.h>

namespace camsim::usb3 {
namespace {

// A read-only ArvDevice over the model's memory, only for the GenICam parser.
struct ModelDevice {
    ArvDevice parent;
    const CameraModel* model;
};

struct ModelDeviceClass {
    ArvDeviceClass parent_class;
};

G_DEFINE_TYPE(ModelDevice, model_device, ARV_TYPE_DEVICE)

gboolean modelRead(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError**) {
    reinterpret_cast<ModelDevice*>(device)->model->read(address, buffer, size);
    return TRUE;
}

gboolean modelWrite(ArvDevice*, guint64, guint32, void*, GError** error) {
    g_set_error(error, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR, "read-only");
    return FALSE;
}

gboolean modelReadRegister(ArvDevice* device, guint64 address, guint32* value, GError** error) {
    return modelRead(device, address, sizeof *value, value, error);
}

gboolean modelWriteRegister(ArvDevice*, guint64, guint32, GError** error) {
    g_set_error(error, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR, "read-only");
    return FALSE;
}

void model_device_init(ModelDevice*) {}

void model_device_class_init(ModelDeviceClass* klass) {
    ArvDeviceClass* device = ARV_DEVICE_CLASS(klass);
    device->read_memory = modelRead;
    device->write_memory = modelWrite;
    device->read_register = modelReadRegister;
    device->write_register = modelWriteRegister;
}

}  // namespace

struct PayloadSize::Evaluator {
    ModelDevice* device = nullptr;
    ArvGc* genicam = nullptr;
    ArvGcNode* node = nullptr;

    ~Evaluator() {
        if (genicam != nullptr) g_object_unref(genicam);
        if (device != nullptr) g_object_unref(device);
    }
};

PayloadSize::PayloadSize(const CameraModel& model) : evaluator(std::make_unique<Evaluator>()) {
    const std::vector<std::uint8_t>& file = model.descriptionFile();
    evaluator->device = static_cast<ModelDevice*>(g_object_new(model_device_get_type(), nullptr));
    evaluator->device->model = &model;
    std::vector<char> xml;
    const std::string& name = model.descriptionFileName();
    if (name.size() > 4 &&
        (name.compare(name.size() - 4, 4, ".zip") == 0 || name.compare(name.size() - 4, 4, ".ZIP") == 0)) {
        ArvZip* zip = arv_zip_new(file.data(), file.size());
        const GSList* files = arv_zip_get_file_list(zip);
        if (files != nullptr) {
            std::size_t size = 0;
            void* data = arv_zip_get_file(zip, arv_zip_file_get_name(static_cast<ArvZipFile*>(files->data)), &size);
            if (data != nullptr) xml.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
            g_free(data);
        }
        arv_zip_free(zip);
    } else {
        xml.assign(file.begin(), file.end());
    }
    if (xml.empty()) return;
    evaluator->genicam = arv_gc_new(ARV_DEVICE(evaluator->device), xml.data(), xml.size());
    if (evaluator->genicam != nullptr) evaluator->node = arv_gc_get_node(evaluator->genicam, "PayloadSize");
}

PayloadSize::~PayloadSize() = default;

std::uint64_t PayloadSize::current() {
    std::lock_guard<std::mutex> lock(mutex);
    if (evaluator->node == nullptr || !ARV_IS_GC_INTEGER(evaluator->node)) return 0;
    GError* error = nullptr;
    const gint64 value = arv_gc_integer_get_value(ARV_GC_INTEGER(evaluator->node), &error);
    if (error != nullptr) {
        g_error_free(error);
        return 0;
    }
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

}  // namespace camsim::usb3
