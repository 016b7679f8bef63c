#include "platform/Xml.h"

#include <pugixml.hpp>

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
        doc.errorOffset = r.offset;
        doc.error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        return doc;
    }
    pugi::xml_node root = pdoc.document_element();
    if (!root) {
        doc.errorOffset = 0;
        doc.error = "no root element";
        return doc;
    }
    doc.root = convert(root);
    return doc;
}

} // namespace engine::xml
