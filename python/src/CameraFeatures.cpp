#include "CameraFeatures.h"

#include <pybind11/eval.h>
#include <pybind11/stl.h>

#include "CameraError.h"
#include "PyCamera.h"
#include "TevraCameraExtensions.h"
#include "tevrahost/FeatureWords.h"

namespace py = pybind11;

namespace tevrapy {
namespace {

using tevra::FeatureType;

// Plain records, defined in Python so that they unpack, compare and print
// as tuples do.
constexpr const char* kRecordsSource = R"(
import collections as _collections

FeatureRange = _collections.namedtuple("FeatureRange", "minimum maximum increment unit")
FeatureRange.__doc__ = """What an integer or float feature takes now: minimum..maximum in steps of
increment (None for a float without one); unit as the camera gives it, possibly ''."""

FeatureInfo = _collections.namedtuple(
    "FeatureInfo", "name display_name category tooltip type access visibility")
FeatureInfo.__doc__ = """A feature as the camera describes it. type: 'integer', 'float', 'enumeration',
'boolean', 'string', 'command', 'register' or 'category'; access (as of now): 'RW', 'RO',
'WO' or 'NA'; visibility: 'beginner', 'expert', 'guru' or 'invisible'."""

RefusedSetting = _collections.namedtuple("RefusedSetting", "name value reason")
RefusedSetting.__doc__ = """A setting of a file that Camera.load_settings could not load: the feature, the
value, and the camera's sentence (or the status when it gave none)."""

del _collections
)";

py::object recordType(const char* name) { return py::module_::import("tevracamera").attr(name); }

// A value as read from the camera, typed by its feature.
struct Held {
    FeatureType type = FeatureType::Integer;
    std::int64_t integer = 0;
    double real = 0;
    bool flag = false;
    std::string text;
};

Status readHeld(TevraCamera& camera, const char* name, Held& held) {
    tevra::FeatureInfo info;
    if (const Status status = tevra::getFeatureInfo(camera, name, info)) return status;
    held.type = info.type;
    switch (info.type) {
        case FeatureType::Integer: return tevra::getIntFeature(camera, name, held.integer);
        case FeatureType::Float: return tevra::getFloatFeature(camera, name, held.real);
        case FeatureType::Boolean: return tevra::getBoolFeature(camera, name, held.flag);
        case FeatureType::Enumeration: return tevra::getEnumFeature(camera, name, held.text);
        default: return tevra::getFeature(camera, name, held.text);  // strings, and the camera's refusal of others
    }
}

std::string quoted(const std::string& name) { return "'" + name + "'"; }

[[noreturn]] void wrongType(const std::string& operation, const std::string& name, FeatureType type,
                            const char* wanted) {
    const std::string kind = tevra::featureTypeName(type);
    const bool vowel = kind[0] == 'i' || kind[0] == 'e';
    throw py::type_error(operation + ": " + name + " is " + (vowel ? "an " : "a ") + kind + " feature; it takes " +
                         wanted);
}

// A feature's description and what it takes now, read in one go: the first
// refusal raises, naming `operation`.
void readInfoAndRange(PyCamera& camera, const std::string& operation, const std::string& name, tevra::FeatureInfo& info,
                      tevra::FeatureRange& range) {
    camera.run(operation, [&](TevraCamera& c) {
        if (const Status status = tevra::getFeatureInfo(c, name.c_str(), info)) return status;
        return tevra::getFeatureRange(c, name.c_str(), range);
    });
}

}  // namespace

py::object PyFeatures::get(const std::string& name) {
    Held held;
    camera.run("features[" + quoted(name) + "]", [&](TevraCamera& c) { return readHeld(c, name.c_str(), held); });
    switch (held.type) {
        case FeatureType::Integer: return py::int_(held.integer);
        case FeatureType::Float: return py::float_(held.real);
        case FeatureType::Boolean: return py::bool_(held.flag);
        default: return py::str(held.text);
    }
}

