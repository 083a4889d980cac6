#pragma once

// Resources: resource files and packs, the resource manager with its textures and animations.

#include "engine/files/combine_path.h"
#include "engine/files/md5.h"
#include "engine/files/resource_file_search.h"
#include "engine/files/resource_files.h"
#include "engine/resources/animation_data.h"
#include "engine/resources/module_resources.h"
#include "engine/resources/resource_manager.h"
#include "engine/resources/resource_name.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_codecs.h"
