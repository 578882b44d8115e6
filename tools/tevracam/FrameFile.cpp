#include "FrameFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Imaging.h"
#include "PartialFiles.h"

namespace tevracam {
namespace {

bool encode(const cv::Mat& image, const FileEncoding& encoding, std::vector<std::uint8_t>& bytes, std::string& why) {
    if (image.empty()) {
        why = "the frame is empty";
        return false;
    }
    if (image.depth() != CV_8U && image.depth() != CV_16U) {
        why = "frames of " + std::to_string(image.elemSize1() * 8) + "-bit type " + std::to_string(image.type()) +
              " cannot be written as image files";
        return false;
    }
    if (image.channels() != 1 && image.channels() != 3) {
        why = "frames with " + std::to_string(image.channels()) + " channels cannot be written as image files";
        return false;
    }
    const ImagingFunctions* functions = imaging(why);
    if (functions == nullptr) return false;
    const int pngLevel = encoding.format == FileFormat::Png ? encoding.pngLevel : -1;
    return functions->encode(fileExtension(encoding.format, image.channels()), image, pngLevel, bytes, why);
}

// umask can only be read by setting it, which is not safe while other
// threads create files: read once, before main.
mode_t readUmask() {
    const mode_t current = ::umask(0);
    ::umask(current);
    return current;
}

const mode_t kUmaskAtStart = readUmask();

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

std::string fileExtension(FileFormat format, int channels) {
    switch (format) {
        case FileFormat::Png: return ".png";
        case FileFormat::Tiff: return ".tiff";
        case FileFormat::Pnm: return channels == 1 ? ".pgm" : ".ppm";
    }
    return ".png";
}

bool writeFrameFile(const std::filesystem::path& file, const cv::Mat& image, const FileEncoding& encoding,
                    std::string& why) {
    std::vector<std::uint8_t> bytes;
    if (!encode(image, encoding, bytes, why)) return false;

    // A leading dot hides the file from `ls` and from globs such as *.png
    // while it is being written.
    PartialFile partial((file.parent_path() / ("." + file.filename().string() + ".part-XXXXXX")).string());
    const int fd = partial.create();
    if (fd < 0) {
        why = std::string("cannot create a file there: ") + std::strerror(errno);
        return false;
    }
    const bool wrote = writeAll(fd, bytes);
    const int writeError = errno;
    ::fchmod(fd, 0666 & ~kUmaskAtStart);  // mkstemp creates 0600
    const bool closed = ::close(fd) == 0;
    if (!wrote || !closed) {
        why = std::string("writing failed: ") + std::strerror(wrote ? errno : writeError);
        ::unlink(partial.path());
        return false;
    }
    if (::rename(partial.path(), file.c_str()) != 0) {
        why = std::string("renaming the finished file failed: ") + std::strerror(errno);
        ::unlink(partial.path());
        return false;
    }
    return true;
}

}  // namespace tevracam