void PyFeatures::set(const std::string& name, const py::object& value) {
    const std::string operation = "features[" + quoted(name) + "] = " + py::repr(value).cast<std::string>();
    tevra::FeatureInfo info;
    camera.run(operation, [&](TevraCamera& c) { return tevra::getFeatureInfo(c, name.c_str(), info); });
    const bool isBool = py::isinstance<py::bool_>(value);
    const bool isInt = py::isinstance<py::int_>(value) && !isBool;
    switch (info.type) {
        case FeatureType::Integer: {
            if (!isInt) wrongType(operation, name, info.type, "an int");
            const long long number = PyLong_AsLongLong(value.ptr());
            if (number == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();  // OverflowError
            camera.run(operation, [&](TevraCamera& c) { return tevra::setIntFeature(c, name.c_str(), number); });
            return;
        }
        case FeatureType::Float: {
            if (!isInt && !py::isinstance<py::float_>(value))
                wrongType(operation, name, info.type, "a float or an int");
            const double number = value.cast<double>();
            camera.run(operation, [&](TevraCamera& c) { return tevra::setFloatFeature(c, name.c_str(), number); });
            return;
        }
        case FeatureType::Boolean: {
            if (!isBool) wrongType(operation, name, info.type, "a bool");
            const bool flag = value.cast<bool>();
            camera.run(operation, [&](TevraCamera& c) { return tevra::setBoolFeature(c, name.c_str(), flag); });
            return;
        }
        case FeatureType::Enumeration:
        case FeatureType::String: {
            if (!py::isinstance<py::str>(value)) wrongType(operation, name, info.type, "a str");
            const std::string text = value.cast<std::string>();
            camera.run(operation, [&](TevraCamera& c) {
                return info.type == FeatureType::Enumeration ? tevra::setEnumFeature(c, name.c_str(), text.c_str())
                                                             : tevra::setStringFeature(c, name.c_str(), text.c_str());
            });
            return;
        }
        case FeatureType::Command:
            throw py::type_error(operation + ": " + name + " is a command; run it with features.execute(" +
                                 quoted(name) + ")");
        default:
            throw py::type_error(operation + ": " + name + " is a " + tevra::featureTypeName(info.type) +
                                 ", which has no value");
    }
}

bool PyFeatures::contains(const py::object& name) {
    if (!py::isinstance<py::str>(name)) return false;
    const std::string text = name.cast<std::string>();
    tevra::FeatureInfo info;
    const Status status =
        camera.withCamera([&](TevraCamera& c) { return tevra::getFeatureInfo(c, text.c_str(), info); });
    return status == TevraCamera::OK && info.type != FeatureType::Category;
}

std::vector<std::string> PyFeatures::names() {
    std::vector<tevra::FeatureInfo> features;
    camera.run("features (the list)", [&](TevraCamera& c) { return tevra::listFeatures(c, features); });
    std::vector<std::string> listed;
    for (const auto& feature : features) {
        if (feature.type != FeatureType::Category) listed.push_back(feature.name);
    }
    return listed;
}

py::object PyFeatures::range(const std::string& name) {
    const std::string operation = "features.range(" + quoted(name) + ")";
    tevra::FeatureInfo info;
    tevra::FeatureRange range;
    readInfoAndRange(camera, operation, name, info, range);
    const py::object record = recordType("FeatureRange");
    if (info.type == FeatureType::Integer) {
        return record(range.intMinimum, range.intMaximum, range.intIncrement, range.unit);
    }
    if (info.type == FeatureType::Float) {
        const py::object increment =
            range.floatIncrement > 0 ? py::object(py::float_(range.floatIncrement)) : py::object(py::none());
        return record(range.floatMinimum, range.floatMaximum, increment, range.unit);
    }
    if (info.type == FeatureType::Enumeration) {
        throw py::type_error(operation + ": " + name + " is an enumeration; features.entries(" + quoted(name) +
                             ") lists what it takes");
    }
    wrongType(operation, name, info.type, "no range (only integer and float features have one)");
}

std::vector<std::string> PyFeatures::entries(const std::string& name) {
    const std::string operation = "features.entries(" + quoted(name) + ")";
    tevra::FeatureInfo info;
    tevra::FeatureRange range;
    readInfoAndRange(camera, operation, name, info, range);
    if (info.type != FeatureType::Enumeration) {
        wrongType(operation, name, info.type, "no entries (only enumerations have them)");
    }
    return range.entries;
}

py::object PyFeatures::info(const std::string& name) {
    tevra::FeatureInfo info;
    camera.run("features.info(" + quoted(name) + ")",
               [&](TevraCamera& c) { return tevra::getFeatureInfo(c, name.c_str(), info); });
    return recordType("FeatureInfo")(info.name, info.displayName, info.category, info.tooltip,
                                     tevra::featureTypeName(info.type), tevra::featureAccessName(info.access),
                                     tevra::featureVisibilityName(info.visibility));
}

void PyFeatures::execute(const std::string& name) {
    camera.run("features.execute(" + quoted(name) + ")",
               [&](TevraCamera& c) { return tevra::executeCommand(c, name.c_str()); });
}

void registerFeatures(py::module_& module) {
    py::exec(kRecordsSource, module.attr("__dict__"));
    for (const char* record : {"FeatureRange", "FeatureInfo", "RefusedSetting"})
        module.attr(record).attr("__module__") = module.attr("__name__");

    py::class_<PyFeatures>(module, "Features",
                           "The camera's features by GenICam name (Camera.features). features[name] reads the\n"
                           "value as the camera holds it, typed by the feature: int, float, str (enumerations\n"
                           "and strings) or bool; features[name] = value writes it (TypeError for a value of\n"
                           "another type). `name in features` and iteration cover every feature but the\n"
                           "categories, in the order of the camera's description. Whatever the camera refuses\n"
                           "(an unknown name, a value outside the range or entries, a locked feature) raises\n"
                           "CameraError with the camera's sentence, e.g. 'Width=999999 refused: outside\n"
                           "16..640 px'. reopen() and reconnect=True apply again the settings made through\n"
                           "Camera's properties, not those made here.")
        .def("__getitem__", &PyFeatures::get, py::arg("name"))
        .def("__setitem__", &PyFeatures::set, py::arg("name"), py::arg("value"))
        .def("__contains__", &PyFeatures::contains, py::arg("name"))
        .def("__iter__", [](PyFeatures& features) { return py::iter(py::cast(features.names())); })
        .def("__len__", [](PyFeatures& features) { return features.names().size(); })
        .def("range", &PyFeatures::range, py::arg("name"),
             "What an integer or float feature takes now: FeatureRange(minimum, maximum, increment, unit).\n"
             "TypeError for a feature of another type.")
        .def("entries", &PyFeatures::entries, py::arg("name"),
             "The entries an enumeration takes now, by name. TypeError for a feature of another type.")
        .def("info", &PyFeatures::info, py::arg("name"),
             "FeatureInfo(name, display_name, category, tooltip, type, access, visibility).")
        .def("execute", &PyFeatures::execute, py::arg("name"), "Runs a command feature ('TriggerSoftware').");
}

}  // namespace tevrapy
