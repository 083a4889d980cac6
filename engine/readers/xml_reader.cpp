/*
 * Wraps a TinyXML document behind opaque XmlElement handles, which are TiXmlElement pointers cast
 * back and forth. Every look-up walks element siblings only, so declarations, comments and text
 * nodes are never returned, and a null name accepts any element. Exact look-ups use strcmp and the
 * others use GbkEqualsNoCase. Parsing builds a new document and swaps it in only on success.
 * Handles therefore stay valid across failed loads but not across a successful one.
 */
#include "engine/readers/xml_reader.h"

#include "engine/text/gbk_text.h"
#include "engine/text/number_text.h"
#include "platform/file_io.h"
#include "platform/path_mapping.h"
#include "platform/profile_ini.h"
#include "platform/program_folder.h"

#include <tinyxml.h>

#include <cstring>

namespace engine {
namespace {

const TiXmlElement* Native(XmlElement element) {
    return reinterpret_cast<const TiXmlElement*>(element);
}

XmlElement Handle(const TiXmlElement* element) {
    return reinterpret_cast<XmlElement>(element);
}

// A null wanted name matches every element, which gives the child and sibling look-ups their "any
// element" form.
bool NameMatches(const char* actual, const char* wanted, bool ignore_case) {
    if (wanted == nullptr) {
        return true;
    }
    return ignore_case ? GbkEqualsNoCase(actual, wanted) : std::strcmp(actual, wanted) == 0;
}

// Checks `element` itself first and then each later sibling element, so callers pass the first
// candidate, not the node to start after.
const TiXmlElement* FirstMatchFrom(const TiXmlElement* element, const char* name,
                                   bool ignore_case) {
    for (; element != nullptr; element = element->NextSiblingElement()) {
        if (NameMatches(element->Value(), name, ignore_case)) {
            return element;
        }
    }
    return nullptr;
}

// A null element or a null name finds nothing, so every attribute getter returns its fallback in
// either case.
const TiXmlAttribute* FindAttribute(const TiXmlElement* element, const char* name,
                                    bool ignore_case) {
    if (element == nullptr || name == nullptr) {
        return nullptr;
    }
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        if (NameMatches(a->Name(), name, ignore_case)) {
            return a;
        }
    }
    return nullptr;
}

// Searches depth first over child elements and compares addresses only, so `wanted` is never
// dereferenced, even when it came from an earlier document; the recursion is as deep as the
// element nesting.
bool Contains(const TiXmlNode* node, const void* wanted) {
    for (const TiXmlElement* child = node->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (static_cast<const void*>(child) == wanted || Contains(child, wanted)) {
            return true;
        }
    }
    return false;
}

// Only kEncodingUtf8 forces UTF-8; callers filter through KnownEncoding first, so only
// kEncodingUnknown reaches the other branch.
TiXmlEncoding ParserEncoding(int encoding) {
    return encoding == XmlReader::kEncodingUtf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_UNKNOWN;
}

bool KnownEncoding(int encoding) {
    return encoding == XmlReader::kEncodingUnknown || encoding == XmlReader::kEncodingUtf8;
}

} // namespace

XmlReader::XmlReader() : document_(std::make_unique<TiXmlDocument>()) {}
XmlReader::~XmlReader() = default;

std::unique_ptr<XmlReader> CreateXmlReader() {
    return std::make_unique<XmlReader>();
}

XmlElement XmlReader::LoadXmlFile(const std::string& path, int encoding) {
    if (!KnownEncoding(encoding) || path.empty()) {
        return nullptr;
    }
    // The path is mapped against the program folder before the read; an unreadable file gives null
    // and keeps the current document.
    auto content = platform::ReadWholeFile(platform::MapPath(path, platform::ProgramFolder()));
    if (!content) {
        return nullptr;
    }
    return ParseXml(content->data(), content->size(), encoding);
}

