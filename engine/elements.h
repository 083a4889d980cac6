#pragma once

// Elements and controls: the element tree, pictures, animations and the skinned controls.

#include "engine/animation/animation_player.h"
#include "engine/ui/element.h"
#include "engine/ui/element_picture.h"
#include "engine/ui/element_root.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_edit_box.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_scroll_bar.h"
#include "engine/ui/ui_sliced_panel.h"
#include "engine/ui/ui_slider.h"
