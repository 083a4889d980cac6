#include "login_panel/hardware_code.h"

#include <cstdio>

namespace login_panel {
namespace {

char ProcessorCharacter(const HardwareFacts& facts) {
    if (facts.processorCount <= 1)
        return static_cast<char>(facts.vendorEbx & 0xFF);
    return static_cast<char>('0' + facts.processorCount);
}

std::string DiskPart(const std::string& serial) {
    constexpr size_t width = 16;
    if (serial.empty())
        return std::string(width, '0');
    if (serial.size() >= width)
        return serial.substr(serial.size() - width);
    return std::string(width - serial.size(), ' ') + serial;
}

} // namespace

std::string HardwareCode(const HardwareFacts& facts) {
    char hex[25];
    std::snprintf(hex, sizeof hex, "%08x%08x%08x", facts.leaf1Edx, facts.leaf1Eax, facts.leaf3Edx);
    std::string code(1, ProcessorCharacter(facts));
    code += hex;
    code += DiskPart(facts.diskSerial);
    return code;
}

} // namespace login_panel
