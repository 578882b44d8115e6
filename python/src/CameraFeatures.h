#pragma once

// Camera.features: every feature of the camera by its GenICam name, typed.
//
//   camera.features["Width"]                 # int; float, str (enumerations and
//   camera.features["Width"] = 640           # strings) or bool by the feature's type
//   camera.features.range("Width")           # FeatureRange(minimum, maximum, increment, unit)
//   camera.features.entries("PixelFormat")   # ['Mono8', 'RGB8']
//   "BinningHorizontal" in camera.features   # and iteration over the names
//
// A value of the wrong Python type raises TypeError; everything the camera
// refuses raises CameraError with the camera's sentence, which names the
// value and what the camera takes.

#include <cstddef>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

namespace tevrapy {

class PyCamera;

class PyFeatures {
public:
    explicit PyFeatures(PyCamera& owner) : camera(owner) {}

    pybind11::object get(const std::string& name);
    void set(const std::string& name, const pybind11::object& value);
    bool contains(const pybind11::object& name);
    // Every feature but the categories, in the order of the camera's description.
    std::vector<std::string> names();
    pybind11::object range(const std::string& name);
    std::vector<std::string> entries(const std::string& name);
    pybind11::object info(const std::string& name);
    void execute(const std::string& name);

private:
    PyCamera& camera;
};

// Defines Features, FeatureRange and FeatureInfo in `module`.
void registerFeatures(pybind11::module_& module);

}  // namespace tevrapy
