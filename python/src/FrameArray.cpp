#include "FrameArray.h"

#include "CameraError.h"

namespace py = pybind11;

namespace tevrapy {
namespace {

// Names the capsules of this module, so that an array's base can be recognised
// as one of them and nothing else.
constexpr const char* kCapsuleName = "tevracamera.FrameBuffer";

void destroyCapsule(PyObject* capsule) {
    delete static_cast<FrameBuffer*>(PyCapsule_GetPointer(capsule, kCapsuleName));
}

}  // namespace

FrameBuffer::~FrameBuffer() {
    // The orphan came from OpenCV's allocator (fastMalloc) inside a Mat whose
    // header has since gone, so it is freed the same way.
    if (orphan != nullptr) cv::fastFree(orphan);
}

bool layoutOf(const cv::Mat& image, FrameLayout& layout) {
    if (image.dims != 2 || image.empty() || !image.isContinuous()) return false;
    const int channels = image.channels();
    if (channels != 1 && channels != 3) return false;
    switch (image.depth()) {
        case CV_8U: layout.dtype = py::dtype::of<std::uint8_t>(); break;
        case CV_16U: layout.dtype = py::dtype::of<std::uint16_t>(); break;
        default: return false;
    }
    layout.shape = {image.rows, image.cols};
    if (channels == 3) layout.shape.push_back(3);
    return true;
}

py::array toArray(cv::Mat&& image, const std::string& operation) {
    FrameLayout layout;
    if (!layoutOf(image, layout)) {
        throw CameraFailure(TevraCamera::FRAME_UNCONVERTIBLE, operation,
                            "the library delivered an image of OpenCV type " + std::to_string(image.type()) +
                                ", which has no NumPy layout here");
    }
    auto* buffer = new FrameBuffer(std::move(image));
    PyObject* capsule = PyCapsule_New(buffer, kCapsuleName, destroyCapsule);
    if (capsule == nullptr) {
        delete buffer;
        throw py::error_already_set();
    }
    py::object base = py::reinterpret_steal<py::object>(capsule);
    // Continuous rows, so the strides follow from the element size alone.
    return py::array(layout.dtype, layout.shape, {}, buffer->image.data, base);
}

FrameBuffer* frameBufferBehind(const py::array& array) {
    // A view's base is the array it was made from; the capsule is at the end of
    // the chain.
    py::object base = array.base();
    while (base && py::isinstance<py::array>(base)) base = py::reinterpret_borrow<py::array>(base).base();
    if (!base || !PyCapsule_IsValid(base.ptr(), kCapsuleName)) return nullptr;
    return static_cast<FrameBuffer*>(PyCapsule_GetPointer(base.ptr(), kCapsuleName));
}

bool viewsWhole(const FrameBuffer& buffer, const py::array& array) {
    if (!(array.flags() & py::array::c_style)) return false;
    FrameLayout layout;
    if (!layoutOf(buffer.image, layout)) return false;
    if (array.data() != buffer.image.data || !array.dtype().equal(layout.dtype)) return false;
    if (static_cast<std::size_t>(array.ndim()) != layout.shape.size()) return false;
    for (std::size_t i = 0; i < layout.shape.size(); ++i) {
        if (array.shape(static_cast<py::ssize_t>(i)) != layout.shape[i]) return false;
    }
    return true;
}

}  // namespace tevrapy
