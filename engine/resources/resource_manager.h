#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/resources/animation_data.h"
#include "engine/resources/texture.h"
#include "engine/sound/sound_system.h"

// The module's registry of named textures, animations, sound effects and streams, filled
// from XML resource descriptions and loaded in bulk or on first look-up. Names are
// qualified ("PUBLIC.Btn"); a name without '.' is in the name space "PUBLIC". Safe to use
// from the module's UI thread and its frame threads.
namespace engine {

enum class ResourceKind : int { Texture = 0, Animation = 1, Effect = 2, Stream = 3 };

// Progress of bulk loading for a splash window: Post receives (0, 0) at the start,
// (1, counter << 16 | total) after each resource, (2, 0) at the end and (3, 0) on failure.
// DispatchOneWaiting handles one waiting message of the window, if any, and says whether
// there was one; it is called without any lock of the manager held.
class PendingLoadNotifier {
  public:
    virtual ~PendingLoadNotifier() = default;
    virtual void Post(int step, int value) = 0;
    virtual bool DispatchOneWaiting() = 0;
};

// Duplicate modes of LoadResourceList.
inline constexpr int kDuplicatesAbort = 0;
inline constexpr int kDuplicatesTolerated = 2;

// `description`: a file name (length 0) or XML text of `length` bytes. `queue`: textures
// and animations wait for bulk loading. 1 / 0.
int LoadResourceList(const char* description, std::size_t length, const char* password, bool queue,
                     int duplicateMode);
int LoadPendingResources(PendingLoadNotifier* notifier);
// Loads the first queued resource; the number still queued, or -1 (failure or nothing).
int LoadNextPendingResource();
int PendingResourceCount();

// The loaded object, loading it on first use; null when missing or when loading failed
// (a failed resource is not read again).
const void* GetResource(ResourceKind kind, std::string_view name);
const Texture* GetTexture(std::string_view name);
const AnimationData* GetAnimation(std::string_view name);
const SoundEffect* GetEffect(std::string_view name);
SoundStream* GetStream(std::string_view name);
int HasResource(ResourceKind kind, std::string_view name);

// `source` is a file name when `size` is 0, else a memory block of `size` bytes.
int AddResource(ResourceKind kind, std::string_view name, const void* source, std::size_t size);
// From the module's compiled-in resources (see module_resources.h). 0, silently, when the
// name is registered already.
int AddModuleResource(ResourceKind kind, std::string_view name, std::string_view type, int id);

int ReleaseAllResources();
// Releases everything; the manager cannot be made again afterwards.
void DestroyResourceManager();
// Gives freed memory back to the system.
void TrimWorkingSet();

} // namespace engine
