/*
 * Keeps one registry per resource kind (texture, animation, effect, stream), mapping qualified
 * names "namespace.resname" to entries. Entries come from XML descriptions or direct adds, and
 * each one's object is loaded on its first look-up. Texture and animation entries can instead be
 * queued; LoadPendingResources or LoadNextPendingResource then loads them and moves each into its
 * look-up registry. All state sits in one ResourceManager behind a recursive mutex, created on
 * first use by Manager and never recreated after DestroyResourceManager. A failed load is
 * remembered on its entry and not retried.
 */
#include "engine/resources/resource_manager.h"

#include <malloc.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/files/resource_files.h"
#include "engine/log/engine_log.h"
#include "engine/readers/xml_reader.h"
#include "engine/resources/animation_decoder.h"
#include "engine/resources/module_resources.h"
#include "engine/resources/resource_name.h"
#include "engine/resources/texture_codecs.h"
#include "engine/text/gbk_text.h"
#include "platform/path_mapping.h"

namespace engine {

namespace {

// File name given to entries whose bytes came from memory. Those bytes are not kept, so such an
// entry can never be loaded again.
constexpr const char* kMemoryResource = "[MEMORYRESOURCE]";
constexpr const char* kForbiddenCharacters = "\"\\\",\"/\",\".\"";
// Index i is read as ResourceKind(i) when a description is parsed.
constexpr const char* kKindTags[] = {"texture", "animation", "effect", "stream"};

// Load sets at most one object field, chosen by kind. Object returns the first non-null one.
struct ResourceEntry {
    std::string file_name;
    std::unique_ptr<Texture> texture;
    std::unique_ptr<AnimationData> animation;
    std::unique_ptr<SoundEffect> effect;
    std::unique_ptr<SoundStream> stream;
    // A load that failed is remembered, so the file is not read and logged every frame.
    bool failed = false;

    // Non-null once loaded. Load treats it as the "already loaded" test.
    const void* Object() const {
        if (texture) {
            return texture.get();
        }
        if (animation) {
            return animation.get();
        }
        if (effect) {
            return effect.get();
        }
        return stream.get();
    }
    // Sound objects go to FreeEffect or FreeStream before their pointer is reset. The file name
    // and the failed flag are kept.
    void Release() {
        texture.reset();
        animation.reset();
        if (effect) {
            FreeEffect(*effect);
        }
        effect.reset();
        if (stream) {
            FreeStream(*stream);
        }
        stream.reset();
    }
};

using Registry = std::map<std::string, ResourceEntry>;

// Lookup indexes registries with no check of its own, so callers test the kind here first.
bool ValidKind(ResourceKind kind) {
    return int(kind) >= 0 && int(kind) <= 3;
}

struct MemoryBlock {
    const void* data;
    std::size_t size;
};

class ResourceManager {
  public:
    // Recursive because LoadNextPendingResource holds it while LoadQueued locks it again.
    std::recursive_mutex lock;
    // Queued entries are invisible to Find and HasResource until loaded. LoadDescription still
    // checks them for duplicate names.
    Registry queued_textures;
    Registry queued_animations;
    Registry registries[4];

    Registry& Lookup(ResourceKind kind) { return registries[int(kind)]; }
    // Only textures and animations can be queued. For other kinds this returns null, and Add
    // registers them straight into their look-up registry.
    Registry* Queue(ResourceKind kind) {
        if (kind == ResourceKind::Texture) {
            return &queued_textures;
        }
        if (kind == ResourceKind::Animation) {
            return &queued_animations;
        }
        return nullptr;
    }

