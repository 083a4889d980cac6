/*
 * Loads Shared.so from a folder, calls its exported entry function to get the shared-data
 * interface, and wraps that interface's block handles in SharedBlock objects. A null interface_
 * marks a failed load, with the reason kept in error_, and then Create and Open return empty
 * blocks. SharedBlock is move-only: a move leaves the source empty, and Reset or destruction
 * closes a live handle through the interface, so each handle is closed once.
 */
#include "game_launch/shared_data_library.h"

#include <utility>

namespace game_launch {

SharedDataLibrary::SharedDataLibrary(const std::string& folder) {
    std::string path = folder;
    // A separator is added only when missing, so "/opt/x" and "/opt/x/" both give
    // "/opt/x/Shared.so".
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += "Shared.so";
    if (!module_.Load(path)) {
        error_ = module_.Error();
        return;
    }
    auto entry = module_.SymbolAs<shared_data::InterfaceFunction>(shared_data::kInterfaceName);
    interface_ = entry != nullptr ? entry() : nullptr;
    if (interface_ == nullptr) {
        error_ = "Shared.so has no " + std::string(shared_data::kInterfaceName);
    }
}

SharedBlock SharedDataLibrary::Create(const std::string& name, std::int32_t size) {
    if (interface_ == nullptr) {
        return {};
    }
    return SharedBlock(interface_, interface_->Create(name.c_str(), size, 0));
}

SharedBlock SharedDataLibrary::Open(const std::string& name) {
    if (interface_ == nullptr) {
        return {};
    }
    return SharedBlock(interface_, interface_->Open(name.c_str()));
}

SharedBlock::SharedBlock(shared_data::SharedDataInterface* library, std::int32_t handle)
    : library_(handle == shared_data::kNoBlock ? nullptr : library), handle_(handle) {}

SharedBlock::SharedBlock(SharedBlock&& other) noexcept
    : library_(std::exchange(other.library_, nullptr)),
      handle_(std::exchange(other.handle_, shared_data::kNoBlock)) {}

SharedBlock& SharedBlock::operator=(SharedBlock&& other) noexcept {
    if (this != &other) {
        // Closes this block's own handle before taking over the other's, so no handle is lost.
        Reset();
        library_ = std::exchange(other.library_, nullptr);
        handle_ = std::exchange(other.handle_, shared_data::kNoBlock);
    }
    return *this;
}

SharedBlock::~SharedBlock() {
    Reset();
}

std::span<std::uint8_t> SharedBlock::Bytes() const {
    if (library_ == nullptr) {
        return {};
    }
    auto* data = static_cast<std::uint8_t*>(library_->Data(handle_));
    std::int32_t size = library_->Size(handle_);
    // A null pointer or a size of zero or less gives an empty span.
    if (data == nullptr || size <= 0) {
        return {};
    }
    return {data, static_cast<std::size_t>(size)};
}

void SharedBlock::Reset() {
    if (library_ != nullptr) {
        library_->Close(handle_);
    }
    library_ = nullptr;
    handle_ = shared_data::kNoBlock;
}

} // namespace game_launch
