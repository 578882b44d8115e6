#include "DescriptionCheck.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace camsdk::genicam {
namespace {

// Names shown of a cycle or chain before it is cut with "...".
constexpr std::size_t kShownLinks = 8;

const char* elementName(const xmlNode* element) { return reinterpret_cast<const char*>(element->name); }

bool named(const xmlNode* element, const char* name) { return std::strcmp(elementName(element), name) == 0; }

std::string attribute(const xmlNode* element, const char* name) {
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return {};
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

std::string trimmedContent(const xmlNode* element) {
    xmlChar* value = xmlNodeGetContent(element);
    if (value == nullptr) return {};
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// pValue, pAddress, pMin, ...: an element that names another node.
bool isLink(const xmlNode* element) {
    const char* name = elementName(element);
    return name[0] == 'p' && name[1] >= 'A' && name[1] <= 'Z';
}

// Links that reading a value does not follow (see the header).
bool followedWhenRead(const xmlNode* link) {
    static const char* const kNotFollowed[] = {"pSelected", "pInvalidator", "pFeature", "pAlias", "pCastAlias"};
    for (const char* name : kNotFollowed)
        if (named(link, name)) return false;
    return true;
}

// Elements with a Name attribute that are parts of a node, not nodes.
bool isNodePart(const xmlNode* element) {
    return named(element, "EnumEntry") || named(element, "Constant") || named(element, "Expression");
}

std::vector<const xmlNode*> childElements(const xmlNode* parent) {
    std::vector<const xmlNode*> children;
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE) children.push_back(child);
    return children;
}

class LinkGraph {
public:
    // Collects the nodes under `parent` (the root, a Group, a StructReg).
    void collect(const xmlNode* parent) {
        for (const xmlNode* element : childElements(parent)) {
            if (isLink(element) || isNodePart(element)) continue;
            const std::string name = attribute(element, "Name");
            if (name.empty()) {
                collect(element);  // Group; StructReg, whose entries are the nodes
                continue;
            }
            const std::size_t node = nodeNamed(name);
            addLinks(node, element);
            for (const xmlNode* part : childElements(element))
                if (named(part, "EnumEntry")) addLinks(node, part);
            // A StructEntry takes its register's address, port and length.
            if (named(element, "StructEntry") && element->parent != nullptr) addLinks(node, element->parent);
        }
    }

    // The first cycle or overlong chain, in document order.
    DescriptionCheck check() {
        resolveTargets();
        state.assign(names.size(), State::New);
        height.assign(names.size(), 0);
        next.assign(names.size(), kNone);
        for (std::size_t root = 0; root < names.size(); ++root) {
            if (state[root] != State::New) continue;
            DescriptionCheck found = walkFrom(root);
            if (!found.sound) return found;
        }
        return {};
    }

private:
    enum class State : unsigned char { New, OnPath, Done };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t nodeNamed(const std::string& name) {
        const auto found = index.find(name);
        if (found != index.end()) return found->second;
        index.emplace(name, names.size());
        names.push_back(name);
        linkNames.emplace_back();
        return names.size() - 1;
    }

    void addLinks(std::size_t node, const xmlNode* element) {
        for (const xmlNode* child : childElements(element)) {
            if (!isLink(child) || !followedWhenRead(child)) continue;
            std::string target = trimmedContent(child);
            if (!target.empty()) linkNames[node].push_back(std::move(target));
        }
    }

    void resolveTargets() {
        links.assign(names.size(), {});
        for (std::size_t node = 0; node < names.size(); ++node)
            for (const std::string& target : linkNames[node]) {
                const auto found = index.find(target);
                if (found != index.end()) links[node].push_back(found->second);
            }
    }

    // Depth-first without recursion: a chain may be as long as the file.
    DescriptionCheck walkFrom(std::size_t root) {
        struct Frame {
            std::size_t node;
            std::size_t nextLink;
        };
        std::vector<Frame> path{{root, 0}};
        state[root] = State::OnPath;
        while (!path.empty()) {
            Frame& top = path.back();
            if (top.nextLink < links[top.node].size()) {
                const std::size_t child = links[top.node][top.nextLink++];
                if (state[child] == State::OnPath) return cycleThrough(path, child);
                if (state[child] == State::New) {
                    state[child] = State::OnPath;
                    path.push_back({child, 0});
                }
                continue;
            }
            const std::size_t node = top.node;
            for (const std::size_t child : links[node]) {
                if (height[child] + 1 > height[node]) {
                    height[node] = height[child] + 1;
                    next[node] = child;
                }
            }
            state[node] = State::Done;
            path.pop_back();
            if (height[node] > kMaxLinkDepth) return chainFrom(node);
        }
        return {};
    }

    template <typename Frames>
    DescriptionCheck cycleThrough(const Frames& path, std::size_t entered) {
        std::size_t start = 0;
        while (path[start].node != entered) ++start;
        std::string shown;
        for (std::size_t i = start; i < path.size(); ++i) {
            if (i - start == kShownLinks) {
                shown += "... -> ";
                break;
            }
            shown += names[path[i].node] + " -> ";
        }
        shown += names[entered];
        return {false, names[entered], "its links form a cycle: " + shown};
    }

    DescriptionCheck chainFrom(std::size_t node) {
        std::string shown = names[node];
        std::size_t at = next[node];
        for (std::size_t i = 0; i < kShownLinks && at != kNone; ++i, at = next[at]) shown += " -> " + names[at];
        if (at != kNone) shown += " -> ...";
        return {false, names[node],
                "a chain of " + std::to_string(height[node]) + " links starts here, more than the " +
                    std::to_string(kMaxLinkDepth) + " allowed: " + shown};
    }

    std::unordered_map<std::string, std::size_t> index;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> linkNames;
    std::vector<std::vector<std::size_t>> links;
    std::vector<State> state;
    std::vector<std::size_t> height;
    std::vector<std::size_t> next;
};

// The register elements and the lengths they may have.
struct RegisterKind {
    const char* element;
    std::int64_t smallest;
    std::int64_t largest;
};
constexpr RegisterKind kRegisterKinds[] = {
    {"IntReg", 1, 8},
    {"MaskedIntReg", 1, 8},
    {"FloatReg", 4, 8},
    {"StringReg", 1, kMaxRegisterLength},
    {"Register", 1, kMaxRegisterLength},
    {"StructReg", 1, kMaxRegisterLength},
};

// The first register with a fixed Length it cannot have, anywhere below `parent`.
DescriptionCheck checkLengths(const xmlNode* parent) {
    for (const xmlNode* element : childElements(parent)) {
        for (const RegisterKind& kind : kRegisterKinds) {
            if (!named(element, kind.element)) continue;
            for (const xmlNode* part : childElements(element)) {
                if (!named(part, "Length")) continue;
                const std::string text = trimmedContent(part);
                errno = 0;
                char* end = nullptr;
                const long long length = std::strtoll(text.c_str(), &end, 0);
                if (!text.empty() && *end == '\0' && errno == 0 && length >= kind.smallest && length <= kind.largest)
                    continue;
                std::string name = attribute(element, "Name");
                if (name.empty()) name = attribute(element, "Comment");
                return {false, name,
                        std::string("its ") + kind.element + " Length " + text + " is outside " +
                            std::to_string(kind.smallest) + ".." + std::to_string(kind.largest)};
            }
        }
        DescriptionCheck inner = checkLengths(element);
        if (!inner.sound) return inner;
    }
    return {};
}

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

}  // namespace

std::string DescriptionCheck::message() const {
    if (sound) return "sound";
    return feature.empty() ? reason : "feature " + feature + ": " + reason;
}

DescriptionCheck checkDescription(const char* xml, std::size_t size) {
    if (xml == nullptr || size == 0) return {false, "", "the description is empty"};
    if (size > kMaxDescriptionBytes)
        return {false, "",
                "the description has " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(kMaxDescriptionBytes) + " taken"};
    // No network, no entity substitution (entities stay unexpanded), no
    // messages on stderr: the parse result says what is wrong.
    std::unique_ptr<xmlDoc, DocumentFree> document(
        xmlReadMemory(xml, static_cast<int>(size), "description.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        const xmlError* error = xmlGetLastError();
        std::string reason = "the description is not well-formed XML";
        if (error != nullptr && error->message != nullptr) {
            reason += " (line " + std::to_string(error->line) + ": " + error->message;
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
            reason += ")";
        }
        return {false, "", reason};
    }
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || !named(root, "RegisterDescription"))
        return {false, "", "the description has no RegisterDescription element"};
    DescriptionCheck lengths = checkLengths(root);
    if (!lengths.sound) return lengths;
    LinkGraph graph;
    graph.collect(root);
    return graph.check();
}

}  // namespace camsdk::genicam
