#pragma once

// One frame as one image file: the encoding chosen by the user, the extension
// that goes with it, and a write that never leaves a partial file under the
// final name.

#include <filesystem>
#include <string>

#include <opencv2/core/mat.hpp>

namespace tevracam {

// png: lossless, compressed at `pngLevel`; tiff: lossless (LZW); pnm: raw
// PGM (one channel) or PPM (three), the quickest to write. All three keep
// 16-bit frames as 16-bit files.
enum class FileFormat { Png, Tiff, Pnm };

struct FileEncoding {
    FileFormat format = FileFormat::Png;
    int pngLevel = 1;  // zlib level 0 (none) to 9 (smallest, slowest)
};

// ".png", ".tiff", or ".pgm" / ".ppm" by the image's channel count.
std::string fileExtension(FileFormat format, int channels);

// Encodes `image` (8- or 16-bit, one or three channels in blue-green-red
// order) and writes it to `file`. The bytes go to a hidden temporary file in
// the same directory, which is renamed to `file` once complete, so `file`
// either does not exist or holds a whole image, whatever happens to the
// process. false with the reason in `why`; no temporary file is left then.
bool writeFrameFile(const std::filesystem::path& file, const cv::Mat& image, const FileEncoding& encoding,
                    std::string& why);

}  // namespace tevracam
