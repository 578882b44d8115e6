#include "Description.h"

#include "DescriptionCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace camsim {

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])));
        if (a != tail[i]) return false;
    }
    return true;
}

// Takes a GError's message and frees it; "" when there was none.
std::string takeError(GError*& error) {
    if (error == nullptr) return {};
    std::string message = error->message != nullptr ? error->message : "error";
    g_clear_error(&error);
    return message;
}

// A node's Name; "" for a node written without one (Aravis gives null).
std::string nameOf(void* node) {
    const char* name = arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(node));
    return name != nullptr ? name : "";
}

// The value of the enumeration's entry `name` (which must exist).
gint64 entryValue(void* enumeration, const std::string& name) {
    for (const GSList* item = arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(enumeration)); item != nullptr;
         item = item->next) {
        if (!ARV_IS_GC_ENUM_ENTRY(item->data) || name != nameOf(item->data)) continue;
        GError* error = nullptr;
        const gint64 value = arv_gc_enum_entry_get_value(ARV_GC_ENUM_ENTRY(item->data), &error);
        g_clear_error(&error);
        return value;
    }
    return 0;
}

// Writes an enumeration's value straight to its pValue, past Aravis's check
// of the entry's availability.
void setEnumerationValue(void* enumeration, gint64 value, GError** error) {
    for (ArvDomNode* child = arv_dom_node_get_first_child(ARV_DOM_NODE(enumeration)); child != nullptr;
         child = arv_dom_node_get_next_sibling(child)) {
        if (ARV_IS_GC_PROPERTY_NODE(child) &&
            arv_gc_property_node_get_node_type(ARV_GC_PROPERTY_NODE(child)) == ARV_GC_PROPERTY_NODE_TYPE_P_VALUE) {
            arv_gc_property_node_set_int64(ARV_GC_PROPERTY_NODE(child), value, error);
            return;
        }
    }
    arv_gc_enumeration_set_int_value(ARV_GC_ENUMERATION(enumeration), value, error);
}

// The name of the port a register node reads through; "" when it names none.
std::string portOf(ArvDomNode* reg) {
    for (ArvDomNode* child = arv_dom_node_get_first_child(reg); child != nullptr;
         child = arv_dom_node_get_next_sibling(child)) {
        if (!ARV_IS_GC_PROPERTY_NODE(child) ||
            arv_gc_property_node_get_node_type(ARV_GC_PROPERTY_NODE(child)) != ARV_GC_PROPERTY_NODE_TYPE_P_PORT)
            continue;
        ArvGcNode* port = arv_gc_property_node_get_linked_node(ARV_GC_PROPERTY_NODE(child));
        return ARV_IS_GC_FEATURE_NODE(port) ? nameOf(port) : "";
    }
    return {};
}

// Every register node under `parent`, or only those on port `port` when it
// is not null.
void collectRanges(ArvDomNode* parent, std::vector<RegisterRange>& ranges, const std::string* port = nullptr) {
    for (ArvDomNode* child = arv_dom_node_get_first_child(parent); child != nullptr;
         child = arv_dom_node_get_next_sibling(child)) {
        if (ARV_IS_GC_REGISTER(child) && (port == nullptr || portOf(child) == *port)) {
            GError* error = nullptr;
            const guint64 address = arv_gc_register_get_address(ARV_GC_REGISTER(child), &error);
            const guint64 length = error == nullptr ? arv_gc_register_get_length(ARV_GC_REGISTER(child), &error) : 0;
            if (error == nullptr && length > 0) ranges.push_back({address, length});
            g_clear_error(&error);
        }
        collectRanges(child, ranges, port);
    }
}

template <typename Visit>
void visitNodes(ArvDomNode* parent, Visit visit) {
    for (ArvDomNode* child = arv_dom_node_get_first_child(parent); child != nullptr;
         child = arv_dom_node_get_next_sibling(child)) {
        visit(child);
        visitNodes(child, visit);
    }
}

}  // namespace

