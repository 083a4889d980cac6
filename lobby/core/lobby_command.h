#pragma once

namespace lobby {

// The commands of the lobby's command entry, asked for by buttons, pages and panels. The
// numbers are the ones those callers have always sent (a hidden help button still sends 6,
// which does nothing); they stay fixed.
enum class LobbyCommand : int {
    // Selects the lobby tab; a non-empty text is opened in the lobby's web view.
    SelectLobbyTab = 1,
    // Runs the text as a web command.
    RunWebCommand = 2,
    // Shows (value != 0) or hides the message panel.
    ShowMessagePanel = 3,
    // Shows (value != 0) or hides the login dialog.
    ShowLogin = 4,
    // Shows (value != 0) or hides the panel bar with the game tree.
    ShowPanelBar = 5,
    // Hides the login panel and runs the after-login sequence.
    AfterLogin = 7,
    // A game's files are new (value != 0): its icons in the tree are read again.
    GameFilesChanged = 9,
    GameDownloaded = 10,
    // A game's download stopped (value != 0): its next room entry checks it again.
    ForgetGameCheck = 11,
};

} // namespace lobby
