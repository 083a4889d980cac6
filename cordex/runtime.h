#pragma once

#include "cordex/reactor.h"
#include "cordex/resolver.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace cordex {

class LinkObject;
class WebTransfers;

// Everything one loading of the library owns: the event thread, the resolver, the web
// transfers and every object handed out. Created by the first KVXStartup, destroyed by
// the last KVXCleanup.
class Runtime {
  public:
    Runtime();
    ~Runtime();

    Reactor& reactor() { return reactor_; }
    Resolver& resolver() { return resolver_; }
    WebTransfers& web() { return *web_; }
    std::chrono::milliseconds connect_timeout() const { return connect_timeout_; }

    // Makes an object of `kind`; the runtime holds it until Release.
    void* MakeObject(int kind);
    // Drops the runtime's hold on an object (its Release).
    void Forget(LinkObject* object);

  private:
    Reactor reactor_;
    Resolver resolver_;
    std::shared_ptr<WebTransfers> web_;
    std::chrono::milliseconds connect_timeout_;
    std::mutex objects_mutex_;
    std::unordered_map<LinkObject*, std::shared_ptr<LinkObject>> objects_;
};

// Common base of the objects KVXInterface hands out.
class LinkObject {
  public:
    virtual ~LinkObject() = default;
    // Called once at cleanup for objects never released: stop, deliver nothing more.
    virtual void Shutdown() = 0;
    // The pointer KVXInterface returns (the interface table).
    virtual void* InterfacePointer() = 0;
};

} // namespace cordex
