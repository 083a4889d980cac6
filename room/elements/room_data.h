#pragma once

// The room's data as the window's elements see it: read under the room's lock, and the
// player order sorted on a header click. The room frame hands them the link's data; a
// benchmark or a test can hand them a model of its own.

#include "room/core/room_link.h"
#include "room/core/room_model.h"

#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

namespace room::elements {

class RoomData {
  public:
    virtual ~RoomData() = default;
    virtual void ReadModel(const std::function<void(const RoomModel&)>& visit) const = 0;
    virtual void Sort(SortColumn column, SortDirection direction) = 0;

    // The visitor's answer, read under the room's lock.
    template <class Visit> auto Read(Visit&& visit) const {
        using Result = std::invoke_result_t<Visit&, const RoomModel&>;
        std::optional<Result> result;
        ReadModel([&](const RoomModel& model) { result.emplace(visit(model)); });
        return std::move(*result);
    }
};

// The data of a live room, behind its link.
class LinkRoomData final : public RoomData {
  public:
    explicit LinkRoomData(RoomLink& link) : link_(link) {}
    void ReadModel(const std::function<void(const RoomModel&)>& visit) const override {
        link_.WithModel([&](const RoomModel& model) {
            visit(model);
            return 0;
        });
    }
    void Sort(SortColumn column, SortDirection direction) override {
        link_.SortPlayers(column, direction);
    }

  private:
    RoomLink& link_;
};

// A model of the caller's own with a lock of its own (benchmarks, tests).
class OwnRoomData final : public RoomData {
  public:
    void ReadModel(const std::function<void(const RoomModel&)>& visit) const override {
        std::lock_guard guard(lock_);
        visit(model_);
    }
    void Sort(SortColumn column, SortDirection direction) override {
        std::lock_guard guard(lock_);
        model_.SortBy(column, direction);
    }
    template <class Change> void Write(Change&& change) {
        std::lock_guard guard(lock_);
        change(model_);
    }

  private:
    mutable std::mutex lock_;
    RoomModel model_;
};

} // namespace room::elements
