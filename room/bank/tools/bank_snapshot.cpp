// bank-snapshot: draws the bank window with the default skin, without a display, into a
// PNG file (the picture of the bank in the documentation).
//
//   bank-snapshot OUTPUT.png [KEYBOARD.png]
//
// Reads the skin pack RES/ResBank.dat beside the program. With KEYBOARD.png the virtual
// keyboard is shown on the fetch page's password box.

#include "room/bank/bank_window.h"

#include "engine/files/resource_files.h"
#include "engine/graphics/painter.h"
#include "engine/resources/resource_manager.h"
#include "engine/resources/texture_codecs.h"
#include "engine/ui/element_root.h"
#include "platform/file_io.h"
#include "platform/program_folder.h"
#include "room/props/props_file.h"

#include <cstdio>

namespace {

// A window-less root that draws into its own painter.
class SnapshotRoot : public engine::ElementRoot {
  public:
    // Create names and sizes the element; ready records whether the painter could be set up, and
    // main stops if it could not.
    SnapshotRoot(int width, int height) {
        Create("root", width, height, nullptr);
        SetSize(width, height);
        ready = painter.Init(width, height);
    }
    engine::Painter* GetPainter() override { return &painter; }
    // ElementRect holds edges while the painter takes an origin and a size: left 20 and right 100
    // give a width of 80.
    void InvalidateScreen(const engine::ElementRect& r) override {
        painter.Invalidate({r.left, r.top, r.right - r.left, r.bottom - r.top});
    }

    engine::Painter painter;
    bool ready = false;
};

// Accepts every send and never answers, so the session sees only the answer main passes in.
class NoServer : public room::bank::BankSender {
  public:
    bool SendBankInfo() override { return true; }
    bool SendBankRequest(const room::bank::BankRequest&) override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bank-snapshot OUTPUT.png [KEYBOARD.png]\n");
        // Returns 2 for wrong usage and 1 for every other failure.
        return 2;
    }
    // Relative pack paths such as RES/ResBank.dat are looked up from the program's folder.
    engine::SetResourceDirectory(platform::ProgramFolder().c_str());
    std::optional<std::string> description;
    if (engine::AttachPack("RES/ResBank.dat")) {
        description = engine::ReadFromPacks("ResBank.xml");
    }
    // A missing pack, a missing ResBank.xml and a description that fails to load all end here;
    // duplicate resource names abort the load.
    if (!description || !engine::LoadResourceList(description->data(), description->size(), nullptr,
                                                  false, engine::kDuplicatesAbort)) {
        std::fprintf(stderr, "bank-snapshot: cannot load the skin pack RES/ResBank.dat\n");
        return 1;
    }
    // The keyboard picture is registered under the name VirtualKeyboard only when a second
    // argument is given.
    if (argc > 2 &&
        !engine::AddResource(engine::ResourceKind::Texture, "VirtualKeyboard", argv[2], 0)) {
        std::fprintf(stderr, "bank-snapshot: cannot read %s\n", argv[2]);
        return 1;
    }

    // Leaves 20 pixels on every side of the window, which sits at (20, 20).
    const int width = room::bank::BankWindow::kWidth + 40;
    const int height = room::bank::BankWindow::kHeight + 40;
    SnapshotRoot root(width, height);
    if (!root.ready) {
        std::fprintf(stderr, "bank-snapshot: no painter\n");
        return 1;
    }
    NoServer server;
    room::bank::BankSession session(server);
    session.LoadLimitsAndAsk(room::props::BankLimitsOf(std::nullopt));
    auto window = std::make_unique<room::bank::BankWindow>(session);
    window->Create("BankWindow", room::bank::BankWindow::kWidth, room::bank::BankWindow::kHeight,
                   nullptr);
    room::bank::BankWindow* bank = root.AddChild(std::move(window), 20, 20);
    bank->Build();
    // Puts 12800 in the wallet and 356000 in the bank, with the last flag false so the fetch page
    // is shown.
    bank->Apply(session.OnAnswer(room::kBankInfoAnswer, 0, 12800, 356000, false));
    // Characters go straight to OnChar, with no click or focus, giving an amount of 5000.
    for (char c : std::string("5000")) {
        bank->FetchAmount()->OnChar(static_cast<unsigned char>(c), 0);
    }
    if (argc > 2) {
        for (char c : std::string("abc")) {
            bank->FetchPassword()->OnChar(static_cast<unsigned char>(c), 0);
        }
        // Attaching opens the keyboard on the password box, so it is drawn in the picture.
        bank->Keyboard()->Attach(bank->FetchPassword());
    }

    root.painter.BeginScene();
    // Background colour behind the window, given as ARGB.
    root.painter.Clear(0xFFDDE3EA);
    root.DrawTree();
    root.painter.EndScene(false);
    const auto png = engine::EncodePng24(root.painter.BackBuffer()->Pixels());
    // An empty encoding counts as a failure, like a failed write.
    if (png.empty() ||
        !platform::WriteFileAtomic(
            argv[1], std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) {
        std::fprintf(stderr, "bank-snapshot: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("bank-snapshot: wrote %s (%dx%d)\n", argv[1], width, height);
    return 0;
}
