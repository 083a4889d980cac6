/*
 * Decodes animations from XML scripts or from packed bytes into AnimationData, and encodes them
 * back into the packed form. Scripts are parsed by a local XmlReader and walked frame element by
 * frame element, with tag and attribute names matched without case and with alternative attribute
 * names. Packed data is read through a bounds-checked cursor: a 32-byte header followed by
 * length-prefixed frame records. Both decoders log and return null on the first problem, and
 * qualified texture and effect names must still fit the 64-byte fields. EncodePackedAnimation
 * writes the layout that DecodePackedAnimation reads.
 */
#include "engine/resources/animation_decoder.h"

#include <cstring>

#include "engine/log/engine_log.h"
#include "engine/readers/xml_reader.h"
#include "engine/resources/little_endian.h"
#include "engine/resources/resource_name.h"
#include "engine/text/gbk_text.h"
#include "engine/text/number_text.h"

namespace engine {

namespace {

// The header holds the magic, three fields the decoder skips, then width, height, clip and frame
// count (4 + 12 + 16 bytes); the smallest frame, 49 bytes, is a record whose three names are
// empty.
constexpr std::size_t kPackedHeaderSize = 32;
// Record length, three name lengths, five values, alpha, three values.
constexpr std::size_t kSmallestPackedFrame = 4 + 12 + 20 + 1 + 12;

// Up to `count` comma-separated integers; missing parts are 0.
template <std::size_t N> void ParseIntegers(const char* text, std::int32_t (&out)[N]) {
    // For N = 4, "10,20" gives 10, 20, 0, 0; parts beyond N are ignored, a part without digits
    // (including an empty one) gives 0, and null text leaves all zeros.
    std::memset(out, 0, sizeof out);
    if (!text) {
        return;
    }
    std::string_view rest(text);
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t comma = rest.find(',');
        out[i] = std::int32_t(ParseLeadingLong(rest.substr(0, comma), 0));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
}

bool IsSet(const char* text) {
    return text && *text;
}

std::unique_ptr<AnimationData> DecodeScriptDocument(std::string_view name, const XmlReader& xml,
                                                    XmlElement root) {
    const std::string nameText(name);
    // The first element must be "animation"; tag names are matched without case.
    if (!root || !GbkEqualsNoCase(xml.NodeValue(root, ""), "animation")) {
        LogPrintf(0, "获取动画 %s 的数据失败!", nameText.c_str());
        return nullptr;
    }
    std::int32_t size[2];
    // A missing size leaves both values 0, which makes Width and Height fall back to the first
    // frame.
    ParseIntegers(xml.GetAttribute(root, "size", nullptr), size);
    const bool clip = xml.GetAttributeInt(root, "clip", 0) != 0;
    XmlElement frame = xml.FirstChildElement(root, "aniframe");
    if (!frame) {
        LogPrintf(0, "获取动画 %s 的帧数据失败!(size=%d,%d)", nameText.c_str(), size[0], size[1]);
        return nullptr;
    }
    std::vector<FrameDefinition> frames;
    // Only aniframe elements are taken, in document order, and `index` counts them for the log
    // message.
    for (int index = 0; frame; frame = xml.NextSiblingElement(frame, "aniframe"), ++index) {
        FrameDefinition definition;
        const char* keyword = xml.GetAttribute(frame, "keyword", nullptr);
        // A keyword that is not a plain resource name is dropped, which leaves the field empty,
        // while a plain one that is too long fails the whole decode.
        if (IsSet(keyword) && IsPlainResourceName(keyword) &&
            !FrameDefinition::SetName(definition.keyword, keyword)) {
            LogPrintf(0, "获取动画 %s 的数据失败!", nameText.c_str());
            return nullptr;
        }
        const char* texture = xml.GetAttribute(frame, "texture", nullptr);
        // "texture" wins, and "texresname" is read only when "texture" is missing or empty; a
        // frame with neither fails.
        if (!IsSet(texture)) {
            texture = xml.GetAttribute(frame, "texresname", nullptr);
        }
        if (!IsSet(texture) ||
            !FrameDefinition::SetName(definition.texture_name, QualifyResourceName(texture))) {
            LogPrintf(0, "创建动画 %s 的第 %d 帧时获取纹理失败!", nameText.c_str(), index);
            return nullptr;
        }
        const char* bounds = xml.GetAttribute(frame, "bounds", nullptr);
        if (!IsSet(bounds)) {
            bounds = xml.GetAttribute(frame, "texrange", nullptr);
        }
        std::int32_t rect[4];
        // Bounds give x, y, width and height in that order, and missing parts are 0.
        ParseIntegers(bounds, rect);
        definition.x = rect[0];
        definition.y = rect[1];
        definition.width = rect[2];
        definition.height = rect[3];
        // The integer is cut to its low byte, so 300 becomes 44.
        definition.alpha = std::uint8_t(xml.GetAttributeInt(frame, "alpha", 0));
        std::int32_t offset[2];
        ParseIntegers(xml.GetAttribute(frame, "offset", nullptr), offset);
        definition.offset_x = offset[0];
        definition.offset_y = offset[1];
        const char* sleep = xml.GetAttribute(frame, "sleep", nullptr);
        // A present but empty "sleep" still wins over "waittime" and gives 0; "waittime" is read
        // only when "sleep" is absent, and with neither attribute the empty text gives 0.
        definition.delay = std::int32_t(
            ParseLeadingLong(sleep ? sleep : xml.GetAttribute(frame, "waittime", ""), 0));
        const char* effect = xml.GetAttribute(frame, "effect", nullptr);
        if (IsSet(effect) &&
            !FrameDefinition::SetName(definition.effect_name, QualifyResourceName(effect))) {
            LogPrintf(0, "获取动画 %s 的数据失败!", nameText.c_str());
            return nullptr;
        }
        frames.push_back(definition);
    }
    return std::make_unique<AnimationData>(size[0], size[1], clip, std::move(frames));
}

// Reads packed fields; every read is checked against the end of the data.
class PackedReader {
  public:
    // The cursor starts at 0, and each read advances it only when enough bytes remain.
    explicit PackedReader(std::span<const std::uint8_t> data) : data_(data) {}
    bool U32(std::uint32_t& value) {
        if (data_.size() - position_ < 4) {
            return false;
        }
        value = le::Load32(data_.data() + position_);
        position_ += 4;
        return true;
    }
    bool I32(std::int32_t& value) {
        std::uint32_t raw;
        if (!U32(raw)) {
            return false;
        }
        value = std::int32_t(raw);
        return true;
    }
    bool U8(std::uint8_t& value) {
        if (position_ == data_.size()) {
            return false;
        }
        value = data_[position_++];
        return true;
    }
    // A length-prefixed text of at most 63 bytes.
    bool Text(std::string& text) {
        std::uint32_t length;
        // The length must leave room for the terminating NUL of a name field and must not pass the
        // end of the data; a refused text fails the frame.
        if (!U32(length) || length >= FrameDefinition::kNameSize ||
            length > data_.size() - position_) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(data_.data() + position_), length);
        position_ += length;
        return true;
    }
    std::size_t Remaining() const { return data_.size() - position_; }
    void Skip(std::size_t n) { position_ += n; }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};

// Fields are read in the order EncodePackedAnimation writes them, and any short read fails the
// frame. The keyword is stored as read, texture and effect names are qualified, and empty texture
// and effect names stay empty.
bool ReadPackedFrame(PackedReader& in, FrameDefinition& frame) {
    std::uint32_t recordLength;
    std::string keyword, texture, effect;
    if (!in.U32(recordLength) || !in.Text(keyword) || !in.Text(texture) ||
        !in.I32(frame.reserved) || !in.I32(frame.x) || !in.I32(frame.y) || !in.I32(frame.width) ||
        !in.I32(frame.height) || !in.U8(frame.alpha) || !in.I32(frame.offset_x) ||
        !in.I32(frame.offset_y) || !in.I32(frame.delay) || !in.Text(effect)) {
        return false;
    }
    if (!FrameDefinition::SetName(frame.keyword, keyword)) {
        return false;
    }
    // A qualified name that no longer fits the field is refused rather than cut, which
    // would point at another texture.
    if (!texture.empty() &&
        !FrameDefinition::SetName(frame.texture_name, QualifyResourceName(texture))) {
        return false;
    }
    if (!effect.empty() &&
        !FrameDefinition::SetName(frame.effect_name, QualifyResourceName(effect))) {
        return false;
    }
    return true;
}

// No terminator follows the text, which matches how PackedReader::Text reads it back.
void PutText(std::vector<std::uint8_t>& out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::uint8_t prefix[4];
    le::Store32(prefix, std::uint32_t(length));
    out.insert(out.end(), prefix, prefix + 4);
    out.insert(out.end(), text, text + length);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t bytes[4];
    le::Store32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

} // namespace

bool IsPackedAnimation(std::span<const std::uint8_t> data) {
    // Compares the first four bytes with the magic that EncodePackedAnimation writes.
    return data.size() >= 4 && std::memcmp(data.data(),
                                           "\x89"
                                           "ANI",
                                           4) == 0;
}

std::unique_ptr<AnimationData> DecodeAnimationScript(std::string_view name, std::string_view text) {
    const std::string nameText(name);
    if (text.empty()) {
        LogPrintf(0, "加载动画 %s 时动画脚本异常!", nameText.c_str());
        return nullptr;
    }
    XmlReader xml;
    // The reader is local to this call, and the decoded frames hold copies of the names, not
    // handles into it.
    XmlElement root = xml.ParseXml(text.data(), text.size(), XmlReader::kEncodingUnknown);
    if (!root) {
        LogPrintf(0, "动画解析器加载 resname=%s 失败![memory err]", nameText.c_str());
        return nullptr;
    }
    return DecodeScriptDocument(name, xml, root);
}

std::unique_ptr<AnimationData> DecodeAnimationScriptFile(std::string_view name,
                                                         const std::string& path) {
    const std::string nameText(name);
    if (path.empty()) {
        LogPrintf(0, "加载动画 %s 时动画脚本异常!", nameText.c_str());
        return nullptr;
    }
    XmlReader xml;
    // LoadXmlFile maps the path, so it may be Windows-style or relative to the program folder.
    XmlElement root = xml.LoadXmlFile(path, XmlReader::kEncodingUnknown);
    if (!root) {
        LogPrintf(0, "动画解析器加载 resname=%s 失败![script=%s]", nameText.c_str(), path.c_str());
        return nullptr;
    }
    return DecodeScriptDocument(name, xml, root);
}

std::unique_ptr<AnimationData> DecodePackedAnimation(std::string_view name,
                                                     std::span<const std::uint8_t> data) {
    const std::string nameText(name);
    if (data.empty()) {
        LogPrintf(0, "加载动画 %s 时动画数据异常!", nameText.c_str());
        return nullptr;
    }
    PackedReader in(data);
    // Checking for at least 32 bytes here means the four header reads below cannot run short.
    if (data.size() < kPackedHeaderSize || !IsPackedAnimation(data)) {
        LogPrintf(0, "加载动画 %s 时动画数据异常!", nameText.c_str());
        return nullptr;
    }
    // Skips the magic and the three fields that EncodePackedAnimation fills from the kScript
    // constants.
    in.Skip(16);
    std::int32_t width, height, clip;
    std::uint32_t count;
    in.I32(width);
    in.I32(height);
    in.I32(clip);
    in.U32(count);
    if (count == 0) {
        LogPrintf(0, "获取动画 %s 的帧数据失败!(size=%d,%d)", nameText.c_str(), width, height);
        return nullptr;
    }
    // A count that the data cannot hold is refused before anything is allocated.
    if (count > in.Remaining() / kSmallestPackedFrame) {
        LogPrintf(0, "加载动画 %s 时动画数据异常!", nameText.c_str());
        return nullptr;
    }
    // Frames start default-constructed, so fields a record leaves alone, such as empty texture or
    // effect names, stay zero.
    std::vector<FrameDefinition> frames(count);
    for (FrameDefinition& frame : frames) {
        if (!ReadPackedFrame(in, frame)) {
            LogPrintf(0, "加载动画 %s 时动画数据异常!", nameText.c_str());
            return nullptr;
        }
    }
    // Any nonzero clip value reads as true.
    return std::make_unique<AnimationData>(width, height, clip != 0, std::move(frames));
}

std::vector<std::uint8_t> EncodePackedAnimation(const AnimationData& animation) {
    std::vector<std::uint8_t> out{0x89, 'A', 'N', 'I'};
    Put32(out, AnimationData::kScriptTag);
    Put32(out, AnimationData::kScriptVersion);
    Put32(out, AnimationData::kScriptRecordSize);
    // The declared sizes are written rather than Width and Height, so a 0 size survives a round
    // trip.
    Put32(out, std::uint32_t(animation.DeclaredWidth()));
    Put32(out, std::uint32_t(animation.DeclaredHeight()));
    Put32(out, animation.Clip() ? 1 : 0);
    Put32(out, std::uint32_t(animation.FrameCount()));
    for (int i = 0; i < animation.FrameCount(); ++i) {
        const FrameDefinition& f = *animation.GetFrameDefinition(i);
        // Each record is built separately so that its byte length can be written before it.
        std::vector<std::uint8_t> record;
        PutText(record, f.keyword);
        PutText(record, f.texture_name);
        for (std::int32_t v : {f.reserved, f.x, f.y, f.width, f.height}) {
            Put32(record, std::uint32_t(v));
        }
        record.push_back(f.alpha);
        for (std::int32_t v : {f.offset_x, f.offset_y, f.delay}) {
            Put32(record, std::uint32_t(v));
        }
        PutText(record, f.effect_name);
        Put32(out, std::uint32_t(record.size()));
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

} // namespace engine
