#pragma once
// A read-only XML tree, parsed with pugixml: elements with their name, attributes (in
// document order), text and child elements. Comments and processing instructions are
// dropped.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::xml {

struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes; // document order
    std::string text;              // the element's own character data (text and CDATA
                                   // directly inside it, joined), entities decoded, untrimmed
    std::vector<Element> children; // child elements, document order

    // The value of the first attribute of that name (case-sensitive), if present.
    std::optional<std::string> attribute(std::string_view attributeName) const;
    bool hasAttribute(std::string_view attributeName) const { return attribute(attributeName).has_value(); }
    // The first child element of that name, or nullptr.
    const Element* child(std::string_view childName) const;
};

struct Document {
    std::optional<Element> root; // the document element; nothing when parsing failed
    std::string error;           // what was wrong, with the byte offset ("... at offset 42")
    std::ptrdiff_t errorOffset = -1;
    explicit operator bool() const { return root.has_value(); }
};

// How deep elements may nest (the root element is level 1); deeper documents are an error.
constexpr std::size_t kMaxDepth = 256;

// Parses a whole document. A document without an element, or nested deeper than
// kMaxDepth, is an error. A leading byte order mark is skipped.
Document parse(std::string_view text);

} // namespace engine::xml

namespace engine {
using XmlElement = xml::Element;
}
