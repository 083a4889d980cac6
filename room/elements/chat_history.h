#pragma once

// The chat history of the right-hand column: a web view over the element showing the page
// "ChatView.html" with every chat line, tip and notice appended as an escaped HTML
// fragment. Lines are collected as they come and written once per turn of the main loop,
// and the history keeps only its newest lines, so a flood of chat neither grows memory nor
// stalls the window. Links of the room's own lines ("CALLFRIEND:<key>") raise event 22306
// (number id, area number); nothing else in the page navigates.

#include "engine/ui/element.h"
#include "engine/window_host/web_view.h"
#include "platform/window/window.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace room::elements {

inline constexpr int kEventCallFriend = 22306;

class ChatHistory : public engine::Element {
  public:
    static constexpr std::size_t kKeptLines = 400;

    explicit ChatHistory(std::string programFolder);
    ~ChatHistory() override;

    // A line in the colour (ARGB); UTF-8 text from anywhere, escaped here.
    void WriteLine(std::string_view utf8, std::uint32_t argb);
    // A fragment the room built itself (its own markup, players' texts escaped already).
    void WriteOwnHtml(std::string html);
    void Clear();
    // Lines written so far and lines in the page now, for tests and benchmarks.
    std::size_t LinesWritten() const;
    // The page's text, for tests (main thread).
    std::string PageText() const;

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    void OnMove(int x, int y) override;
    void OnSize(int width, int height) override;
    void OnShow(bool visible) override;

    class Document; // the web view and the lines waiting for it; main thread

  private:
  public:
    // Puts the web view over the element again (after a parent moved).
    void Reposition() { PlaceView(); }

  private:
    void PlaceView();

    std::string program_folder_;
    std::shared_ptr<Document> document_;
    bool view_started_ = false;
};

} // namespace room::elements
