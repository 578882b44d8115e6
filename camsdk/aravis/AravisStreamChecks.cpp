// The checks of a complete Aravis buffer against what the stream expects
// (FrameCheck.h): the camera's settings at start and the block id window.
// A buffer that fails is not lent; it is counted and its kind logged once.

#include <cinttypes>

#include "AravisStream.h"
#include "Log.h"

namespace camsdk::aravis {

int AravisStream::checkAgainstStart(ArvBuffer* buffer) {
    const auto width = static_cast<std::uint32_t>(arv_buffer_get_image_width(buffer));
    const auto height = static_cast<std::uint32_t>(arv_buffer_get_image_height(buffer));
    const auto format = static_cast<std::uint32_t>(arv_buffer_get_image_pixel_format(buffer));
    if (const char* why = frameMismatch(expected, width, height, format)) {
        logDebug("aravis: frame %ux%u format 0x%08x, the camera is set to %ux%u format 0x%08x", width, height, format,
                 expected.width, expected.height, expected.pixelFormat);
        reportDiscard(buffer, CAM_E_FRAME_WRONG_SIZE, why);
        return CAM_E_FRAME_WRONG_SIZE;
    }
    switch (blocks.check(arv_buffer_get_frame_id(buffer))) {
        case BlockWindow::Verdict::Accepted: return CAM_OK;
        case BlockWindow::Verdict::IdZero:
            reportDiscard(buffer, CAM_E_FRAME_FOREIGN, "block id 0 is never sent by a camera");
            return CAM_E_FRAME_FOREIGN;
        case BlockWindow::Verdict::OutsideWindow:
            reportDiscard(buffer, CAM_E_FRAME_FOREIGN, "its block id does not follow the stream's");
            return CAM_E_FRAME_FOREIGN;
    }
    return CAM_OK;
}

}  // namespace camsdk::aravis
