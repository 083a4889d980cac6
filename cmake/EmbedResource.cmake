# Script mode: writes a C++ source that holds the bytes of INPUT and registers them as the
# module resource (TYPE, ID) before main. Run by lobby_embed_resource.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
    message(FATAL_ERROR "embedded resource ${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT} by cmake/EmbedResource.cmake; do not edit.
#include \"engine/resources/module_resources.h\"

namespace {

const std::uint8_t kBytes[] = {
    ${bytes}
};

const bool kRegistered =
    (engine::RegisterModuleResource(\"${TYPE}\", ${ID}, kBytes, sizeof kBytes), true);

} // namespace
")
