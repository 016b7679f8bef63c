#include "platform/Xml.h"

#include <pugixml.hpp>

#include <algorithm>

namespace engine::xml {

std::optional<std::string> Element::attribute(std::string_view attributeName) const {
    for (const auto& [k, v] : attributes)
        if (k == attributeName) return v;
    return std::nullopt;
}

const Element* Element::child(std::string_view childName) const {
    for (const Element& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

namespace {

// The deepest nesting of elements under `root` (root alone: 1), found without recursion;
// counting stops just past `limit`.
std::size_t depthOf(const pugi::xml_node& root, std::size_t limit) {
    std::size_t depth = 1, deepest = 1;
    pugi::xml_node n = root;
    for (;;) {
        if (pugi::xml_node c = n.first_child()) {
            n = c;
            if (++depth > deepest && (deepest = depth) > limit) return deepest;
            continue;
        }
        while (n != root && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n == root) return deepest;
        n = n.next_sibling();
    }
}

Element convert(const pugi::xml_node& node) {
    Element e;
    e.name = node.name();
    for (const pugi::xml_attribute& a : node.attributes()) e.attributes.emplace_back(a.name(), a.value());
    for (const pugi::xml_node& c : node.children()) {
        switch (c.type()) {
        case pugi::node_element: e.children.push_back(convert(c)); break;
        case pugi::node_pcdata:
        case pugi::node_cdata: e.text += c.value(); break;
        default: break;
        }
    }
    return e;
}

} // namespace

Document parse(std::string_view text) {
    Document doc;
    pugi::xml_document pdoc;
    // Whitespace-only text between elements is not kept; text with content keeps its spaces.
    pugi::xml_parse_result r = pdoc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!r) {
        // pugixml may name the place just past the end ("expected more"): keep it in the text.
        doc.errorOffset = std::min<std::ptrdiff_t>(r.offset, static_cast<std::ptrdiff_t>(text.size()));
        doc.error = std::string(r.description()) + " at offset " + std::to_string(doc.errorOffset);
        return doc;
    }
    pugi::xml_node root = pdoc.document_element();
    if (!root) {
        doc.errorOffset = 0;
        doc.error = "no root element";
        return doc;
    }
    // The tree is converted (and later freed) recursively, one level a step: documents nested
    // deeper than any of ours are refused rather than allowed to overflow the stack.
    if (std::size_t depth = depthOf(root, kMaxDepth); depth > kMaxDepth) {
        doc.errorOffset = root.offset_debug();
        doc.error = "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return doc;
    }
    doc.root = convert(root);
    return doc;
}

} // namespace engine::xml
