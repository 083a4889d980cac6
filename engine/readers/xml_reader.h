#pragma once

#include <cstddef>
#include <memory>
#include <string>

class TiXmlDocument;

namespace engine {

// An element of an XmlReader's document, valid until the reader is destroyed or loads
// another document.
struct XmlNode;
using XmlElement = const XmlNode*;

// One parsed XML document with look-ups that skip declarations, comments and text, and
// case-insensitive variants (ASCII letters only, GBK characters compared as they are).
// Texts are returned as they stand in the document (GBK for the system's documents).
class XmlReader {
  public:
    static constexpr int kEncodingUnknown = 0; // the parser decides
    static constexpr int kEncodingUtf8 = 1;

    XmlReader();
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Reads and parses a file (a Windows-style or native path; relative paths start at the
    // program folder). Any encoding other than the two above fails without reading. Gives
    // the root element, or null when the file cannot be read or parsed, in which case the
    // previous document stays.
    XmlElement LoadXmlFile(const std::string& path, int encoding);
    XmlElement ParseXml(const char* text, std::size_t length, int encoding);

    XmlElement RootElement() const;
    // `element` null stands for the document; `name` null for any element.
    XmlElement FirstChild(XmlElement element, const char* name = nullptr) const;
    XmlElement FirstChildElement(XmlElement element, const char* tag = nullptr) const;
    XmlElement NextSibling(XmlElement element, const char* name = nullptr) const;
    XmlElement NextSiblingElement(XmlElement element, const char* tag = nullptr) const;

    // The tag name.
    const char* NodeValue(XmlElement element, const char* fallback) const;
    // The text of the first child when that child is text.
    const char* ElementText(XmlElement element, const char* fallback) const;

    const char* GetAttributeExact(XmlElement element, const char* name, const char* fallback) const;
    double GetAttributeExactFloat(XmlElement element, const char* name, double fallback) const;
    int GetAttributeExactInt(XmlElement element, const char* name, int fallback) const;
    const char* GetAttribute(XmlElement element, const char* name, const char* fallback) const;
    double GetAttributeFloat(XmlElement element, const char* name, double fallback) const;
    int GetAttributeInt(XmlElement element, const char* name, int fallback) const;

    // Whether `element` is an element of the current document (never dereferences it).
    bool ContainsNode(XmlElement element) const;

  private:
    std::unique_ptr<TiXmlDocument> document_;
};

std::unique_ptr<XmlReader> CreateXmlReader();

} // namespace engine
