#include "PortDevice.h"

namespace {

struct CamsimPortDevice {
    ArvDevice parent;
    camsim::RegisterPort* port;
};

struct CamsimPortDeviceClass {
    ArvDeviceClass parentClass;
};

GType camsimPortDeviceType();

CamsimPortDevice* asPortDevice(ArvDevice* device) {
    return G_TYPE_CHECK_INSTANCE_CAST(device, camsimPortDeviceType(), CamsimPortDevice);
}

gboolean readMemory(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError**) {
    asPortDevice(device)->port->readPort(address, buffer, size);
    return TRUE;
}

gboolean writeMemory(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError**) {
    asPortDevice(device)->port->writePort(address, buffer, size);
    return TRUE;
}

// Registers are 32-bit big-endian words, as on GigE Vision.
gboolean readRegister(ArvDevice* device, guint64 address, guint32* value, GError**) {
    guint8 bytes[4] = {};
    asPortDevice(device)->port->readPort(address, bytes, sizeof bytes);
    *value = (guint32{bytes[0]} << 24) | (guint32{bytes[1]} << 16) | (guint32{bytes[2]} << 8) | bytes[3];
    return TRUE;
}

gboolean writeRegister(ArvDevice* device, guint64 address, guint32 value, GError**) {
    const guint8 bytes[4] = {static_cast<guint8>(value >> 24), static_cast<guint8>(value >> 16),
                             static_cast<guint8>(value >> 8), static_cast<guint8>(value)};
    asPortDevice(device)->port->writePort(address, bytes, sizeof bytes);
    return TRUE;
}

void classInit(gpointer klass, gpointer) {
    auto* deviceClass = reinterpret_cast<ArvDeviceClass*>(klass);
    deviceClass->read_memory = readMemory;
    deviceClass->write_memory = writeMemory;
    deviceClass->read_register = readRegister;
    deviceClass->write_register = writeRegister;
}

void instanceInit(GTypeInstance* instance, gpointer) { reinterpret_cast<CamsimPortDevice*>(instance)->port = nullptr; }

GType camsimPortDeviceType() {
    static const GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(CamsimPortDeviceClass);
        info.class_init = classInit;
        info.instance_size = sizeof(CamsimPortDevice);
        info.instance_init = instanceInit;
        return g_type_register_static(ARV_TYPE_DEVICE, "CamsimPortDevice", &info, GTypeFlags{});
    }();
    return type;
}

}  // namespace

namespace camsim {

ArvDevice* newPortDevice(RegisterPort* port) {
    auto* device = static_cast<ArvDevice*>(g_object_new(camsimPortDeviceType(), nullptr));
    asPortDevice(device)->port = port;
    return device;
}

void setPortDeviceTarget(ArvDevice* device, RegisterPort* port) { asPortDevice(device)->port = port; }

}  // namespace camsim
