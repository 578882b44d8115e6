#include "AravisStatus.h"

#include "Log.h"
#include "tevracamsdk/CameraLibrary.h"

namespace camsdk::aravis {

int statusFromError(const GError* error) {
    if (error == nullptr) return CAM_E_UNKNOWN;
    if (error->domain == ARV_DEVICE_ERROR) {
        switch (static_cast<ArvDeviceError>(error->code)) {
            case ARV_DEVICE_ERROR_FEATURE_NOT_FOUND: return CAM_E_UNKNOWN_FEATURE;
            case ARV_DEVICE_ERROR_WRONG_FEATURE: return CAM_E_FEATURE_TYPE;
            case ARV_DEVICE_ERROR_NOT_FOUND: return CAM_E_NO_DEVICE;
            case ARV_DEVICE_ERROR_NOT_CONNECTED: return CAM_E_DEVICE_LOST;
            case ARV_DEVICE_ERROR_TIMEOUT: return CAM_E_DEVICE_LOST;
            case ARV_DEVICE_ERROR_NOT_CONTROLLER: return CAM_E_ACCESS_DENIED;
            case ARV_DEVICE_ERROR_PROTOCOL_ERROR_ACCESS_DENIED: return CAM_E_ACCESS_DENIED;
            case ARV_DEVICE_ERROR_PROTOCOL_ERROR_WRITE_PROTECT: return CAM_E_NOT_WRITABLE;
            case ARV_DEVICE_ERROR_PROTOCOL_ERROR_NOT_IMPLEMENTED: return CAM_E_NOT_SUPPORTED;
            case ARV_DEVICE_ERROR_INVALID_PARAMETER: return CAM_E_PARAMETER;
            case ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_PARAMETER: return CAM_E_VALUE_NOT_ALLOWED;
            case ARV_DEVICE_ERROR_NO_STREAM_CHANNEL: return CAM_E_NOT_SUPPORTED;
            case ARV_DEVICE_ERROR_PROTOCOL_ERROR:
            case ARV_DEVICE_ERROR_TRANSFER_ERROR:
            case ARV_DEVICE_ERROR_GENICAM_NOT_FOUND:
            case ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_ADDRESS:
            case ARV_DEVICE_ERROR_PROTOCOL_ERROR_BAD_ALIGNMENT:
            case ARV_DEVICE_ERROR_PROTOCOL_ERROR_BUSY: return CAM_E_TRANSPORT;
            case ARV_DEVICE_ERROR_UNKNOWN: return CAM_E_UNKNOWN;
        }
        return CAM_E_UNKNOWN;
    }
    if (error->domain == ARV_GC_ERROR) {
        switch (static_cast<ArvGcError>(error->code)) {
            case ARV_GC_ERROR_OUT_OF_RANGE:
            case ARV_GC_ERROR_ENUM_ENTRY_NOT_FOUND:
            case ARV_GC_ERROR_INVALID_LENGTH: return CAM_E_VALUE_NOT_ALLOWED;
            case ARV_GC_ERROR_READ_ONLY: return CAM_E_NOT_WRITABLE;
            case ARV_GC_ERROR_NODE_NOT_FOUND:
            case ARV_GC_ERROR_PROPERTY_NOT_DEFINED: return CAM_E_UNKNOWN_FEATURE;
            case ARV_GC_ERROR_NO_DEVICE_SET: return CAM_E_DEVICE_LOST;
            // An event's data exists only while an event is delivered.
            case ARV_GC_ERROR_NO_EVENT_IMPLEMENTATION: return CAM_E_NOT_READABLE;
            case ARV_GC_ERROR_SET_FROM_STRING_UNDEFINED:
            case ARV_GC_ERROR_GET_AS_STRING_UNDEFINED: return CAM_E_FEATURE_TYPE;
            case ARV_GC_ERROR_PVALUE_NOT_DEFINED:
            case ARV_GC_ERROR_INVALID_PVALUE:
            case ARV_GC_ERROR_EMPTY_ENUMERATION:
            case ARV_GC_ERROR_INVALID_BIT_RANGE:
            case ARV_GC_ERROR_INVALID_SYNTAX: return CAM_E_UNKNOWN;  // a broken device description
        }
        return CAM_E_UNKNOWN;
    }
    // Chunk data exists only with the frame that carries it.
    if (error->domain == ARV_CHUNK_PARSER_ERROR) return CAM_E_NOT_READABLE;
    return CAM_E_TRANSPORT;  // socket, USB and other I/O errors
}

int statusFromBuffer(ArvBufferStatus status) {
    switch (status) {
        case ARV_BUFFER_STATUS_SUCCESS: return CAM_OK;
        case ARV_BUFFER_STATUS_MISSING_PACKETS:
        case ARV_BUFFER_STATUS_WRONG_PACKET_ID: return CAM_E_FRAME_MISSING_PACKETS;
        case ARV_BUFFER_STATUS_SIZE_MISMATCH: return CAM_E_FRAME_WRONG_SIZE;
        case ARV_BUFFER_STATUS_TIMEOUT:
        case ARV_BUFFER_STATUS_ABORTED:
        case ARV_BUFFER_STATUS_FILLING:
        case ARV_BUFFER_STATUS_CLEARED:
        case ARV_BUFFER_STATUS_UNKNOWN: return CAM_E_FRAME_INCOMPLETE;
    }
    return CAM_E_FRAME_INCOMPLETE;
}

const char* bufferStatusName(ArvBufferStatus status) {
    switch (status) {
        case ARV_BUFFER_STATUS_SUCCESS: return "complete";
        case ARV_BUFFER_STATUS_CLEARED: return "cleared";
        case ARV_BUFFER_STATUS_TIMEOUT: return "timed out before all packets came";
        case ARV_BUFFER_STATUS_MISSING_PACKETS: return "missing packets";
        case ARV_BUFFER_STATUS_WRONG_PACKET_ID: return "wrong packet id";
        case ARV_BUFFER_STATUS_SIZE_MISMATCH: return "larger than the buffer";
        case ARV_BUFFER_STATUS_FILLING: return "still filling";
        case ARV_BUFFER_STATUS_ABORTED: return "aborted";
        case ARV_BUFFER_STATUS_UNKNOWN: return "unknown state";
    }
    return "unknown state";
}

std::string describeError(const GError* error) {
    if (error == nullptr) return "(no error)";
    std::string text = g_quark_to_string(error->domain);
    text += ' ';
    text += std::to_string(error->code);
    text += ": ";
    text += error->message != nullptr ? error->message : "";
    return text;
}

int loggedStatus(const char* what, const GError* error) {
    logWarning("aravis: cannot %s: %s", what, describeError(error).c_str());
    return statusFromError(error);
}

}  // namespace camsdk::aravis
