/*
 * Drives the resource manager only through its public functions, covering descriptions read from a
 * file or from XML text, queued versus immediate registration, duplicate modes, name
 * qualification, remembered failures, memory and compiled-in module resources, one-by-one and bulk
 * loading with progress posts, concurrent look-ups and destruction. Every test shares the one
 * process-wide registry, so each uses its own "Rm" names and name spaces. Tests that assert an
 * empty queue at their start depend on earlier tests leaving nothing queued. DescriptionFolder
 * puts copies of texture files into a scratch folder, and RecordingNotifier records progress posts
 * and imitates waiting window messages.
 */
#include "engine/resources/resource_manager.h"

#include "engine/resources/module_resources.h"
#include "engine/resources/texture_codecs.h"
#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace engine {
namespace {

// The fixture directory ends in '/', so a file name is appended directly.
const std::string kTextures = std::string(LOBBY_TEST_DATA_DIR) + "/textures/";

// Keeps each Post in call order; DispatchOneWaiting uses up the `waiting` count and returns true
// while messages remain, which lets a test make the manager dispatch a message instead of posting.
struct RecordingNotifier : PendingLoadNotifier {
    std::vector<std::pair<int, int>> posts;
    int waiting = 0; // messages "waiting" in the window's queue
    void Post(int step, int value) override { posts.emplace_back(step, value); }
    bool DispatchOneWaiting() override {
        if (waiting == 0) {
            return false;
        }
        --waiting;
        return true;
    }
};

// A folder with texture files and a description next to them.
class DescriptionFolder {
  public:
    // Copies the four texture files the descriptions refer to, including the undecodable
    // bad_8bit.bmp, so descriptions can name them by a path inside the scratch folder.
    DescriptionFolder() {
        for (const char* file : {"rgba.png", "rgb24.bmp", "raw_zlib.qim", "bad_8bit.bmp"}) {
            std::filesystem::copy_file(kTextures + file, folder_.path() / file);
        }
    }
    // Returns the written file's path inside the folder, ready to pass to LoadResourceList with
    // length 0.
    std::string Write(const std::string& name, const std::string& xml) {
        test::WriteWholeFile(folder_.path() / name, xml);
        return folder_.slash() + name;
    }
    const test::ScratchFolder& Folder() const { return folder_; }

  private:
    test::ScratchFolder folder_;
};

TEST(ResourceManager, DescriptionFromFileQueuesThenLoadsInBulk) {
    DescriptionFolder folder;
    const std::string description = folder.Write("Res.xml", R"(<resources>
          <texture filename="rgba.png" resname="RmBulkA"/>
          <texture filename="rgb24.bmp" resname="RmBulkB"/>
          <animation filename="anim.xml" resname="RmBulkAnim"/>
        </resources>
        <Resources name="RmSkin">
          <texture filename="raw_zlib.qim" resname="Back"/>
        </Resources>)");
    folder.Write("anim.xml", R"(<animation><aniframe texture="RmBulkA"/></animation>)");
    const int before = PendingResourceCount();
    // Length 0 makes the string a file name; queue=true holds textures and animations back for
    // bulk loading.
    ASSERT_EQ(LoadResourceList(description.c_str(), 0, "", true, kDuplicatesAbort), 1);
    // Four entries wait: the two public textures, the animation and the RmSkin texture, so both
    // top-level elements, including the capitalised <Resources>, are read; `before` absorbs
    // anything another test left queued.
    EXPECT_EQ(PendingResourceCount(), before + 4);
    // Queued resources are registered nowhere a look-up sees.
    EXPECT_EQ(GetTexture("RmBulkA"), nullptr);
    EXPECT_EQ(HasResource(ResourceKind::Texture, "RmSkin.Back"), 0);

    RecordingNotifier notifier;
    notifier.waiting = 1;
    ASSERT_EQ(LoadPendingResources(&notifier), 1);
    EXPECT_EQ(PendingResourceCount(), 0);
    const int total = before + 4;
    // One start post, one end post and one per resource, less the one turn that dispatched the
    // waiting message: with nothing queued before, 2 + 4 - 1 = 5 posts.
    ASSERT_EQ(notifier.posts.size(), 2u + std::size_t(total) - 1);
    EXPECT_EQ(notifier.posts.front(), std::make_pair(0, 0));
    // The first resource found a waiting message and dispatched it instead of posting.
    EXPECT_EQ(notifier.posts[1], std::make_pair(1, (1 << 16) | total));
    EXPECT_EQ(notifier.posts.back(), std::make_pair(2, 0));

    const Texture* a = GetTexture("RmBulkA");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Width(), 5);
    EXPECT_EQ(a->At(0, 0), 0xFFFF0000u);
    // The unqualified and the "PUBLIC."-qualified name resolve to the same object.
    EXPECT_EQ(GetTexture("PUBLIC.RmBulkA"), a);
    EXPECT_EQ(GetTexture("rmbulka"), nullptr); // names are case-sensitive
    ASSERT_NE(GetTexture("RmSkin.Back"), nullptr);
    EXPECT_EQ(GetTexture("RmSkin.Back")->At(1, 1), 0xFF463C32u);
    ASSERT_NE(GetAnimation("RmBulkAnim"), nullptr);
    // Texture names inside animation frames are stored qualified.
    EXPECT_STREQ(GetAnimation("RmBulkAnim")->GetFrameDefinition(0)->texture_name, "PUBLIC.RmBulkA");
    EXPECT_EQ(HasResource(ResourceKind::Texture, "RmSkin.Back"), 1);
    // Look-ups are per kind: a texture named Back is no animation named Back.
    EXPECT_EQ(HasResource(ResourceKind::Animation, "RmSkin.Back"), 0);
}

