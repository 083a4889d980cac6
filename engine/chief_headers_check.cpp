// Built with every build: each chief header must stand on its own, since modules include
// them first and alone.
#include "engine/application.h"
#include "engine/download.h"
#include "engine/elements.h"
#include "engine/log.h"
#include "engine/painter.h"
#include "engine/readers.h"
#include "engine/resources.h"
#include "engine/sound.h"
#include "engine/web_view.h"
