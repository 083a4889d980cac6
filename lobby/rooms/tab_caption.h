#pragma once

#include "platform/text/gbk_text.h"

namespace lobby::rooms {

// A room tab's caption: a caption shorter than 11 bytes stays whole; a longer one is
// cut after the first whole characters whose length exceeds 7 bytes (8 bytes, or 9 when a
// double-byte character straddles the limit) and followed by "...".
platform::GbkText CutTabCaption(const platform::GbkText& caption);

} // namespace lobby::rooms