TEST(ResourceManager, DuplicatesNamesAndMissingAttributes) {
    DescriptionFolder folder;
    const std::string dir = folder.Folder().slash();
    const std::string first =
        "<resources name='RmDup'><texture filename='" + dir + "rgba.png' resname='T'/></resources>";
    ASSERT_EQ(LoadResourceList(first.c_str(), first.size(), nullptr, false, kDuplicatesAbort), 1);
    // The same name again: aborts in mode 0, skipped in mode 2; another kind is no duplicate.
    const std::string again = "<resources name='RmDup'><texture filename='" + dir +
                              "rgb24.bmp' resname='T'/><texture filename='" + dir +
                              "rgb24.bmp' resname='U'/><animation filename='x' resname='T'/>"
                              "</resources>";
    // U comes after the duplicate T, and it is not registered once mode 0 gives up.
    EXPECT_EQ(LoadResourceList(again.c_str(), again.size(), nullptr, false, kDuplicatesAbort), 0);
    EXPECT_EQ(HasResource(ResourceKind::Texture, "RmDup.U"), 0);
    EXPECT_EQ(LoadResourceList(again.c_str(), again.size(), nullptr, false, kDuplicatesTolerated),
              1);
    EXPECT_EQ(HasResource(ResourceKind::Texture, "RmDup.U"), 1);
    EXPECT_EQ(HasResource(ResourceKind::Animation, "RmDup.T"), 1);
    // 0x801E140A is the semi-transparent pixel of rgba.png; rgb24.bmp would have alpha 0xFF here.
    EXPECT_EQ(GetTexture("RmDup.T")->At(3, 0), 0x801E140Au); // still the first file

    // A texture without resname stops the textures, not the other kinds.
    const std::string partial = "<resources name='RmPart'><texture filename='a.png'/>"
                                "<texture filename='" +
                                dir +
                                "rgba.png' resname='Later'/>"
                                "<animation filename='x' resname='Anim'/></resources>";
    // The list as a whole still succeeds: only the texture entries stop at the one without
    // resname.
    EXPECT_EQ(LoadResourceList(partial.c_str(), partial.size(), nullptr, false, 0), 1);
    EXPECT_EQ(HasResource(ResourceKind::Texture, "RmPart.Later"), 0);
    EXPECT_EQ(HasResource(ResourceKind::Animation, "RmPart.Anim"), 1);

    // Refused in turn for a name space holding '.', resource names holding '.' or '/', a wrong
    // root element and unterminated XML.
    const char* refused[] = {
        "<resources name='Bad.Space'><texture filename='a' resname='x'/></resources>",
        "<resources name='RmBad'><texture filename='a' resname='a.b'/></resources>",
        "<resources name='RmBad'><texture filename='a' resname='a/b'/></resources>",
        "<notresources/>",
        "<resources",
    };
    for (const char* xml : refused) {
        EXPECT_EQ(LoadResourceList(xml, std::strlen(xml), nullptr, false, 0), 0) << xml;
    }
    // A missing description file fails like bad XML.
    EXPECT_EQ(LoadResourceList((dir + "missing.xml").c_str(), 0, nullptr, false, 0), 0);
}

