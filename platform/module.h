#pragma once

#include <string>

namespace platform {

// A shared library loaded by path with its own symbols kept private (RTLD_LOCAL), so that
// each module's copy of the engine stays its own. Unloaded when the object goes.
class Module {
  public:
    Module() = default;
    // Loads at once (RTLD_NOW): a missing symbol fails here, not at the first call.
    explicit Module(const std::string& nativePath);
    ~Module();
    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool Load(const std::string& nativePath);
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }

    // The address of an exported symbol, or nullptr.
    void* Symbol(const char* name) const;
    template <typename Function> Function SymbolAs(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }

    // Why the last Load or Symbol failed; empty after a success.
    const std::string& Error() const { return error_; }

  private:
    void* handle_ = nullptr;
    mutable std::string error_;
};

} // namespace platform
