/*
 * Exercises XmlReader against one GBK document that mixes a declaration, comments, stray text,
 * names that differ only in case, and non-ASCII names. The fixture parses that document afresh for
 * each test. The tests compare exact with case-insensitive look-ups and check text and number
 * extraction. They also check which handles ContainsNode accepts after a second parse, that failed
 * parses keep the previous document, and that loading works through a Windows-style path.
 */
#include "engine/readers/xml_reader.h"

#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

using test::ScratchFolder;
using test::WriteWholeFile;

// GBK: "\xD7\xCA\xD4\xB4" is a two-character name; "\x81\x41" and "\x81\x61" are two
// different characters whose trail bytes look like 'A' and 'a'.
const char kDocument[] = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                         "<!-- skin description -->\n"
                         "<resources>\n"
                         "  <!-- textures first -->\n"
                         "  <Texture filename=\"Btn.png\" Width=\"12abc\" Alpha=\"0.75\"/>\n"
                         "  some text\n"
                         "  <texture FileName=\"Back.png\" Width=\" -7\" Alpha=\"x\"/>\n"
                         "  <Group>\xD7\xCA\xD4\xB4</Group>\n"
                         "  <Mixed><b/>tail</Mixed>\n"
                         "  <\x81\x41 id=\"1\"/>\n"
                         "</resources>\n";

class XmlReaderTest : public testing::Test {
  protected:
    void SetUp() override {
        // kEncodingUnknown leaves the choice to the parser rather than forcing UTF-8.
        root_ = reader_->ParseXml(kDocument, std::strlen(kDocument), XmlReader::kEncodingUnknown);
        ASSERT_NE(root_, nullptr);
    }
    std::unique_ptr<XmlReader> reader_ = CreateXmlReader();
    XmlElement root_ = nullptr;
};

TEST_F(XmlReaderTest, CaseInsensitiveLookupsFindWhatExactOnesDoNot) {
    EXPECT_EQ(reader_->RootElement(), root_);
    EXPECT_EQ(reader_->FirstChildElement(nullptr, "Resources"), root_);
    // FirstChild matches names exactly, so the capitalised name misses "resources", while
    // FirstChildElement ignores case and finds it.
    EXPECT_EQ(reader_->FirstChild(nullptr, "Resources"), nullptr);
    EXPECT_EQ(reader_->FirstChild(nullptr, "resources"), root_);
    EXPECT_EQ(reader_->FirstChild(nullptr), root_); // declaration and comment skipped

    XmlElement first = reader_->FirstChild(root_);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(reader_->NodeValue(first, "?"), "Texture");
    XmlElement second = reader_->NextSibling(first); // comment and text skipped
    EXPECT_STREQ(reader_->NodeValue(second, "?"), "texture");
    // The later "texture" differs in case, so an exact search for "Texture" after `first` finds
    // nothing.
    EXPECT_EQ(reader_->NextSibling(first, "Texture"), nullptr);
    EXPECT_EQ(reader_->NextSiblingElement(first, "TEXTURE"), second);
    EXPECT_EQ(reader_->FirstChildElement(root_, "group"), reader_->FirstChild(root_, "Group"));
    // A null tag accepts any element, so the element after `second` is Group.
    EXPECT_EQ(reader_->NextSiblingElement(second, nullptr), reader_->FirstChild(root_, "Group"));

    EXPECT_STREQ(reader_->GetAttribute(first, "FileName", "none"), "Btn.png");
    // "FileName" differs in case from the first element's "filename", so only the case-insensitive
    // look-up finds it.
    EXPECT_STREQ(reader_->GetAttributeExact(first, "FileName", "none"), "none");
    EXPECT_STREQ(reader_->GetAttributeExact(second, "FileName", "none"), "Back.png");
}

TEST_F(XmlReaderTest, GbkTrailBytesAreNotCaseFolded) {
    // The second name differs from the first only in a trail byte that looks like a lower-case
    // letter; it must find nothing, so case folding has to leave GBK trail bytes alone.
    EXPECT_NE(reader_->FirstChildElement(root_, "\x81\x41"), nullptr);
    EXPECT_EQ(reader_->FirstChildElement(root_, "\x81\x61"), nullptr);
}