XmlElement XmlReader::ParseXml(const char* text, std::size_t length, int encoding) {
    if (!KnownEncoding(encoding) || text == nullptr) {
        return nullptr;
    }
    // The copy puts a NUL after exactly `length` bytes, because the caller's buffer need not have
    // one.
    std::string terminated(text, length); // the parser reads up to a NUL
    auto document = std::make_unique<TiXmlDocument>();
    document->Parse(terminated.c_str(), nullptr, ParserEncoding(encoding));
    // A document without a root element, such as one parsed from empty text, also counts as a
    // failure, and in both cases the old document is left untouched.
    if (document->Error() || document->RootElement() == nullptr) {
        return nullptr;
    }
    // Replacing the document frees the old one, so every handle taken from it is invalid from here
    // on.
    document_ = std::move(document);
    return RootElement();
}

XmlElement XmlReader::RootElement() const {
    return Handle(document_->RootElement());
}

XmlElement XmlReader::FirstChild(XmlElement element, const char* name) const {
    // With no element the document itself is the parent, and its first child element is the root.
    const TiXmlNode* parent =
        element ? static_cast<const TiXmlNode*>(Native(element)) : document_.get();
    return Handle(FirstMatchFrom(parent->FirstChildElement(), name, false));
}

XmlElement XmlReader::FirstChildElement(XmlElement element, const char* tag) const {
    const TiXmlNode* parent =
        element ? static_cast<const TiXmlNode*>(Native(element)) : document_.get();
    return Handle(FirstMatchFrom(parent->FirstChildElement(), tag, true));
}

XmlElement XmlReader::NextSibling(XmlElement element, const char* name) const {
    if (element == nullptr) {
        return nullptr;
    }
    return Handle(FirstMatchFrom(Native(element)->NextSiblingElement(), name, false));
}

XmlElement XmlReader::NextSiblingElement(XmlElement element, const char* tag) const {
    if (element == nullptr) {
        return nullptr;
    }
    return Handle(FirstMatchFrom(Native(element)->NextSiblingElement(), tag, true));
}

const char* XmlReader::NodeValue(XmlElement element, const char* fallback) const {
    return element ? Native(element)->Value() : fallback;
}

const char* XmlReader::ElementText(XmlElement element, const char* fallback) const {
    if (element == nullptr) {
        return fallback;
    }
    const TiXmlNode* first = Native(element)->FirstChild();
    // Only the first child is examined, so an element or comment in that position gives the
    // fallback even when text follows it.
    const TiXmlText* text = first ? first->ToText() : nullptr;
    return text ? text->Value() : fallback;
}

const char* XmlReader::GetAttributeExact(XmlElement element, const char* name,
                                         const char* fallback) const {
    const TiXmlAttribute* attribute = FindAttribute(Native(element), name, false);
    return attribute ? attribute->Value() : fallback;
}

double XmlReader::GetAttributeExactFloat(XmlElement element, const char* name,
                                         double fallback) const {
    const TiXmlAttribute* attribute = FindAttribute(Native(element), name, false);
    // An existing attribute always goes through ParseLeadingDouble, so non-numeric text gives 0,
    // not the fallback.
    return attribute ? ParseLeadingDouble(attribute->Value(), fallback) : fallback;
}

int XmlReader::GetAttributeExactInt(XmlElement element, const char* name, int fallback) const {
    const TiXmlAttribute* attribute = FindAttribute(Native(element), name, false);
    return attribute ? platform::ParseProfileInt(attribute->Value(), fallback) : fallback;
}

const char* XmlReader::GetAttribute(XmlElement element, const char* name,
                                    const char* fallback) const {
    const TiXmlAttribute* attribute = FindAttribute(Native(element), name, true);
    return attribute ? attribute->Value() : fallback;
}

double XmlReader::GetAttributeFloat(XmlElement element, const char* name, double fallback) const {
    const TiXmlAttribute* attribute = FindAttribute(Native(element), name, true);
    return attribute ? ParseLeadingDouble(attribute->Value(), fallback) : fallback;
}

int XmlReader::GetAttributeInt(XmlElement element, const char* name, int fallback) const {
    const TiXmlAttribute* attribute = FindAttribute(Native(element), name, true);
    return attribute ? platform::ParseProfileInt(attribute->Value(), fallback) : fallback;
}

bool XmlReader::ContainsNode(XmlElement element) const {
    return element != nullptr && Contains(document_.get(), element);
}

} // namespace engine
