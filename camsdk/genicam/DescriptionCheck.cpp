#include "DescriptionCheck.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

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

bool named(const char* element, const char* name) { return std::strcmp(element, name) == 0; }

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// pValue, pAddress, pMin, ...: an element that names another node.
bool isLink(const char* name) { return name[0] == 'p' && name[1] >= 'A' && name[1] <= 'Z'; }

// Links that reading a value does not follow (see the header).
bool followedWhenRead(const char* link) {
    static const char* const kNotFollowed[] = {"pSelected", "pInvalidator", "pFeature", "pAlias", "pCastAlias"};
    for (const char* name : kNotFollowed)
        if (named(link, name)) return false;
    return true;
}

// Elements with a Name attribute that are parts of a node, not nodes.
bool isNodePart(const char* name) {
    return named(name, "EnumEntry") || named(name, "Constant") || named(name, "Expression");
}

class LinkGraph {
public:
    // The node of that name, made on first sight, in document order.
    std::size_t nodeNamed(const std::string& name) {
        const auto found = index.find(name);
        if (found != index.end()) return found->second;
        index.emplace(name, names.size());
        names.push_back(name);
        linkNames.emplace_back();
        return names.size() - 1;
    }

    void addLinks(std::size_t node, std::vector<std::string>& targets) {
        for (std::string& target : targets) linkNames[node].push_back(std::move(target));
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

// What a register's Length says, checked against its kind.
DescriptionCheck checkLength(const RegisterKind& kind, const std::string& name, const std::string& content) {
    const std::string text = trimmed(content);
    errno = 0;
    char* end = nullptr;
    const long long length = std::strtoll(text.c_str(), &end, 0);
    if (!text.empty() && *end == '\0' && errno == 0 && length >= kind.smallest && length <= kind.largest) return {};
    return {false, name,
            std::string("its ") + kind.element + " Length " + text + " is outside " + std::to_string(kind.smallest) +
                ".." + std::to_string(kind.largest)};
}

const RegisterKind* registerKind(const char* element) {
    for (const RegisterKind& kind : kRegisterKinds)
        if (named(element, kind.element)) return &kind;
    return nullptr;
}

// Reads the description as libxml2 parses it, element by element, without
// building a document: the nodes and their links for the graph, the
// registers' lengths. Where an element stands decides what it is:
// - under the root or a container (an element without a Name that is no link
//   and no part of a node: a Group, a StructReg), a link is left alone, an
//   element without a Name is a container, any other is a node;
// - under a node, its links and its EnumEntry elements' links are its own;
// - a StructEntry also takes its container's links (address, port, length).
class DescriptionReader {
public:
    explicit DescriptionReader(LinkGraph& linkGraph) : graph(linkGraph) {}

    void start(const char* element, const char* nameAttribute, const char* commentAttribute) {
        Open open;
        open.element = element;
        open.preorder = elementsSeen++;
        const Open* parent = stack.empty() ? nullptr : &stack.back();
        if (parent == nullptr) {
            rootNamedRight = named(element, "RegisterDescription");
            open.role = Role::Container;
        } else if (parent->role == Role::Container) {
            if (isLink(element)) {
                open.role = followedWhenRead(element) ? Role::ContainerLink : Role::Ignored;
            } else if (isNodePart(element)) {
                open.role = Role::Ignored;
            } else if (nameAttribute == nullptr || *nameAttribute == '\0') {
                open.role = Role::Container;
            } else {
                open.role = Role::Node;
                open.node = graph.nodeNamed(nameAttribute);
                if (named(element, "StructEntry")) stack.back().structEntries.push_back(open.node);
            }
        } else if (parent->role == Role::Node || parent->role == Role::EnumEntry) {
            if (isLink(element)) {
                open.role = followedWhenRead(element) ? Role::NodeLink : Role::Ignored;
                open.node = parent->node;
            } else if (parent->role == Role::Node && named(element, "EnumEntry")) {
                open.role = Role::EnumEntry;
                open.node = parent->node;
            }
        }
        open.collectsText = open.role == Role::ContainerLink || open.role == Role::NodeLink ||
                            (parent != nullptr && parent->collectsText);
        if (parent != nullptr && parent->kind != nullptr && named(element, "Length")) {
            open.lengthOf = stack.size() - 1;
            open.collectsText = true;
        }
        if (parent != nullptr) open.kind = registerKind(element);
        if (open.kind != nullptr) {
            open.registerName = nameAttribute != nullptr && *nameAttribute != '\0' ? nameAttribute
                                : commentAttribute != nullptr                      ? commentAttribute
                                                                                   : "";
        }
        stack.push_back(std::move(open));
    }

    void text(const char* characters, int length) {
        if (!stack.empty() && stack.back().collectsText) stack.back().text.append(characters, length);
    }

    void end() {
        if (stack.empty()) return;
        Open open = std::move(stack.back());
        stack.pop_back();
        Open* parent = stack.empty() ? nullptr : &stack.back();
        if (parent != nullptr && parent->collectsText) parent->text += open.text;
        if (open.lengthOf != kNoFrame) {
            const Open& owner = stack[open.lengthOf];
            // The first register in document order with a Length it cannot
            // have, and its first such Length.
            if (lengthFault.sound || owner.preorder < lengthFaultAt) {
                DescriptionCheck fault = checkLength(*owner.kind, owner.registerName, open.text);
                if (!fault.sound) {
                    lengthFault = std::move(fault);
                    lengthFaultAt = owner.preorder;
                }
            }
        }
        switch (open.role) {
            case Role::ContainerLink: {
                std::string target = trimmed(open.text);
                if (!target.empty()) parent->links.push_back(std::move(target));
                break;
            }
            case Role::NodeLink: {
                std::string target = trimmed(open.text);
                if (target.empty()) break;
                (parent->role == Role::Node ? parent->links : stack[stack.size() - 2].enumLinks)
                    .push_back(std::move(target));
                break;
            }
            case Role::Node:
                graph.addLinks(open.node, open.links);
                graph.addLinks(open.node, open.enumLinks);
                break;
            case Role::Container:
                for (const std::size_t entry : open.structEntries) {
                    std::vector<std::string> taken = open.links;
                    graph.addLinks(entry, taken);
                }
                break;
            case Role::EnumEntry:
            case Role::Ignored: break;
        }
    }

    bool rootNamedRight = false;
    DescriptionCheck lengthFault;

private:
    enum class Role : unsigned char { Container, Node, EnumEntry, NodeLink, ContainerLink, Ignored };
    static constexpr std::size_t kNoFrame = static_cast<std::size_t>(-1);

    struct Open {
        const char* element = "";
        Role role = Role::Ignored;
        std::size_t node = 0;  // Node, EnumEntry, NodeLink: the node
        std::size_t preorder = 0;
        bool collectsText = false;
        std::string text;
        std::vector<std::string> links;          // Node: its own; Container: its own, for its StructEntry nodes
        std::vector<std::string> enumLinks;      // Node: those of its EnumEntry elements
        std::vector<std::size_t> structEntries;  // Container: the StructEntry nodes directly under it
        const RegisterKind* kind = nullptr;      // a register element
        std::string registerName;
        std::size_t lengthOf = kNoFrame;  // a register's Length: the register's place on the stack
    };

    LinkGraph& graph;
    std::vector<Open> stack;
    std::size_t elementsSeen = 0;
    std::size_t lengthFaultAt = 0;
};

const char* attributeValue(int count, const xmlChar** attributes, const char* name, std::string& storage) {
    // Five pointers per attribute: local name, prefix, URI, value, value end.
    for (int i = 0; i < count; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        if (!named(reinterpret_cast<const char*>(attribute[0]), name)) continue;
        storage.assign(reinterpret_cast<const char*>(attribute[3]), reinterpret_cast<const char*>(attribute[4]));
        return storage.c_str();
    }
    return nullptr;
}

void onStart(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
             int attributeCount, int, const xmlChar** attributes) {
    auto* reader = static_cast<DescriptionReader*>(static_cast<xmlParserCtxt*>(context)->_private);
    std::string name;
    std::string comment;
    const char* nameValue = attributeValue(attributeCount, attributes, "Name", name);
    const char* commentValue = attributeValue(attributeCount, attributes, "Comment", comment);
    reader->start(reinterpret_cast<const char*>(localName), nameValue, commentValue);
}

void onEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<DescriptionReader*>(static_cast<xmlParserCtxt*>(context)->_private)->end();
}

void onText(void* context, const xmlChar* characters, int length) {
    static_cast<DescriptionReader*>(static_cast<xmlParserCtxt*>(context)->_private)
        ->text(reinterpret_cast<const char*>(characters), length);
}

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
    // libxml2's own handlers for the document type (entities declared there
    // resolve), ours for elements and text; no document is built.
    xmlSAXHandler handler{};
    xmlSAXVersion(&handler, 2);
    handler.startElementNs = onStart;
    handler.endElementNs = onEnd;
    handler.characters = onText;
    handler.cdataBlock = onText;
    handler.ignorableWhitespace = onText;
    handler.reference = nullptr;
    handler.comment = nullptr;
    handler.processingInstruction = nullptr;
    LinkGraph graph;
    DescriptionReader reader(graph);
    xmlParserCtxt* context = xmlCreateMemoryParserCtxt(xml, static_cast<int>(size));
    if (context == nullptr) return {false, "", "the description cannot be read (out of memory)"};
    xmlSAXHandler* const own = context->sax;
    context->sax = &handler;
    context->_private = &reader;
    // No network, no entity substitution (entities stay unexpanded), no
    // messages on stderr: the parse result says what is wrong.
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(context);
    const bool wellFormed = context->wellFormed != 0;
    std::string reason = "the description is not well-formed XML";
    if (!wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(context);
        if (error != nullptr && error->message != nullptr) {
            reason += " (line " + std::to_string(error->line) + ": " + error->message;
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
            reason += ")";
        }
    }
    context->sax = own;
    if (context->myDoc != nullptr) xmlFreeDoc(context->myDoc);  // the document type's, without elements
    context->myDoc = nullptr;
    xmlFreeParserCtxt(context);
    if (!wellFormed) return {false, "", reason};
    if (!reader.rootNamedRight) return {false, "", "the description has no RegisterDescription element"};
    if (!reader.lengthFault.sound) return reader.lengthFault;
    return graph.check();
}

}  // namespace camsdk::genicam