TEST_F(XmlReaderTest, TextsAndNumbers) {
    XmlElement first = reader_->FirstChild(root_);
    XmlElement second = reader_->NextSibling(first);
    EXPECT_STREQ(reader_->ElementText(reader_->FirstChild(root_, "Group"), "-"),
                 "\xD7\xCA\xD4\xB4");
    // The first child of Mixed is the element b, not the text "tail", so the fallback comes back.
    EXPECT_STREQ(reader_->ElementText(reader_->FirstChild(root_, "Mixed"), "-"), "-");
    EXPECT_STREQ(reader_->NodeValue(nullptr, "none"), "none");

    // "12abc" yields its leading 12, and " -7" yields its value after the space.
    EXPECT_EQ(reader_->GetAttributeInt(first, "width", 0), 12);
    EXPECT_EQ(reader_->GetAttributeExactInt(second, "Width", 0), -7);
    EXPECT_EQ(reader_->GetAttributeInt(first, "Height", 99), 99);
    EXPECT_DOUBLE_EQ(reader_->GetAttributeFloat(first, "alpha", 1.0), 0.75);
    // The attribute exists with the text "x", so it parses to 0 rather than to the fallback; the
    // next exact look-up misses "Alpha" and gives the fallback.
    EXPECT_DOUBLE_EQ(reader_->GetAttributeExactFloat(second, "Alpha", 1.0), 0.0);
    EXPECT_DOUBLE_EQ(reader_->GetAttributeExactFloat(second, "alpha", 1.0), 1.0);
}

TEST_F(XmlReaderTest, ContainsNodeOnlyForElementsOfTheCurrentDocument) {
    XmlElement group = reader_->FirstChild(root_, "Group");
    EXPECT_TRUE(reader_->ContainsNode(group));
    EXPECT_TRUE(reader_->ContainsNode(root_));
    EXPECT_FALSE(reader_->ContainsNode(nullptr));

    const char other[] = "<a><b/></a>";
    // The second parse replaces the document, so the earlier `group` handle no longer belongs to
    // it, while the child of the new root does.
    ASSERT_NE(reader_->ParseXml(other, std::strlen(other), XmlReader::kEncodingUtf8), nullptr);
    EXPECT_FALSE(reader_->ContainsNode(group));
    EXPECT_TRUE(reader_->ContainsNode(reader_->FirstChild(reader_->RootElement())));
}

TEST_F(XmlReaderTest, BadInputFailsAndKeepsTheDocument) {
    const char broken[] = "<a><b></a>";
    EXPECT_EQ(reader_->ParseXml(broken, std::strlen(broken), 0), nullptr);
    EXPECT_EQ(reader_->ParseXml("", 0, 0), nullptr);
    // Encoding 2 is neither of the known values, so it fails before any parsing.
    EXPECT_EQ(reader_->ParseXml(kDocument, std::strlen(kDocument), 2), nullptr);
    // After every failed parse, the first document and its handles remain in place.
    EXPECT_EQ(reader_->RootElement(), root_);
    EXPECT_TRUE(reader_->ContainsNode(root_));
}

TEST(XmlReaderFile, LoadsWindowsStylePathsIgnoringCaseAndRefusesUnknownEncodings) {
    ScratchFolder folder;
    WriteWholeFile(folder.path() / "config" / "column.xml", kDocument);
    auto reader = CreateXmlReader();
    // The path differs from the written file in letter case and in separators, so the successful
    // load shows that Windows-style paths are mapped without regard to case.
    std::string windows_path = folder.slash() + "Config\\COLUMN.xml";
    // An unknown encoding fails without reading, so the fresh reader still has no root on the next
    // line.
    EXPECT_EQ(reader->LoadXmlFile(windows_path, 2), nullptr);
    EXPECT_EQ(reader->RootElement(), nullptr);
    XmlElement root = reader->LoadXmlFile(windows_path, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(reader->NodeValue(root, ""), "resources");
    EXPECT_EQ(reader->LoadXmlFile(folder.slash() + "missing.xml", 0), nullptr);
}

} // namespace
} // namespace engine
