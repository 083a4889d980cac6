#pragma once

// The readers of XML documents and INI files, with case-insensitive look-ups.

#include "engine/readers/ini_file.h"
#include "engine/readers/xml_reader.h"
#include "engine/text/gbk_text.h"
#include "engine/text/number_text.h"