bool readDescriptionFile(const std::string& path, DescriptionFile& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    out.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const auto slash = path.find_last_of('/');
    out.name = slash == std::string::npos ? path : path.substr(slash + 1);
    const bool zipped =
        out.bytes.size() >= 4 && out.bytes[0] == 'P' && out.bytes[1] == 'K' && out.bytes[2] == 3 && out.bytes[3] == 4;
    if (!zipped) {
        out.xml.assign(out.bytes.begin(), out.bytes.end());
        if (out.xml.find("<RegisterDescription") == std::string::npos) {
            error = path + ": not a GenICam description (no RegisterDescription element)";
            return false;
        }
        return true;
    }
    // Aravis tells a zipped description by the name it is served under.
    if (!endsWith(out.name, ".zip")) out.name += ".zip";
    ArvZip* zip = arv_zip_new(out.bytes.data(), out.bytes.size());
    if (zip == nullptr) {
        error = path + ": not a readable zip file";
        return false;
    }
    for (const GSList* entry = arv_zip_get_file_list(zip); entry != nullptr; entry = entry->next) {
        const char* name = arv_zip_file_get_name(static_cast<ArvZipFile*>(entry->data));
        if (name == nullptr || !endsWith(name, ".xml")) continue;
        size_t size = 0;
        void* content = arv_zip_get_file(zip, name, &size);
        if (content != nullptr) {
            out.xml.assign(static_cast<const char*>(content), size);
            g_free(content);
        }
        break;
    }
    arv_zip_free(zip);
    if (out.xml.empty()) {
        error = path + ": the zip file holds no .xml description";
        return false;
    }
    return true;
}

std::unique_ptr<Description> Description::parse(const std::string& xml, RegisterPort* port, std::string& error) {
    // Aravis's parser would follow a cycle of links for ever when a node is read.
    const camsdk::genicam::DescriptionCheck check = camsdk::genicam::checkDescription(xml.data(), xml.size());
    if (!check.sound) {
        error = "broken description: " + check.message();
        return nullptr;
    }
    std::unique_ptr<Description> description(new Description());
    description->device = newPortDevice(port);
    description->genicam = arv_gc_new(description->device, xml.data(), xml.size());
    if (description->genicam == nullptr || !ARV_IS_GC_REGISTER_DESCRIPTION_NODE(arv_dom_document_get_document_element(
                                               ARV_DOM_DOCUMENT(description->genicam)))) {
        error = "the GenICam parser cannot read the description";
        return nullptr;
    }
    arv_gc_set_register_cache_policy(description->genicam, ARV_REGISTER_CACHE_POLICY_DISABLE);
    arv_gc_set_range_check_policy(description->genicam, ARV_RANGE_CHECK_POLICY_DISABLE);
    arv_gc_set_access_check_policy(description->genicam, ARV_ACCESS_CHECK_POLICY_DISABLE);
    return description;
}

Description::~Description() {
    if (genicam != nullptr) g_object_unref(genicam);
    if (device != nullptr) g_object_unref(device);
}

void Description::usePort(RegisterPort* port) { setPortDeviceTarget(device, port); }

void* Description::node(const std::string& name) const { return arv_gc_get_node(genicam, name.c_str()); }

bool Description::has(const std::string& name) const { return ARV_IS_GC_FEATURE_NODE(node(name)); }

bool Description::isCommand(const std::string& name) const { return ARV_IS_GC_COMMAND(node(name)); }

bool Description::isEnumeration(const std::string& name) const { return ARV_IS_GC_ENUMERATION(node(name)); }

bool Description::hasEntry(const std::string& name, const std::string& entry) const {
    void* found = node(name);
    if (!ARV_IS_GC_ENUMERATION(found)) return false;
    for (const GSList* item = arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(found)); item != nullptr;
         item = item->next)
        if (ARV_IS_GC_FEATURE_NODE(item->data) && entry == nameOf(item->data)) return true;
    return false;
}

bool Description::integer(const std::string& name, std::int64_t& out) const {
    void* found = node(name);
    GError* error = nullptr;
    if (ARV_IS_GC_ENUMERATION(found))
        out = arv_gc_enumeration_get_int_value(ARV_GC_ENUMERATION(found), &error);
    else if (ARV_IS_GC_INTEGER(found))
        out = arv_gc_integer_get_value(ARV_GC_INTEGER(found), &error);
    else if (ARV_IS_GC_BOOLEAN(found))
        out = arv_gc_boolean_get_value(ARV_GC_BOOLEAN(found), &error) ? 1 : 0;
    else
        return false;
    return takeError(error).empty();
}