    bool Load(ResourceKind kind, const std::string& name, ResourceEntry& entry,
              const MemoryBlock* block);
    const void* Find(ResourceKind kind, const std::string& qualified);
    bool Add(ResourceKind kind, const std::string& qualified, ResourceEntry entry, bool queue);
    int LoadDescription(const char* description, std::size_t length, const char* password,
                        bool queue, int duplicateMode);
    void ReleaseAll();
};

struct ManagerSlot {
    std::mutex lock;
    std::unique_ptr<ResourceManager> manager;
    bool destroyed = false;
};

// The module's one manager: made on first use, never again after it was destroyed.
ManagerSlot& Slot() {
    static ManagerSlot slot;
    return slot;
}

// Returns null after DestroyResourceManager; each public function then returns its failure value.
ResourceManager* Manager() {
    ManagerSlot& slot = Slot();
    std::lock_guard guard(slot.lock);
    if (!slot.manager && !slot.destroyed) {
        slot.manager = std::make_unique<ResourceManager>();
    }
    return slot.manager.get();
}

// A memory block is copied into a string; otherwise the entry's file is read through the resource
// file layer.
std::optional<std::string> SourceBytes(const ResourceEntry& entry, const MemoryBlock* block) {
    if (block) {
        return std::string(static_cast<const char*>(block->data), block->size);
    }
    return ReadResourceFile(entry.file_name);
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Checks run in order: an already loaded entry gives true, a failed one gives false without
// retrying, and a memory entry with no block gives false. Otherwise the entry is decoded by kind
// and its failed flag set from the result.
bool ResourceManager::Load(ResourceKind kind, const std::string& name, ResourceEntry& entry,
                           const MemoryBlock* block) {
    if (entry.Object()) {
        return true;
    }
    if (entry.failed) {
        return false;
    }
    if (!block && entry.file_name == kMemoryResource) {
        return false; // its bytes are gone
    }
    switch (kind) {
    case ResourceKind::Texture: {
        const auto bytes = SourceBytes(entry, block);
        if (bytes) {
            entry.texture = LoadTexture(AsBytes(*bytes));
        }
        // Logs only when bytes were read but could not be decoded; read failures are not logged
        // here.
        if (bytes && !entry.texture) {
            LogPrintf(0, "Can't decode texture %s from '%s'!", name.c_str(),
                      block ? kMemoryResource : entry.file_name.c_str());
        }
        break;
    }
    case ResourceKind::Animation: {
        const auto bytes = SourceBytes(entry, block);
        if (!bytes) {
            break;
        }
        // The packed form is chosen by its leading magic bytes, anything else is parsed as a text
        // script. Both decoders log their own failures.
        entry.animation = IsPackedAnimation(AsBytes(*bytes))
                              ? DecodePackedAnimation(name, AsBytes(*bytes))
                              : DecodeAnimationScript(name, *bytes);
        break;
    }
    case ResourceKind::Effect:
        entry.effect =
            block ? LoadEffect(block->data, block->size) : LoadEffect(entry.file_name.c_str());
        break;
    case ResourceKind::Stream:
        entry.stream =
            block ? LoadStream(block->data, block->size) : LoadStream(entry.file_name.c_str());
        break;
    }
    // The marker makes any later Load without a block refuse instead of reading a file by that
    // name.
    if (block) {
        entry.file_name = kMemoryResource;
    }
    entry.failed = entry.Object() == nullptr;
    return !entry.failed;
}

// The first successful Find reads and decodes the object. Later calls return the cached object, or
// null for an entry whose load failed; such an entry stays registered.
const void* ResourceManager::Find(ResourceKind kind, const std::string& qualified) {
    if (!ValidKind(kind) || qualified.empty()) {
        return nullptr;
    }
    Registry& registry = Lookup(kind);
    const auto it = registry.find(qualified);
    if (it == registry.end()) {
        return nullptr;
    }
    Load(kind, qualified, it->second, nullptr);
    return it->second.Object();
}

bool ResourceManager::Add(ResourceKind kind, const std::string& qualified, ResourceEntry entry,
                          bool queue) {
    if (!ValidKind(kind)) {
        LogPrintf(0, "Resource type error! -> {%s}{%s}", qualified.c_str(),
                  entry.file_name.c_str());
        return false;
    }
    // Find loads an existing entry as a side effect. A name whose load failed counts as absent, so
    // it can be registered again.
    if (Find(kind, qualified)) {
        LogPrintf(0, "添加资源错误,资源管理器中已存在名为[%s]的资源!", qualified.c_str());
        return false;
    }
    // A queue request for a kind that cannot be queued falls back to the look-up registry.
    Registry* target = queue && Queue(kind) ? Queue(kind) : &Lookup(kind);
    (*target)[qualified] = std::move(entry);
    return true;
}

// The drive and folder part of a description's file name, separator included.
std::string BaseDirectory(const std::string& file_name) {
    // For example, "data/ui/res.xml" gives "data/ui/". A name with no separator gives "", so file
    // names are used as written.
    const std::size_t separator = platform::FindLastSeparator(file_name);
    return separator == std::string::npos ? std::string() : file_name.substr(0, separator + 1);
}

// A nonzero length means description is XML text. Zero means it is a file path, and item file
// names are then relative to its folder. An error midway returns 0 but leaves entries registered
// before it in place.
int ResourceManager::LoadDescription(const char* description, std::size_t length,
                                     const char* password, bool queue, int duplicateMode) {
    XmlReader xml;
    XmlElement root = nullptr;
    std::string baseDirectory;
    if (length != 0) {
        root = xml.ParseXml(description, length, XmlReader::kEncodingUnknown);
        if (!root) {
            LogPrintf(0, "XML Loading string parser failure![%d]", int(length));
            return 0;
        }
    } else {
        root = xml.LoadXmlFile(description, XmlReader::kEncodingUnknown);
        if (!root) {
            LogPrintf(0, "XML Loading document parser failure![%s]",
                      MakeResourcePath(description).c_str());
            return 0;
        }
        baseDirectory = BaseDirectory(description);
    }
    // The root must be named resources, ignoring case. Each following sibling element named
    // resources is processed the same way.
    if (!GbkEqualsNoCase(xml.NodeValue(root, ""), "resources")) {
        LogPrintf(0, "XML Loading document parser failure![resources note err]");
        return 0;
    }
    for (XmlElement resources = root; resources;
         resources = xml.NextSiblingElement(resources, "resources")) {
        std::string nameSpace = xml.GetAttribute(resources, "name", "");
        // A resources element with no name attribute uses the public namespace.
        if (nameSpace.empty()) {
            nameSpace = kPublicNameSpace;
        }
        if (!IsPlainResourceName(nameSpace)) {
            LogPrintf(0,
                      "Resources in the name contains illegal characters '%s'! Resource Name "
                      "Space = \"%s\"",
                      kForbiddenCharacters, nameSpace.c_str());
            return 0;
        }
        for (XmlElement packet = xml.FirstChildElement(resources, "packet"); packet;
             packet = xml.NextSiblingElement(packet, "packet")) {
            const std::string file = xml.GetAttribute(packet, "filename", "");
            // Each packet attaches a pack file. A failure is logged and loading goes on.
            if (!AttachPack(MakeResourcePath(file), password, false)) {
                LogPrintf(0, "Can't attach resinfo from '%s'!", file.c_str());
            }
        }
        for (int kind = 0; kind < 4; ++kind) {
            for (XmlElement item = xml.FirstChildElement(resources, kKindTags[kind]); item;
                 item = xml.NextSiblingElement(item, kKindTags[kind])) {
                const std::string file = xml.GetAttribute(item, "filename", "");
                const std::string resName = xml.GetAttribute(item, "resname", "");
                // An item missing filename or resname ends that kind's list within this resources
                // element, skipping the rest of that kind. Other kinds are still read.
                if (file.empty() || resName.empty()) {
                    LogPrintf(0, "加载资源信息时遇到无效文件名或无效资源名!");
                    break;
                }
                const std::string file_name = baseDirectory + file;
                if (!IsPlainResourceName(resName)) {
                    LogPrintf(0,
                              "Resources in the name contains illegal characters '%s'! Resname "
                              "= \"%s\",Filename = \"%s\"",
                              kForbiddenCharacters, resName.c_str(), file_name.c_str());
                    return 0;
                }
                const std::string qualified = nameSpace + "." + resName;
                const ResourceKind resourceKind = ResourceKind(kind);
                Registry* queued = Queue(resourceKind);
                // Both the look-up registry and the queue are checked here, because Add's own Find
                // sees only the look-up registry. In tolerated mode a duplicate is skipped;
                // otherwise the whole load stops with 0.
                if (Lookup(resourceKind).count(qualified) || (queued && queued->count(qualified))) {
                    LogPrintf(
                        0,
                        "资源管理器中存在相同名称的同类型资源! Resname = \"%s\",Filename = \"%s\"",
                        qualified.c_str(), file_name.c_str());
                    if (duplicateMode == kDuplicatesTolerated) {
                        continue;
                    }
                    return 0;
                }
                ResourceEntry entry;
                entry.file_name = file_name;
                if (!Add(resourceKind, qualified, std::move(entry), queue)) {
                    return 0;
                }
            }
        }
    }
    return 1;
}

// Frees every object and forgets every name, queued ones included. The manager itself stays
// usable.
void ResourceManager::ReleaseAll() {
    for (Registry* registry : {&queued_textures, &queued_animations, &registries[0], &registries[1],
                               &registries[2], &registries[3]}) {
        for (auto& [name, entry] : *registry) {
            entry.Release();
        }
        registry->clear();
    }
}

// Loads one detached queued entry and moves it into its look-up registry.
bool LoadQueued(ResourceManager& manager, ResourceKind kind, Registry::node_type node) {
    // Locks once per entry, so other threads can use the manager between loads. On failure the
    // extracted node is destroyed when this returns. If the name reached the look-up registry
    // meanwhile, the insert keeps the existing entry and the node is discarded.
    std::lock_guard guard(manager.lock);
    if (!manager.Load(kind, node.key(), node.mapped(), nullptr)) {
        return false;
    }
    manager.Lookup(kind).insert(std::move(node));
    return true;
}

// Puts detached queue entries back. A name registered again while they were detached
// keeps the newer entry.
void RequeueDetached(ResourceManager& manager, Registry& textures, Registry& animations) {
    std::lock_guard guard(manager.lock);
    // merge moves only names not already queued. A detached entry whose name was queued again
    // stays behind and is discarded with the local map.
    manager.queued_textures.merge(textures);
    manager.queued_animations.merge(animations);
}

} // namespace

int LoadResourceList(const char* description, std::size_t length, const char* password, bool queue,
                     int duplicateMode) {
    ResourceManager* manager = Manager();
    if (!manager || !description) {
        return 0;
    }
    std::lock_guard guard(manager->lock);
    return manager->LoadDescription(description, length, password, queue, duplicateMode);
}

// Posts 0 at the start, 1 with progress per loaded entry, 2 at the end and 3 on failure. Progress
// packs the counter in the high 16 bits and the total in the low 16: entry 3 of 40 gives (3 << 16)
// | 40 = 196648.
int LoadPendingResources(PendingLoadNotifier* notifier) {
    ResourceManager* manager = Manager();
    if (!manager) {
        return 0;
    }
    // The queues are detached first: a message dispatched below may register resources.
    Registry textures, animations;
    {
        std::lock_guard guard(manager->lock);
        textures.swap(manager->queued_textures);
        animations.swap(manager->queued_animations);
    }
    // The total is counted once. Entries queued during the loop go to the manager's own queues and
    // are not loaded by this call.
    const int total = int(textures.size() + animations.size());
    int counter = 0;
    if (notifier) {
        notifier->Post(0, 0);
    }
    for (auto [queue, kind] : {std::pair{&textures, ResourceKind::Texture},
                               std::pair{&animations, ResourceKind::Animation}}) {
        while (!queue->empty()) {
            // Each pass extracts the map's first node, so entries load in name order.
            if (!LoadQueued(*manager, kind, queue->extract(queue->begin()))) {
                // Only the queue being walked is dropped; what waits behind it is handed
                // back, so a later bulk load still finds it.
                queue->clear();
                RequeueDetached(*manager, textures, animations);
                if (notifier) {
                    notifier->Post(3, 0);
                }
                return 0;
            }
            // Progress is posted only when DispatchOneWaiting returns false.
            if (notifier && !notifier->DispatchOneWaiting()) {
                notifier->Post(1, (counter << 16) | (total & 0xFFFF));
            }
            ++counter;
        }
    }
    if (notifier) {
        notifier->Post(2, 0);
    }
    return 1;
}

// Loads one queued entry, textures before animations. Returns how many remain queued, so 0 after
// the last one. Returns -1 when nothing is queued, when there is no manager, or on a failed load,
// which also drops the rest of that queue.
int LoadNextPendingResource() {
    ResourceManager* manager = Manager();
    if (!manager) {
        return -1;
    }
    std::lock_guard guard(manager->lock);
    for (auto [queue, kind] : {std::pair{&manager->queued_textures, ResourceKind::Texture},
                               std::pair{&manager->queued_animations, ResourceKind::Animation}}) {
        if (queue->empty()) {
            continue;
        }
        if (!LoadQueued(*manager, kind, queue->extract(queue->begin()))) {
            queue->clear();
            return -1;
        }
        return int(manager->queued_textures.size() + manager->queued_animations.size());
    }
    return -1;
}

int PendingResourceCount() {
    ResourceManager* manager = Manager();
    if (!manager) {
        return 0;
    }
    std::lock_guard guard(manager->lock);
    return int(manager->queued_textures.size() + manager->queued_animations.size());
}

// The name is qualified before look-up, and a registered entry is loaded on demand.
const void* GetResource(ResourceKind kind, std::string_view name) {
    ResourceManager* manager = Manager();
    if (!manager) {
        return nullptr;
    }
    std::lock_guard guard(manager->lock);
    return manager->Find(kind, QualifyResourceName(name));
}

const Texture* GetTexture(std::string_view name) {
    return static_cast<const Texture*>(GetResource(ResourceKind::Texture, name));
}

const AnimationData* GetAnimation(std::string_view name) {
    return static_cast<const AnimationData*>(GetResource(ResourceKind::Animation, name));
}

const SoundEffect* GetEffect(std::string_view name) {
    return static_cast<const SoundEffect*>(GetResource(ResourceKind::Effect, name));
}

SoundStream* GetStream(std::string_view name) {
    return const_cast<SoundStream*>(
        static_cast<const SoundStream*>(GetResource(ResourceKind::Stream, name)));
}

// Counts only the look-up registry and loads nothing. Queued names are not found; names whose load
// failed still count.
int HasResource(ResourceKind kind, std::string_view name) {
    ResourceManager* manager = Manager();
    if (!manager || !ValidKind(kind)) {
        return 0;
    }
    std::lock_guard guard(manager->lock);
    return manager->Lookup(kind).count(QualifyResourceName(name)) ? 1 : 0;
}

// A size of 0 means source is a NUL-terminated file name to load from. Otherwise source holds the
// bytes, which are decoded at once and not kept. If the load fails, nothing is registered.
int AddResource(ResourceKind kind, std::string_view name, const void* source, std::size_t size) {
    ResourceManager* manager = Manager();
    const std::string qualified = QualifyResourceName(name);
    if (!manager || qualified.empty() || !source) {
        return 0;
    }
    std::lock_guard guard(manager->lock);
    const std::string file_name = size == 0 ? static_cast<const char*>(source) : "";
    if (!ValidKind(kind)) {
        LogPrintf(0, "Resource type error! -> {%s}{%s}", qualified.c_str(), file_name.c_str());
        return 0;
    }
    // An already loaded resource of that name is kept. One whose earlier load failed is replaced
    // below.
    if (manager->Find(kind, qualified)) {
        LogPrintf(0, "添加资源错误,资源管理器中已存在名为[%s]的资源!", qualified.c_str());
        return 0;
    }
    ResourceEntry entry;
    entry.file_name = file_name;
    const MemoryBlock block{source, size};
    if (!manager->Load(kind, qualified, entry, size ? &block : nullptr)) {
        LogPrintf(0, "为 Resname = \"%s\",FileName = \"%s\" 创建资源指针时失败!", qualified.c_str(),
                  file_name.c_str());
        return 0;
    }
    manager->Lookup(kind)[qualified] = std::move(entry);
    return 1;
}

// Returns 0 at once if the name already resolves, and GetResource loads that entry as a side
// effect. Otherwise the module's embedded bytes are used.
int AddModuleResource(ResourceKind kind, std::string_view name, std::string_view type, int id) {
    if (GetResource(kind, name)) {
        return 0;
    }
    const auto bytes = FindModuleResource(type, id);
    if (bytes.empty()) {
        return 0;
    }
    return AddResource(kind, name, bytes.data(), bytes.size());
}

int ReleaseAllResources() {
    if (ResourceManager* manager = Manager()) {
        std::lock_guard guard(manager->lock);
        manager->ReleaseAll();
    }
    return 1;
}

// The manager is taken out under the slot lock, then released under its own lock and destroyed at
// the end of this scope. From then on Manager returns null.
void DestroyResourceManager() {
    ManagerSlot& slot = Slot();
    std::unique_ptr<ResourceManager> manager;
    {
        std::lock_guard guard(slot.lock);
        manager = std::move(slot.manager);
        slot.destroyed = true;
    }
    if (manager) {
        std::lock_guard guard(manager->lock);
        manager->ReleaseAll();
    }
}

// Calling Manager creates it if needed. malloc_trim(0) then returns free heap memory to the
// system.
void TrimWorkingSet() {
    Manager();
    malloc_trim(0);
}

} // namespace engine
