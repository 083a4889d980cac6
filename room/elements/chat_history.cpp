/*
 * Shows the chat history in a web view held in a child window of the room window. The ChatHistory
 * element owns a shared Document. Lines written from any thread are queued under the Document's
 * lock, and the first line since the last flush posts a single Flush task to the main loop; Flush
 * adds the lines to the page as "div.l" elements, removes the oldest beyond kKeptLines and
 * scrolls. The first OnSize under a RootWindow posts Start, which makes the host window and, on
 * the GTK backend only, the web view; every move, resize or show passes the rectangle and
 * visibility to Place. Without a view, a flush takes the queued lines and shows nothing.
 * Navigation is cancelled except for about:blank, and call-friend links become kEventCallFriend on
 * the element.
 */
#include "room/elements/chat_history.h"

#include "engine/ui/element_root.h"
#include "engine/window_host/root_window.h"
#include "platform/file_io.h"
#include "platform/path_mapping.h"
#include "platform/text/code_page.h"
#include "platform/window/controls.h"
#include "platform/window/module_work/module_work.h"
#include "room/window/chat_fragment.h"

namespace room::elements {

namespace {

// What the page looks like when "ChatView.html" is missing.
constexpr const char* kFallbackPage =
    "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\">"
    "</head><body style=\"font:12px sans-serif;margin:4px\"></body></html>";

} // namespace

// Everything here runs on the main thread except Queue and Written, which take the lock.
class ChatHistory::Document : public engine::WebViewSink,
                              public std::enable_shared_from_this<Document> {
  public:
    Document(std::string page, engine::Element& owner) : page_(std::move(page)), owner_(owner) {}

    // Runs at most once, and never after Stop. The host is made with the rectangle and visibility
    // from the latest Place, so a Place that came before Start still counts.
    void Start(platform::WindowHandle room) {
        if (host_ || stopped_) {
            return;
        }
        host_ = platform::CreateWindow(platform::WindowCreation{
            platform::kStaticClass, "",
            platform::kStyleChild | (visible_ ? platform::kStyleVisible : 0u), rect_, room});
        // Web pages need the real window system (WebKitGTK); elsewhere lines only queue.
        if (!host_ || platform::CurrentBackend() != platform::Backend::Gtk) {
            return;
        }
        view_ = engine::WebView::CreateWebView();
        view_->SetHostFlags(engine::kWebHostNoBorder);
        // If the view cannot be created, the host window stays but lines are never shown.
        if (!view_->Create(host_, this)) {
            view_.reset();
            return;
        }
        ShowTemplate();
        Flush();
    }

    void Stop() {
        // Stop takes the lock, so Queue sees stopped_ and refuses new lines. The view is released
        // before its host window is destroyed.
        std::lock_guard guard(lock_);
        stopped_ = true;
        view_.reset();
        if (host_ && platform::IsWindow(host_)) {
            platform::DestroyWindow(host_);
        }
        host_ = nullptr;
    }

    void Place(const platform::Rect& rect, bool visible) {
        rect_ = rect;
        // Kept so that a later Start makes the host at the same place.
        visible_ = visible;
        if (host_ && platform::IsWindow(host_)) {
            platform::MoveWindow(host_, rect);
            platform::ShowWindow(host_, visible ? platform::ShowMode::ShowNoActivate
                                                : platform::ShowMode::Hide);
            if (view_) {
                view_->Move(0, 0, rect.Width(), rect.Height());
            }
        }
    }

    // Any thread (under the window's lock): the line waits for the next flush.
    void Queue(std::string html) {
        bool schedule = false;
        {
            std::lock_guard guard(lock_);
            if (stopped_) {
                return;
            }
            pending_.push_back(std::move(html));
            // Only the newest lines would reach the page anyway.
            if (pending_.size() > 2 * kKeptLines) {
                pending_.erase(pending_.begin(), pending_.end() - kKeptLines);
            }
            // Counts every queued line, including those trimmed and the empty marker from
            // QueueClear.
            ++written_;
            schedule = !flush_scheduled_;
            flush_scheduled_ = true;
        }
        if (schedule) {
            std::weak_ptr<Document> weak = weak_from_this();
            // A weak pointer lets the task do nothing if the Document has gone before it runs.
            platform::module_work::PostTask([weak] {
                if (auto document = weak.lock()) {
                    document->Flush();
                }
            });
        }
    }

    void QueueClear() {
        {
            std::lock_guard guard(lock_);
            pending_.clear();
            clear_pending_ = true;
        }
        // The empty line is only there to schedule a flush; Flush skips empty lines, so nothing is
        // drawn.
        Queue({});
    }

    std::size_t Written() const {
        std::lock_guard guard(lock_);
        return written_;
    }

    std::string Text() const {
        // Reads the page's visible text by script; empty without a view.
        return view_ ? view_->EvaluateScript("document.body ? document.body.innerText : ''") : "";
    }

    // BeforeNavigate of the page: only the blank page loads; friend links become events.
    void BeforeNavigate(const std::string& address, int, const std::string&,
                        const std::vector<std::uint8_t>&, const std::string&,
                        bool& cancel) override {
        if (address == "about:blank") {
            return;
        }
        cancel = true;
        std::uint64_t key = 0;
        if (!window::ParseCallFriendAddress(address, &key) || !host_) {
            return;
        }
        // The room window is the parent given to Start, and its RootWindow is locked with Guard
        // before Notify.
        platform::WindowHandle room = platform::Parent(host_);
        engine::RootWindow* root = engine::FindRootWindow(room);
        if (!root) {
            return;
        }
        engine::RootWindow::Guard guard(*root);
        // (number id, area number): the player key's low and high halves.
        owner_.Notify(kEventCallFriend, static_cast<std::uint32_t>(key & 0xFFFFFFFFu),
                      static_cast<std::intptr_t>(static_cast<std::int32_t>(key >> 32)));
    }

  private:
    void ShowTemplate() {
        // Resets the page to empty and writes the template again, which drops every line shown so
        // far.
        view_->ShowHtml("");
        view_->WriteHtml(page_, 0);
    }

    void Flush() {
        std::vector<std::string> lines;
        bool clear = false;
        {
            std::lock_guard guard(lock_);
            // Resetting the flag under the lock means a line queued after this point posts a new
            // flush.
            flush_scheduled_ = false;
            lines.swap(pending_);
            clear = clear_pending_;
            clear_pending_ = false;
        }
        if (!view_) {
            return;
        }
        // A clear takes effect before this batch, so lines queued after QueueClear appear on the
        // fresh page.
        if (clear) {
            ShowTemplate();
            shown_lines_ = 0;
        }
        std::string batch;
        std::size_t added = 0;
        // Only the newest lines of a long batch reach the page at all.
        const std::size_t skip = lines.size() > kKeptLines ? lines.size() - kKeptLines : 0;
        for (std::size_t i = skip; i < lines.size(); ++i) {
            if (!lines[i].empty()) {
                batch += "<div class=\"l\">" + lines[i] + "</div>";
                ++added;
            }
        }
        if (added == 0) {
            return;
        }
        // The lines are built in UTF-8 and converted to GBK before they are written.
        view_->WriteHtml(platform::Utf8ToGbk(batch), 0);
        shown_lines_ += added;
        // Removes the oldest div.l elements, as many as the count is over kKeptLines, which brings
        // the count back to kKeptLines.
        if (shown_lines_ > kKeptLines) {
            view_->EvaluateScript("(function(n){var l=document.querySelectorAll('div.l');"
                                  "for(var i=0;i<n&&i<l.length;i++)l[i].remove();return 1;})(" +
                                  std::to_string(shown_lines_ - kKeptLines) + ")");
            shown_lines_ = kKeptLines;
        }
        view_->ScrollTo(0, -1);
    }

    std::string page_;
    engine::Element& owner_;
    platform::WindowHandle host_ = nullptr;
    std::unique_ptr<engine::WebView> view_;
    // The number of div.l lines on the page since the template was last written.
    std::size_t shown_lines_ = 0;
    platform::Rect rect_;
    bool visible_ = false;

    // Guards pending_, the two flags, stopped_ and written_; the view and host are used only on
    // the main thread.
    mutable std::mutex lock_;
    std::vector<std::string> pending_;
    bool flush_scheduled_ = false;
    bool clear_pending_ = false;
    bool stopped_ = false;
    std::size_t written_ = 0;
};

ChatHistory::ChatHistory(std::string programFolder) : program_folder_(std::move(programFolder)) {}

ChatHistory::~ChatHistory() {
    if (document_) {
        std::shared_ptr<Document> document = document_;
        // Stop must run on the main thread; otherwise the task holds its own shared_ptr, which
        // keeps the Document alive until Stop has run.
        if (platform::OnMainThread()) {
            document->Stop();
        } else {
            platform::module_work::PostTask([document] { document->Stop(); });
        }
    }
}

bool ChatHistory::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!Element::OnCreate(width, height, record)) {
        return false;
    }
    const std::optional<std::string> page =
        platform::ReadWholeFile(platform::MapPath("ChatView.html", program_folder_));
    // The page is read from ChatView.html in the program folder, with the fallback page used in
    // its place; the view is not started here.
    document_ = std::make_shared<Document>(page ? *page : std::string(kFallbackPage), *this);
    return true;
}

