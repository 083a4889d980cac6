#pragma once

#include "lobby/update/game_key_file.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace lobby::update {

// MD5 over data that arrives in pieces, such as a download on its way to disk.
class Md5Stream {
  public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    void Add(const void* data, std::size_t size);
    Md5Digest Finish();

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// MD5 of a whole file on disk; no value when it cannot be read.
std::optional<Md5Digest> Md5OfFile(const std::string& nativePath);

} // namespace lobby::update
