#pragma once

// tevracamera.GrabbedFrame: what grab_frame() returns, a frame's image (the
// array grab() gives) with the camera's frame id, its timestamps, the frames
// lost before it and its chunk data (TevraCameraExtensions.h's FrameInfo).

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <TevraCameraExtensions.h>

namespace tevrapy {

struct GrabbedFrame {
    pybind11::array image;
    tevra::FrameInfo info;
};

void registerGrabbedFrame(pybind11::module_& module);

}  // namespace tevrapy