bool Description::isFloat(const std::string& name) const { return ARV_IS_GC_FLOAT(node(name)); }

bool Description::number(const std::string& name, double& out) const {
    void* found = node(name);
    GError* error = nullptr;
    if (ARV_IS_GC_FLOAT(found))
        out = arv_gc_float_get_value(ARV_GC_FLOAT(found), &error);
    else if (ARV_IS_GC_INTEGER(found))
        out = static_cast<double>(arv_gc_integer_get_value(ARV_GC_INTEGER(found), &error));
    else
        return false;
    return takeError(error).empty();
}

bool Description::entry(const std::string& name, std::string& out) const {
    void* found = node(name);
    if (!ARV_IS_GC_ENUMERATION(found)) return false;
    GError* error = nullptr;
    const char* value = arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(found), &error);
    if (!takeError(error).empty() || value == nullptr) return false;
    out = value;
    return true;
}

bool Description::text(const std::string& name, std::string& out) const {
    void* found = node(name);
    if (!ARV_IS_GC_FEATURE_NODE(found)) return false;
    GError* error = nullptr;
    const char* value = ARV_IS_GC_STRING(found)
                            ? arv_gc_string_get_value(ARV_GC_STRING(found), &error)
                            : arv_gc_feature_node_get_value_as_string(ARV_GC_FEATURE_NODE(found), &error);
    if (!takeError(error).empty() || value == nullptr) return false;
    out = value;
    return true;
}

bool Description::stringValue(const std::string& name, std::string& out) const {
    return ARV_IS_GC_STRING(node(name)) && text(name, out);
}

bool Description::integerMaximum(const std::string& name, std::int64_t& out) const {
    void* found = node(name);
    if (!ARV_IS_GC_INTEGER(found)) return false;
    GError* error = nullptr;
    out = arv_gc_integer_get_max(ARV_GC_INTEGER(found), &error);
    return takeError(error).empty();
}

std::vector<std::string> Description::entries(const std::string& name) const {
    std::vector<std::string> names;
    void* found = node(name);
    if (!ARV_IS_GC_ENUMERATION(found)) return names;
    for (const GSList* item = arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(found)); item != nullptr;
         item = item->next)
        if (ARV_IS_GC_FEATURE_NODE(item->data)) names.push_back(nameOf(item->data));
    return names;
}

bool Description::setFromString(const std::string& name, const std::string& value, std::string& error) {
    void* found = node(name);
    if (!ARV_IS_GC_FEATURE_NODE(found)) {
        error = "the description has no feature " + name;
        return false;
    }
    if (ARV_IS_GC_ENUMERATION(found) && !hasEntry(name, value)) {
        error = name + " has no entry " + value;
        return false;
    }
    GError* failure = nullptr;
    if (ARV_IS_GC_ENUMERATION(found)) {
        // By the entry's value: the camera sets entries that its inquiry
        // registers (still empty, say) would not show a host as available.
        setEnumerationValue(found, entryValue(found, value), &failure);
    } else {
        arv_gc_feature_node_set_value_from_string(ARV_GC_FEATURE_NODE(found), value.c_str(), &failure);
    }
    error = takeError(failure);
    if (!error.empty()) {
        error = name + "=" + value + ": " + error;
        return false;
    }
    return true;
}

bool Description::setInteger(const std::string& name, std::int64_t value) {
    void* found = node(name);
    if (!ARV_IS_GC_INTEGER(found)) return false;
    GError* error = nullptr;
    arv_gc_integer_set_value(ARV_GC_INTEGER(found), value, &error);
    return takeError(error).empty();
}

