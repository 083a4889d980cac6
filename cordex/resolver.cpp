/*
 * Performs name look-ups on one worker thread. Resolve queues a job under mutex_ and signals
 * wake_. Run takes the jobs in arrival order, calls getaddrinfo, and invokes each job's callback
 * on the worker thread with the addresses or with network_link::kErrorResolve. Stop sets
 * stopping_, joins the worker once its current job is finished, and discards the jobs still
 * queued; their callbacks are never called.
 */
#include "cordex/resolver.h"

#include "network_link/link_interface.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace cordex {

// thread_ is the last member declared, so mutex_, wake_ and jobs_ are constructed before Run
// starts.
Resolver::Resolver() : thread_([this] { Run(); }) {}

Resolver::~Resolver() {
    Stop();
}

void Resolver::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Declared before the lock, so queued callbacks are destroyed after the lock is released.
    std::deque<Job> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(jobs_);
}

void Resolver::Resolve(std::string host, std::uint16_t port, Callback callback) {
    {
        std::lock_guard lock(mutex_);
        // A request made after Stop is dropped silently and its callback never runs.
        if (stopping_) {
            return;
        }
        jobs_.push_back(Job{std::move(host), port, std::move(callback)});
    }
    wake_.notify_one();
}

bool Resolver::ParseNumeric(const std::string& host, std::uint16_t port, Address& out) {
    out = Address{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        out.length = sizeof(sockaddr_in);
        return true;
    }
    out = Address{};
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        out.length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

void Resolver::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Checked before a job is taken, so jobs still queued when Stop runs are never
            // started.
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(job.port);
        const int status = getaddrinfo(job.host.c_str(), service.c_str(), &hints, &found);
        std::vector<Address> addresses;
        if (status == 0) {
            for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
                // Entries larger than sockaddr_storage are skipped; the rest keep the order
                // getaddrinfo gave.
                if (a->ai_addrlen <= sizeof(sockaddr_storage)) {
                    Address address;
                    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
                    address.length = a->ai_addrlen;
                    addresses.push_back(address);
                }
            }
            freeaddrinfo(found);
        }
        // The error code depends only on the list: a failed lookup and a lookup that left no
        // usable entry both report kErrorResolve.
        const int error = addresses.empty() ? network_link::kErrorResolve : 0;
        job.callback(std::move(addresses), error);
    }
}

} // namespace cordex
