// Elements that take their pictures from texture and animation resources by name.
#include "engine/resources/resource_manager.h"
#include "engine/resources/texture_codecs.h"
#include "engine/ui/element.h"
#include "engine/ui/element_picture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A 40 x 10 texture and an animation of its five 8 x 10 cells, registered once.
void RegisterPictures() {
    // Tests in one process share the resource registry, so registration happens once. The texture
    // is added before the animation, so once the animation exists, both resources do.
    if (HasResource(ResourceKind::Animation, "ElemResAnim")) {
        return;
    }
    auto t = Texture::Create(40, 10);
    // The texture goes through the raw codec and AddResource, so it is loaded from bytes like any
    // stored resource.
    const auto bytes = EncodeRawTexture(*t);
    // ASSERT_EQ in a void helper returns only from the helper; the calling test carries on and
    // reports the failure.
    ASSERT_EQ(AddResource(ResourceKind::Texture, "ElemResTex", bytes.data(), bytes.size()), 1);
    std::string script = "<animation>";
    // Frame i cuts x = i * 8 with width 8, so the five frames tile the 40-pixel texture. Its x
    // offset equals i, so frame 1 has bounds 8,0,8,10 and offset 1,0.
    for (int i = 0; i < 5; ++i) {
        script += "<aniframe texture=\"ElemResTex\" bounds=\"" + std::to_string(i * 8) +
                  ",0,8,10\" offset=\"" + std::to_string(i) + ",0\"/>";
    }
    script += "</animation>";
    ASSERT_EQ(AddResource(ResourceKind::Animation, "ElemResAnim", script.data(), script.size()), 1);
}

TEST(ElementPictures, CreateFromAnimationTakesTheFramesAndSizeAskedFor) {
    RegisterPictures();
    struct Case {
        const char* name;
        const char* animation;
        int first, count, width, height;
        bool created;
        int frames, expect_width, expect_height, second_offset_x;
    };
    // A first and count of 0 take every frame, and a width or height of 0 keeps the frame size of
    // 8 x 10. The run from 1 of 2 frames has frame 2 second, with offset 2. The qualified run 3..4
    // has frame 4 second, with offset 4. The run from frame 4 of 3 frames passes the fifth frame
    // and is refused. A refused element keeps 1 x 1 and no frames.
    const Case cases[] = {
        {"all frames at the animation's size", "ElemResAnim", 0, 0, 0, 0, true, 5, 8, 10, 1},
        {"a run from the middle", "ElemResAnim", 1, 2, 0, 0, true, 2, 8, 10, 2},
        {"a width of its own", "ElemResAnim", 0, 0, 30, 0, true, 5, 30, 10, 1},
        {"a run past the last frame", "ElemResAnim", 4, 3, 0, 0, false, 0, 1, 1, 0},
        {"a missing animation", "NoSuchElemAnim", 0, 0, 0, 0, false, 0, 1, 1, 0},
        {"the qualified name", "PUBLIC.ElemResAnim", 3, 2, 0, 0, true, 2, 8, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element e;
        EXPECT_EQ(
            e.CreateFromAnimation("e", c.animation, c.first, c.count, c.width, c.height, nullptr),
            c.created);
        EXPECT_EQ(e.IsCreated(), c.created);
        EXPECT_EQ(e.FrameCount(), c.frames);
        EXPECT_EQ(e.Width(), c.expect_width);
        EXPECT_EQ(e.Height(), c.expect_height);
        if (c.created) {
            EXPECT_EQ(e.GetPictureKind(), PictureKind::Animation);
            // The name is stored as passed, "PUBLIC." prefix included.
            EXPECT_EQ(e.PictureName(), c.animation);
            EXPECT_EQ(e.Picture()->Frame(1)->offset_x, c.second_offset_x);
            // Every frame refers to the same registered texture object.
            EXPECT_EQ(e.Picture()->Frame(0)->source.texture, GetTexture("ElemResTex"));
        } else {
            EXPECT_EQ(e.GetPictureKind(), PictureKind::None);
        }
    }
}

TEST(ElementPictures, CreationRefusesAnElementThatIsCreatedOrHasAPicture) {
    RegisterPictures();
    Element created;
    ASSERT_TRUE(created.Create("c", 5, 5, nullptr));
    // A second creation is refused, and no frames are added.
    EXPECT_FALSE(created.CreateSkinned("c", "ElemResAnim", nullptr));
    EXPECT_EQ(created.FrameCount(), 0);

    Element pictured;
    // A picture set before creation blocks CreateFromTexture, and the element stays uncreated.
    ASSERT_TRUE(pictured.SetAnimation("ElemResAnim", 0, 0, false));
    EXPECT_FALSE(pictured.CreateFromTexture("p", "ElemResTex", 0, 0, 0, 0, nullptr));
    EXPECT_FALSE(pictured.IsCreated());

    Element skinned;
    ASSERT_TRUE(skinned.CreateSkinned("button", "ElemResAnim", nullptr));
    EXPECT_EQ(skinned.FrameCount(), 4); // the four states
    // The width comes from the 8-pixel animation frames.
    EXPECT_EQ(skinned.Width(), 8);
}

TEST(ElementPictures, TexturesGiveOneFrameOfTheRectangleAsked) {
    RegisterPictures();
    struct Case {
        const char* name;
        const char* texture;
        int x, y, width, height;
        bool ok;
        int frame_width, frame_height;
    };
    // A width and height of 0 take the whole 40 x 10 texture. The missing texture leaves an
    // element of 1 x 1.
    const Case cases[] = {
        {"whole texture", "ElemResTex", 0, 0, 0, 0, true, 40, 10},
        {"a cell", "ElemResTex", 8, 2, 12, 6, true, 12, 6},
        {"a missing texture", "NoSuchElemTex", 0, 0, 0, 0, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element made;
        EXPECT_EQ(made.CreateFromTexture("t", c.texture, c.x, c.y, c.width, c.height, nullptr),
                  c.ok);
        EXPECT_EQ(made.Width(), c.frame_width);
        EXPECT_EQ(made.Height(), c.frame_height);
        Element resized;
        // Created at 3 x 3 first, so a width change after SetTexture can only come from the
        // texture rectangle.
        resized.Create("r", 3, 3, nullptr);
        EXPECT_EQ(resized.SetTexture(c.texture, c.x, c.y, c.width, c.height, 2, 3, 300, true),
                  c.ok);
        if (c.ok) {
            EXPECT_EQ(resized.Width(), c.frame_width);
            const PictureFrame* frame = resized.Picture()->Frame(0);
            EXPECT_EQ(frame->source.x, c.x);
            EXPECT_EQ(frame->source.alpha, 255); // 300 is held to the top
            // The seventh argument appears as the frame's offset_y.
            EXPECT_EQ(frame->offset_y, 3);
            EXPECT_EQ(resized.GetPictureKind(), PictureKind::Texture);
        } else {
            // A failed SetTexture leaves the earlier 3 x 3 size in place.
            EXPECT_EQ(resized.Width(), 3);
        }
    }
}

} // namespace
} // namespace engine