TEST(ResourceManager, AFailedLoadIsRememberedNotRetried) {
    DescriptionFolder folder;
    const std::string path = folder.Folder().slash() + "later.png";
    // The file is called later.png but holds the undecodable bitmap; it is registered without
    // being read, because queue is false and decoding waits for the first look-up.
    std::filesystem::copy_file(kTextures + "bad_8bit.bmp", path);
    const std::string xml =
        "<resources><texture filename='" + path + "' resname='RmLater'/></resources>";
    ASSERT_EQ(LoadResourceList(xml.c_str(), xml.size(), nullptr, false, 0), 1);
    EXPECT_EQ(GetTexture("RmLater"), nullptr);
    // Even once the file is good, the failed entry is not read again every frame.
    std::filesystem::copy_file(kTextures + "rgba.png", path,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(GetTexture("RmLater"), nullptr);
    EXPECT_EQ(HasResource(ResourceKind::Texture, "RmLater"), 1);
}

TEST(ResourceManager, AddResourceAndModuleResources) {
    const std::string png = test::ReadWholeFile(kTextures + "rgba.png");
    EXPECT_EQ(AddResource(ResourceKind::Texture, "RmMem", png.data(), png.size()), 1);
    // A second add under the same name is refused, not replaced.
    EXPECT_EQ(AddResource(ResourceKind::Texture, "RmMem", png.data(), png.size()), 0);
    // Memory resources are decoded when added, so undecodable bytes are refused at once.
    EXPECT_EQ(AddResource(ResourceKind::Texture, "RmGarbage", "garbage", 7), 0);
    EXPECT_EQ(AddResource(ResourceKind(7), "RmKind", png.data(), png.size()), 0);
    EXPECT_EQ(AddResource(ResourceKind::Texture, "", png.data(), png.size()), 0);
    const std::string file = kTextures + "rgb24.bmp";
    // Size 0 makes `source` a path, as in the description files.
    EXPECT_EQ(AddResource(ResourceKind::Texture, "RmFile", file.c_str(), 0), 1);
    EXPECT_EQ(GetTexture("RmFile")->Height(), 3);

    // Module resources are static arrays that live as long as the module.
    static const std::string kBlob = png;
    // Registered as "PNG" but looked up as "png" below, so the type matches without regard to
    // case.
    RegisterModuleResource("PNG", 135, reinterpret_cast<const std::uint8_t*>(kBlob.data()),
                           kBlob.size());
    EXPECT_EQ(AddModuleResource(ResourceKind::Texture, "RmDefault", "png", 135), 1);
    EXPECT_EQ(AddModuleResource(ResourceKind::Texture, "RmDefault", "PNG", 135), 0); // present
    // An id with nothing registered gives 0, as does a name already present the line before.
    EXPECT_EQ(AddModuleResource(ResourceKind::Texture, "RmNone", "PNG", 999), 0);
    EXPECT_EQ(GetTexture("PUBLIC.RmDefault")->Width(), 5);
}

TEST(ResourceManager, ResourcesCompiledIntoTheProgram) {
    // The test program carries gray.png as ("PNG", 126), compiled in by the build.
    const std::string file = test::ReadWholeFile(kTextures + "gray.png");
    // "Png" finds the resource built in as "PNG"; a different id or type finds nothing.
    const auto embedded = FindModuleResource("Png", 126);
    ASSERT_EQ(embedded.size(), file.size());
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(),
                           reinterpret_cast<const std::uint8_t*>(file.data())));
    EXPECT_TRUE(FindModuleResource("PNG", 127).empty());
    EXPECT_TRUE(FindModuleResource("BMP", 126).empty());
    ASSERT_EQ(AddModuleResource(ResourceKind::Texture, "RmEmbedded", "PNG", 126), 1);
    const Texture* texture = GetTexture("RmEmbedded");
    ASSERT_NE(texture, nullptr);
    // Decoding the same bytes directly must give the same size and pixels as the registered module
    // resource.
    const auto direct =
        LoadTexture({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(texture->Width(), direct->Width());
    EXPECT_EQ(texture->At(0, 0), direct->At(0, 0));
}

TEST(ResourceManager, NextPendingResourceOneByOne) {
    DescriptionFolder folder;
    const std::string dir = folder.Folder().slash();
    const std::string xml = "<resources name='RmNext'><texture filename='" + dir +
                            "rgba.png' resname='A'/><texture filename='" + dir +
                            "rgb24.bmp' resname='B'/><texture filename='" + dir +
                            "bad_8bit.bmp' resname='C'/></resources>";
    ASSERT_EQ(PendingResourceCount(), 0);
    ASSERT_EQ(LoadResourceList(xml.c_str(), xml.size(), nullptr, true, 0), 1);
    // Each call returns how many entries are still queued after it: 3 queued gives 2, then 1.
    EXPECT_EQ(LoadNextPendingResource(), 2);
    EXPECT_NE(GetTexture("RmNext.A"), nullptr);
    EXPECT_EQ(LoadNextPendingResource(), 1);
    // C fails to decode, so -1 is returned and the rest of its queue is dropped, not kept for a
    // retry.
    EXPECT_EQ(LoadNextPendingResource(), -1); // C does not decode: its queue is emptied
    EXPECT_EQ(PendingResourceCount(), 0);
    EXPECT_EQ(LoadNextPendingResource(), -1);

    const std::string failing = "<resources name='RmFail'><texture filename='" + dir +
                                "bad_8bit.bmp' resname='Bad'/></resources>";
    ASSERT_EQ(LoadResourceList(failing.c_str(), failing.size(), nullptr, true, 0), 1);
    RecordingNotifier notifier;
    // A failed bulk load returns 0 and ends with the failure post (3, 0) instead of (2, 0).
    EXPECT_EQ(LoadPendingResources(&notifier), 0);
    EXPECT_EQ(notifier.posts.back(), std::make_pair(3, 0));
}

// A failed bulk load empties only the queue it was walking: animations still wait after a
// texture failed, and a later bulk load finishes them.
TEST(ResourceManager, FailedBulkLoadEmptiesOnlyTheQueueItWalked) {
    DescriptionFolder folder;
    const std::string dir = folder.Folder().slash();
    // anim.xml names a texture "Any" that is never registered, yet the animation still loads in
    // both cases.
    folder.Write("anim.xml", R"(<animation><aniframe texture="Any"/></animation>)");
    struct Case {
        const char* group;
        const char* texture;   // besides a good one named "Good"
        const char* animation; // besides a good one named "Anim"
        int still_queued;
        bool good_texture_loaded;
    };
    // The first case fails in the texture queue, so Good after Bad never loads and both animations
    // stay queued; the second fails in the animation queue after every texture loaded, leaving
    // nothing queued.
    const Case cases[] = {
        {"RmFailTex", "bad_8bit.bmp", "anim.xml", 2, false},
        {"RmFailAnim", "rgb24.bmp", "no_such_anim.xml", 0, true},
    };
    ASSERT_EQ(PendingResourceCount(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const std::string xml = std::string("<resources name='") + c.group +
                                "'><texture filename='" + dir + c.texture +
                                "' resname='Bad'/><texture filename='" + dir +
                                "rgba.png' resname='Good'/><animation filename='" + dir +
                                "anim.xml' resname='Anim'/><animation filename='" + dir +
                                c.animation + "' resname='Other'/></resources>";
        ASSERT_EQ(LoadResourceList(xml.c_str(), xml.size(), nullptr, true, 0), 1);
        // Exactly four, which needs the queue to be empty when the loop starts and after each
        // case.
        ASSERT_EQ(PendingResourceCount(), 4);
        RecordingNotifier notifier;
        EXPECT_EQ(LoadPendingResources(&notifier), 0);
        EXPECT_EQ(notifier.posts.back(), std::make_pair(3, 0));
        EXPECT_EQ(PendingResourceCount(), c.still_queued);
        EXPECT_EQ(GetTexture(std::string(c.group) + ".Good") != nullptr, c.good_texture_loaded);
        // What was left queued loads on the next bulk load.
        EXPECT_EQ(LoadPendingResources(nullptr), 1);
        EXPECT_EQ(PendingResourceCount(), 0);
        EXPECT_NE(GetAnimation(std::string(c.group) + ".Anim"), nullptr);
    }
}

TEST(ResourceManager, LookupsFromSeveralThreads) {
    DescriptionFolder folder;
    const std::string dir = folder.Folder().slash();
    std::string xml = "<resources name='RmThreads'>";
    // Odd indices use PNG and even ones the raw format, so both decoders run concurrently.
    for (int i = 0; i < 16; ++i) {
        xml += "<texture filename='" + dir + (i % 2 ? "rgba.png" : "raw_zlib.qim") +
               "' resname='T" + std::to_string(i) + "'/>";
    }
    xml += "</resources>";
    ASSERT_EQ(LoadResourceList(xml.c_str(), xml.size(), nullptr, false, 0), 1);
    std::vector<std::thread> threads;
    // Each thread writes only slots t * 16 + i, so the vector needs no lock.
    std::vector<const Texture*> seen(4 * 16);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 16; ++i) {
                seen[std::size_t(t * 16 + i)] = GetTexture("RmThreads.T" + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(seen[std::size_t(i)], nullptr);
        for (int t = 1; t < 4; ++t) {
            // The same pointer from all four threads shows that concurrent first look-ups yield
            // one object per name.
            EXPECT_EQ(seen[std::size_t(t * 16 + i)], seen[std::size_t(i)]); // loaded once
        }
    }
}

TEST(ResourceManager, DestroyedManagerIsNotMadeAgain) {
    // EXPECT_EXIT runs the body in a child process, so destroying the shared manager leaves the
    // other tests untouched; exit code 0 means destruction dropped RmGone and a later add did not
    // bring the manager back.
    EXPECT_EXIT(
        {
            const std::string png = test::ReadWholeFile(kTextures + "rgba.png");
            const bool added = AddResource(ResourceKind::Texture, "RmGone", png.data(), png.size());
            DestroyResourceManager();
            const bool gone =
                GetTexture("RmGone") == nullptr &&
                AddResource(ResourceKind::Texture, "RmGone", png.data(), png.size()) == 0;
            std::exit(added && gone ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace engine