void ChatHistory::PlaceView() {
    auto* window = dynamic_cast<engine::RootWindow*>(GetRoot());
    if (!window || !document_) {
        return;
    }
    // The view is inset by one pixel on each side, in coordinates relative to the room window's
    // root.
    const platform::Rect rect{AbsoluteX() + 1, AbsoluteY() + 1, AbsoluteX() + Width() - 1,
                              AbsoluteY() + Height() - 1};
    const bool visible = IsShownInTree();
    std::weak_ptr<Document> weak = document_;
    // The move runs on the main thread through the root window, and only if the Document still
    // exists.
    window->OnMainThread([weak, rect, visible] {
        if (auto document = weak.lock()) {
            document->Place(rect, visible);
        }
    });
}

void ChatHistory::OnMove(int x, int y) {
    Element::OnMove(x, y);
    PlaceView();
}

void ChatHistory::OnSize(int width, int height) {
    Element::OnSize(width, height);
    auto* window = dynamic_cast<engine::RootWindow*>(GetRoot());
    // Start is posted only on the first OnSize that finds a RootWindow and a Document;
    // view_started_ stops it being posted again.
    if (window && document_ && !view_started_) {
        view_started_ = true;
        std::weak_ptr<Document> weak = document_;
        platform::WindowHandle room = window->handle();
        // The web view is made by the main loop, outside the window's lock.
        platform::module_work::PostTask([weak, room] {
            if (auto document = weak.lock()) {
                document->Start(room);
            }
        });
    }
    PlaceView();
}

void ChatHistory::OnShow(bool visible) {
    Element::OnShow(visible);
    PlaceView();
}

void ChatHistory::WriteLine(std::string_view utf8, std::uint32_t argb) {
    // A colour with zero alpha drops the line, so 0x00FF0000 writes nothing; so does empty text.
    if ((argb >> 24) == 0 || utf8.empty() || !document_) {
        return;
    }
    document_->Queue(window::LineFragment(utf8, argb));
}

void ChatHistory::WriteOwnHtml(std::string html) {
    if (document_ && !html.empty()) {
        // The HTML is queued as given, without the escaping or colour of LineFragment.
        document_->Queue(std::move(html));
    }
}

void ChatHistory::Clear() {
    if (document_) {
        document_->QueueClear();
    }
}

std::size_t ChatHistory::LinesWritten() const {
    // The number of lines queued, which can be more than the page shows.
    return document_ ? document_->Written() : 0;
}

std::string ChatHistory::PageText() const {
    return document_ ? document_->Text() : std::string();
}

} // namespace room::elements