bool Description::setNumber(const std::string& name, double value) {
    void* found = node(name);
    GError* error = nullptr;
    if (ARV_IS_GC_FLOAT(found))
        arv_gc_float_set_value(ARV_GC_FLOAT(found), value, &error);
    else if (ARV_IS_GC_INTEGER(found))
        arv_gc_integer_set_value(ARV_GC_INTEGER(found), std::llround(value), &error);
    else if (ARV_IS_GC_BOOLEAN(found))
        arv_gc_boolean_set_value(ARV_GC_BOOLEAN(found), value != 0, &error);
    else
        return false;
    return takeError(error).empty();
}

bool Description::setMaximum(const std::string& name, std::int64_t value) {
    void* found = node(name);
    if (!ARV_IS_GC_FEATURE_NODE(found)) return false;
    for (ArvDomNode* child = arv_dom_node_get_first_child(ARV_DOM_NODE(found)); child != nullptr;
         child = arv_dom_node_get_next_sibling(child)) {
        if (!ARV_IS_GC_PROPERTY_NODE(child) ||
            arv_gc_property_node_get_node_type(ARV_GC_PROPERTY_NODE(child)) != ARV_GC_PROPERTY_NODE_TYPE_P_MAXIMUM)
            continue;
        ArvGcNode* linked = arv_gc_property_node_get_linked_node(ARV_GC_PROPERTY_NODE(child));
        if (!ARV_IS_GC_INTEGER(linked)) return false;
        GError* error = nullptr;
        arv_gc_integer_set_value(ARV_GC_INTEGER(linked), value, &error);
        return takeError(error).empty();
    }
    return false;
}

namespace {

// Sets to 1 the inquiry integers behind a node's pIsImplemented and
// pIsAvailable that read 0.
void offerNode(ArvDomNode* feature) {
    for (ArvDomNode* child = arv_dom_node_get_first_child(feature); child != nullptr;
         child = arv_dom_node_get_next_sibling(child)) {
        if (!ARV_IS_GC_PROPERTY_NODE(child)) continue;
        const auto type = arv_gc_property_node_get_node_type(ARV_GC_PROPERTY_NODE(child));
        if (type != ARV_GC_PROPERTY_NODE_TYPE_P_IS_IMPLEMENTED && type != ARV_GC_PROPERTY_NODE_TYPE_P_IS_AVAILABLE)
            continue;
        ArvGcNode* linked = arv_gc_property_node_get_linked_node(ARV_GC_PROPERTY_NODE(child));
        if (!ARV_IS_GC_INTEGER(linked) || ARV_IS_GC_SWISS_KNIFE(linked)) continue;
        GError* error = nullptr;
        const gint64 value = arv_gc_integer_get_value(ARV_GC_INTEGER(linked), &error);
        if (error == nullptr && value == 0) arv_gc_integer_set_value(ARV_GC_INTEGER(linked), 1, &error);
        g_clear_error(&error);
    }
}

}  // namespace

void Description::offer(const std::string& name, const std::vector<std::string>& entries) {
    void* found = node(name);
    if (!ARV_IS_GC_FEATURE_NODE(found)) return;
    offerNode(ARV_DOM_NODE(found));
    if (!ARV_IS_GC_ENUMERATION(found)) return;
    for (const GSList* item = arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(found)); item != nullptr;
         item = item->next) {
        if (!ARV_IS_GC_FEATURE_NODE(item->data)) continue;
        const std::string entry = nameOf(item->data);
        if (entries.empty() || std::find(entries.begin(), entries.end(), entry) != entries.end())
            offerNode(ARV_DOM_NODE(item->data));
    }
}

bool Description::execute(const std::string& name, std::string& error) {
    void* found = node(name);
    if (!ARV_IS_GC_COMMAND(found)) {
        error = "the description has no command " + name;
        return false;
    }
    GError* failure = nullptr;
    arv_gc_command_execute(ARV_GC_COMMAND(found), &failure);
    error = takeError(failure);
    return error.empty();
}

std::vector<RegisterRange> Description::registerRanges() const {
    std::vector<RegisterRange> ranges;
    collectRanges(ARV_DOM_NODE(arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam))), ranges);
    return ranges;
}

std::vector<RegisterRange> Description::portRanges(const std::string& port) const {
    std::vector<RegisterRange> ranges;
    collectRanges(ARV_DOM_NODE(arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam))), ranges, &port);
    return ranges;
}

