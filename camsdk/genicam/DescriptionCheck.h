#pragma once

// A check of a camera's GenICam description before anything evaluates it.
//
// A GenICam parser (Aravis's among them) follows a node's links (pValue,
// pAddress, pMin, pMax, pInc, pIndex, pVariable, pIsAvailable, ...) by
// recursion each time the node is read. A description whose links form a
// cycle then never returns, and a very long chain of links takes minutes and
// the stack. This check reads the XML with libxml2, builds the graph of those
// links and refuses a description with a cycle, a chain longer than
// kMaxLinkDepth, or a register whose length no camera has, naming the feature.
//
// Links that are not followed when a value is read stay out of the graph:
// pSelected (a selector lists what it selects, and those depend on it),
// pInvalidator (features invalidate each other both ways), pFeature
// (categories), pAlias and pCastAlias. A link to a node the description does
// not have is left to the parser, which reports it when the node is read.

#include <cstddef>
#include <cstdint>
#include <string>

namespace camsdk::genicam {

// Longest chain of links from one feature, counted in links. The cameras'
// own descriptions stay well below 20.
constexpr std::size_t kMaxLinkDepth = 256;
// Largest description text taken, and the largest register.
constexpr std::size_t kMaxDescriptionBytes = 64u << 20;
constexpr std::int64_t kMaxRegisterLength = 16 << 20;

struct DescriptionCheck {
    bool sound = true;
    std::string feature;  // the feature at fault; empty when sound or not about one
    std::string reason;   // what is wrong, e.g. "its links form a cycle: A -> B -> A"

    // "feature A: its links form a cycle: A -> B -> A", or the reason alone.
    std::string message() const;
};

// Checks the XML text of a description (not a zip; not necessarily
// terminated by a NUL).
DescriptionCheck checkDescription(const char* xml, std::size_t size);

}  // namespace camsdk::genicam