namespace {

// The nodes that `node`'s properties of `type` link to.
std::vector<ArvGcNode*> linked(void* node, ArvGcPropertyNodeType type) {
    std::vector<ArvGcNode*> nodes;
    for (ArvDomNode* child = arv_dom_node_get_first_child(ARV_DOM_NODE(node)); child != nullptr;
         child = arv_dom_node_get_next_sibling(child))
        if (ARV_IS_GC_PROPERTY_NODE(child) && arv_gc_property_node_get_node_type(ARV_GC_PROPERTY_NODE(child)) == type)
            nodes.push_back(arv_gc_property_node_get_linked_node(ARV_GC_PROPERTY_NODE(child)));
    return nodes;
}

}  // namespace

std::string Description::formulaVariable(const std::string& name) const {
    void* found = node(name);
    // A bounded walk: checkDescription refused cycles, but a chain stays short.
    for (int hops = 0; hops < 16 && ARV_IS_GC_FEATURE_NODE(found); ++hops) {
        if (ARV_IS_GC_SWISS_KNIFE(found)) {
            const auto variables = linked(found, ARV_GC_PROPERTY_NODE_TYPE_P_VARIABLE);
            return variables.size() == 1 && ARV_IS_GC_FEATURE_NODE(variables[0]) ? nameOf(variables[0]) : "";
        }
        const auto values = linked(found, ARV_GC_PROPERTY_NODE_TYPE_P_VALUE);
        if (values.size() != 1) return {};
        found = values[0];
    }
    return {};
}

std::vector<ChunkPort> Description::chunkPorts() const {
    std::vector<ChunkPort> ports;
    visitNodes(ARV_DOM_NODE(arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam))), [&](ArvDomNode* found) {
        if (!ARV_IS_GC_PORT(found)) return;
        for (ArvDomNode* child = arv_dom_node_get_first_child(found); child != nullptr;
             child = arv_dom_node_get_next_sibling(child)) {
            if (!ARV_IS_GC_PROPERTY_NODE(child) ||
                arv_gc_property_node_get_node_type(ARV_GC_PROPERTY_NODE(child)) != ARV_GC_PROPERTY_NODE_TYPE_CHUNK_ID)
                continue;
            GError* error = nullptr;
            const char* id = arv_gc_property_node_get_string(ARV_GC_PROPERTY_NODE(child), &error);
            g_clear_error(&error);
            // Hexadecimal, as Aravis's chunk parser reads it.
            if (id != nullptr)
                ports.push_back({nameOf(found), static_cast<std::uint32_t>(std::strtoul(id, nullptr, 16))});
        }
    });
    return ports;
}

void Description::movePortRegisters(const std::string& port, std::uint64_t offset) {
    auto* document = ARV_DOM_DOCUMENT(genicam);
    std::vector<ArvDomNode*> registers;
    visitNodes(ARV_DOM_NODE(arv_dom_document_get_document_element(document)), [&](ArvDomNode* found) {
        if (ARV_IS_GC_REGISTER_NODE(found) && portOf(found) == port) registers.push_back(found);
    });
    const std::string text = std::to_string(offset);
    for (ArvDomNode* reg : registers) {
        // A register's address is the sum of all its Address elements.
        ArvDomNode* address = ARV_DOM_NODE(arv_dom_document_create_element(document, "Address"));
        arv_dom_node_append_child(address, ARV_DOM_NODE(arv_dom_document_create_text_node(document, text.c_str())));
        arv_dom_node_append_child(reg, address);
    }
}

std::string Description::modelName() const {
    auto* root = ARV_GC_REGISTER_DESCRIPTION_NODE(arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam)));
    // Aravis hands out its own copy here, not one to free.
    const char* name = arv_gc_register_description_node_get_model_name(root);
    return name != nullptr ? name : "";
}

std::string Description::vendorName() const {
    auto* root = ARV_GC_REGISTER_DESCRIPTION_NODE(arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam)));
    const char* name = arv_gc_register_description_node_get_vendor_name(root);
    return name != nullptr ? name : "";
}

}  // namespace camsim
