// The room's actions and bank against the local platform program: a real login, a real
// room link through the network link library, and the room server's simulated players.

#include "lobby/core/local_friends.h"
#include "login_panel/login_link.h"
#include "login_panel/login_settings.h"
#include "login_panel/version_number.h"
#include "network_link/link_library.h"
#include "platform/file_io.h"
#include "platform/text/code_page.h"
#include "platform/tick.h"
#include "room/actions/link_actions_port.h"
#include "room/actions/tests/memory_friend_store.h"
#include "room/bank/link_bank_sender.h"
#include "room/props/props_file.h"
#include "test_support/spawn_logged.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace room;
using namespace room::actions;

// Returns an empty string when the file does not exist yet, which the polling below treats as
// nothing reported.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// One local platform process shared by the whole suite, started in a scratch directory and stopped
// with it.
class Platform {
  public:
    Platform() {
        // The process id in the directory name keeps concurrent runs from sharing files.
        scratch_ = fs::temp_directory_path() / ("room-actions-test-" + std::to_string(::getpid()));
        fs::create_directories(scratch_ / "client");
        const std::string out = (scratch_ / "platform.out").string();
        // Port 0 for every service lets the platform choose; it writes the chosen ports to its
        // output file, which is parsed below.
        pid_ =
            test_support::SpawnLogged({LOCAL_PLATFORM_PATH, "--data",
                                       std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data",
                                       "--auth-port", "0", "--http-port", "0", "--room-port", "0",
                                       "--client-files", (scratch_ / "client").string()},
                                      out);
        // Matches lines of the form room=<number>:<port>, with a possibly negative room number.
        static const std::regex roomLine("room=(-?[0-9]+):([0-9]+)\n");
        // Polls every 25 ms for at most 400 rounds, about ten seconds, stopping as soon as any
        // room line has been seen.
        for (int i = 0; i < 400 && rooms_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            const std::string text = ReadFile(out);
            const size_t a = text.find("auth-port=");
            if (a != std::string::npos) {
                // The offset of 10 skips the length of "auth-port=", so "auth-port=5123" gives
                // 5123.
                auth_port = std::atoi(text.c_str() + a + 10);
            }
            for (auto it = std::sregex_iterator(text.begin(), text.end(), roomLine);
                 it != std::sregex_iterator(); ++it) {
                // Each pass rereads the whole file, so the same room is simply written again with
                // the same port.
                rooms_[std::stoi((*it)[1])] = std::stoi((*it)[2]);
            }
        }
    }
    ~Platform() {
        // A negative pid sends SIGTERM to the process group with that id; waitpid then reaps the
        // platform before its files are removed.
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        // The error_code overload keeps teardown from throwing if removal fails.
        fs::remove_all(scratch_, ignored);
    }
    // A room the platform never reported gives port 0.
    int RoomPort(int room) const { return rooms_.count(room) ? rooms_.at(room) : 0; }
    std::string LobbyIni() const { return (scratch_ / "client" / "Lobby.ini").string(); }
    fs::path scratch() const { return scratch_; }

    int auth_port = 0;

  private:
    fs::path scratch_;
    pid_t pid_ = -1;
    std::map<int, int> rooms_;
};

// Bridges the login link's callbacks to the waiting test thread: a status in the error colour ends
// the wait as failed, OnLoginComplete ends it as complete.
class LoginWaiter : public login_panel::LoginLinkListener {
  public:
    void OnStatus(const platform::GbkText&, uint32_t argb) override {
        if (argb == login_panel::kErrorColour) {
            End(false);
        }
    }
    void OnBusy(bool) override {}
    void OnLoginAccepted(const panel::LoginResultRecord&) override {}
    void OnLoginComplete() override { End(true); }
    void OnLoginRefused(int) override {}
    bool NextLineServer(uint16_t&, std::string&) override { return false; }
    void Log(const platform::GbkText&) override {}
    // Waits at most 300 rounds of 100 ms, about thirty seconds, ticking the link's watchdog each
    // round.
    bool Wait(login_panel::LoginLink& link) {
        std::unique_lock guard(mutex_);
        for (int i = 0; i < 300 && !ended_; ++i) {
            // The mutex is released around the tick so a listener callback made during it can take
            // the mutex in End.
            guard.unlock();
            link.WatchdogTick();
            guard.lock();
            changed_.wait_for(guard, std::chrono::milliseconds(100));
        }
        // False on timeout as well as on an error status, since complete_ is only set true by
        // OnLoginComplete.
        return complete_;
    }

  private:
    void End(bool complete) {
        std::lock_guard guard(mutex_);
        ended_ = true;
        complete_ = complete;
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false, complete_ = false;
};

// The window's half of the actions' port: what a room window would show, recorded.
class TestWindow : public LinkActionsPort {
  public:
    using LinkActionsPort::LinkActionsPort;
    // The window's panels and sounds do nothing here; only redraws are recorded, for the friend
    // test.
    void OpenPasswordBox(std::uint16_t, std::uint8_t) override {}
    void OpenShop() override {}
    void LocateSeat(std::uint16_t, std::uint8_t) override {}
    void SelectPlayer(PlayerKey) override {}
    void ShowPlayerInformation(PlayerKey) override {}
    void OpenFindUserPanel() override {}
    void FindUserTip(std::string_view) override {}
    void ShowSpeakerPanel(std::string_view) override {}
    bool InvitationOpenFrom(PlayerKey) override { return false; }
    void ShowInvitation(PlayerKey, std::uint16_t, std::string_view) override {}
    void CloseInvitations() override {}
    void PlaySound(const char*) override {}
    void RedrawPlayer(PlayerKey player) override { redrawn.push_back(player); }
    std::vector<PlayerKey> redrawn;
};

class ActionsOnThePlatform : public ::testing::Test {
  protected:
    // Started once for the suite; every test reuses the same platform process.
    static void SetUpTestSuite() { platform_ = new Platform(); }
    static void TearDownTestSuite() {
        delete platform_;
        platform_ = nullptr;
    }

    // Each test logs in afresh with the demo account over a temporary socket, then opens its own
    // room link to room 401.
    void SetUp() override {
        // An auth port of 0 means the platform never reported one, so nothing below could connect.
        ASSERT_GT(platform_->auth_port, 0);
        std::string error;
        library_ = network_link::LinkLibrary::Load(
            std::string(LOBBY_STAGE_DIR) + "/Lobby/Cordex.so", &error);
        ASSERT_TRUE(library_) << error;
        login_panel::LoginSettings settings;
        // The client settings come from the Lobby.ini the platform wrote into the scratch client
        // directory.
        ASSERT_TRUE(login_panel::ReadLoginSettings(platform_->LobbyIni(), settings, &error))
            << error;
        keys_ = settings.keys;

        network_link::LinkSocket* loginSocket =
            library_->CreateSocket(network_link::kKindServerSocket);
        ASSERT_TRUE(loginSocket);
        LoginWaiter waiter;
        const fs::path pushed = platform_->scratch() / "pushed";
        fs::create_directories(pushed);
        panel::LoginResultRecord record{};
        {
            login_panel::LoginLink login(*loginSocket, waiter, settings.keys,
                                         platform::SystemClock::Instance(), pushed.string());
            loginSocket->SetSink(&login);
            login_panel::LoginRequestFields request;
            request.area_id = settings.area_id;
            request.account = login_panel::AccountForLogin(platform::GbkText::FromBytes("huiyuan"),
                                                           settings.account_case);
            request.password = platform::GbkText::FromBytes("demo123");
            const std::int32_t version = login_panel::VersionNumber(settings.version_text);
            ASSERT_TRUE(login.SetRequest(request, version));
            login.Start(static_cast<uint16_t>(platform_->auth_port), "127.0.0.1");
            const bool complete = waiter.Wait(login);
            // The login record is copied before the login link goes out of scope; the room link
            // later takes it through SetLogin.
            record = login.record();
            // The sink is cleared before the socket is released and before the assertion, so no
            // callback can reach the login link after it is destroyed.
            loginSocket->SetSink(nullptr);
            loginSocket->Release();
            ASSERT_TRUE(complete);
        }

        socket_ = library_->CreateSocket(network_link::kKindServerSocket);
        ASSERT_TRUE(socket_);
        RoomLinkOptions options;
        options.keys = keys_;
        options.window_visible = false;
        link_ = std::make_unique<RoomLink>(*socket_, platform::SystemClock::Instance(), events_,
                                           log_, options);
        // The link becomes the socket's sink before it enters the room, so it receives every
        // socket event.
        socket_->SetSink(link_.get());
        link_->SetLogin(record);
        window_ = std::make_unique<TestWindow>(*link_, events_);
        // The actions see the test window, the test's in-memory friend store and the props records
        // that Until keeps updated.
        actions_ = std::make_unique<RoomActions>(*window_, &store_, props_);
        sender_ = std::make_unique<bank::LinkBankSender>(*link_);
        bank_ = std::make_unique<bank::BankSession>(*sender_);
        auto catalogue =
            platform::ReadWholeFile(std::string(LOBBY_SOURCE_DIR) + "/room/props/data/Props.zip");
        ASSERT_TRUE(catalogue);
        actions_->SetCatalogue(*props::ParsePropsCatalogue(*catalogue));

        RoomEntry entry;
        entry.server_address = "127.0.0.1";
        // An unreported room gives port 0, in which case the entry fails and the wait below times
        // out.
        entry.port_text = std::to_string(platform_->RoomPort(401));
        entry.room_number = 401;
        link_->EnterRoom(entry, kEnterNewConnection);
        // The test waits for both the applied entry and the own props record, because later steps
        // read the own gold and counts.
        ASSERT_TRUE(Until(40, [&] { return entered_ && props_.Own(); }));
        // The own key is set only after entry, once the link knows the own area and id.
        actions_->SetOwn(MakePlayerKey(link_->ownArea(), link_->ownId()));
        bank_->LoadLimitsAndAsk(props::BankLimitsOf(catalogue));
        // Returns as soon as the bank's first info answer has been handled.
        ASSERT_TRUE(Until(15, [&] { return bank_info_; }));
    }

    // Users of the link go first, the socket's sink is cleared before the link is destroyed, and
    // the socket is released last.
    void TearDown() override {
        if (link_) {
            link_->Close();
        }
        window_.reset();
        actions_.reset();
        bank_.reset();
        sender_.reset();
        if (socket_) {
            socket_->SetSink(nullptr);
        }
        link_.reset();
        if (socket_) {
            socket_->Release();
        }
    }

    // Hands the queued events to the actions and the bank the way the room window does.
    bool Until(int seconds, const std::function<bool()>& done) {
        // The condition is checked before each pass, so a condition already true returns at once
        // without draining.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            // Each pass waits with a timeout of 100 for queued events and hands each kind to the
            // actions, the props records or the bank.
            for (RoomEvent& e : events_.WaitAndDrain(100)) {
                if (std::holds_alternative<EntryAppliedEvent>(e)) {
                    entered_ = true;
                } else if (auto* seat = std::get_if<SeatAnswerEvent>(&e)) {
                    actions_->OnSeatAnswer(seat->result);
                    seat_answers_.push_back(seat->result);
                } else if (auto* wealth = std::get_if<WealthEvent>(&e)) {
                    props_.ApplyWealth(wealth->record);
                } else if (auto* use = std::get_if<PropUseEvent>(&e)) {
                    actions_->OnPropUseAnswer(use->answer);
                } else if (auto* counts = std::get_if<PlayerPropCountsEvent>(&e)) {
                    props_.ApplyPlayerPropCounts(counts->counts);
                } else if (auto* answer = std::get_if<BankAnswerEvent>(&e)) {
                    const bool info = answer->message_id == kBankInfoAnswer;
                    // Latched: once one info answer has been seen it stays true.
                    bank_info_ = bank_info_ || info;
                    bank::BankView view =
                        bank_->OnAnswer(answer->message_id, answer->result, answer->wallet,
                                        answer->bank, answer->no_password);
                    // The room may ask for the bank's state more than once while it opens;
                    // the tests read the answers to their own requests.
                    if (!info) {
                        bank_views_.push_back(std::move(view));
                    }
                } else if (auto* line = std::get_if<LineEvent>(&e)) {
                    // Tip texts and notice boxes go into one list, notice boxes prefixed "box:",
                    // so SawLine searches both.
                    lines_.push_back(line->line.text);
                } else if (auto* box = std::get_if<NoticeBoxEvent>(&e)) {
                    lines_.push_back("box:" + box->text.ToUtf8());
                }
            }
            // The link's idle work is done on the test thread after each drain.
            link_->IdleTick();
        }
        return true;
    }
    std::optional<PlayerRecord> Own() {
        // The record is copied inside WithModel, so callers never hold a reference into data the
        // network thread changes.
        return link_->WithModel([](const RoomModel& m) {
            return m.Own() ? std::optional(m.Own()->record) : std::nullopt;
        });
    }
    // The message of the first bank answer since the views were last cleared that has one.
    std::optional<std::string> SpokenBankAnswer() const {
        // Views without a message, such as those of requests still waiting, are skipped.
        for (const bank::BankView& view : bank_views_) {
            if (view.message) {
                return view.message;
            }
        }
        return std::nullopt;
    }
    bool SawLine(const std::string& part) {
        for (const std::string& l : lines_) {
            // A substring match, so a test can look for part of a longer tip.
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    static Platform* platform_;
    std::unique_ptr<network_link::LinkLibrary> library_;
    channel::ChannelKeys keys_;
    network_link::LinkSocket* socket_ = nullptr;
    RoomEventQueue events_;
    RoomLog log_{""};
    std::unique_ptr<RoomLink> link_;
    std::unique_ptr<TestWindow> window_;
    room_test::MemoryFriendStore store_;
    props::PropsRecords props_;
    std::unique_ptr<RoomActions> actions_;
    std::unique_ptr<bank::LinkBankSender> sender_;
    std::unique_ptr<bank::BankSession> bank_;
    bool entered_ = false;
    bool bank_info_ = false;
    std::vector<std::uint8_t> seat_answers_;
    std::vector<bank::BankView> bank_views_;
    std::vector<std::string> lines_;
};

// Created in SetUpTestSuite and deleted in TearDownTestSuite.
Platform* ActionsOnThePlatform::platform_ = nullptr;

TEST_F(ActionsOnThePlatform, SitOnAFreeSeatAndGetReady) {
    // A table nobody sits at, so no simulated player takes the seat first.
    std::uint16_t table = 0;
    link_->WithModel([&](const RoomModel& m) {
        // Scans from the highest table down and takes the first with nobody at it; if there are no
        // tables, table stays 0 and the assertion fails.
        for (std::uint16_t t = m.TableCount(); t >= 1 && table == 0; --t) {
            if (m.PlayersAt(t) == 0) {
                table = t;
            }
        }
        return 0;
    });
    ASSERT_NE(table, 0);
    ASSERT_TRUE(actions_->PickSeat(table, 0));
    // The room's data changes on the network thread; the answer comes through the queue.
    ASSERT_TRUE(Until(
        15, [&] { return Own() && Own()->state == US_SITDOWN && seat_answers_.size() == 1; }));
    EXPECT_EQ(Own()->table, table);
    ASSERT_TRUE(actions_->Start());
    ASSERT_TRUE(
        Until(15, [&] { return Own() && Own()->state >= US_READY && seat_answers_.size() == 2; }));
    // Both the sit-down answer and the start answer carry result 0.
    EXPECT_EQ(seat_answers_, (std::vector<std::uint8_t>{0, 0}));
}

TEST_F(ActionsOnThePlatform, AnInvitedSimulatedPlayerJoinsTheTable) {
    std::uint16_t table = 0;
    link_->WithModel([&](const RoomModel& m) {
        for (std::uint16_t t = m.TableCount(); t >= 1 && table == 0; --t) {
            // At least two seats, so the invited guest has a place beside the own player.
            if (m.PlayersAt(t) == 0 && m.FindTable(t)->seats >= 2) {
                table = t;
            }
        }
        return 0;
    });
    ASSERT_NE(table, 0);
    ASSERT_TRUE(actions_->PickSeat(table, 0));
    ASSERT_TRUE(Until(15, [&] { return Own() && Own()->table == table; }));
    // Someone standing, invited from the player card.
    PlayerKey guest = 0;
    ASSERT_TRUE(Until(20, [&] {
        link_->WithModel([&](const RoomModel& m) {
            for (PlayerKey key : m.Order()) {
                const PlayerEntry* p = m.FindPlayer(key);
                // Only a standing player other than the own one can be invited to sit.
                if (key != m.own() && p && p->record.state == US_STAND) {
                    guest = key;
                    // The break leaves only the inner loop; the first standing player found is
                    // kept.
                    break;
                }
            }
            return 0;
        });
        return guest != 0;
    }));
    // The invitation goes through the player card, as a user's click would send it.
    actions_->CardItem(kItemInvite, guest);
    ASSERT_TRUE(Until(15, [&] {
        return link_->WithModel([&](const RoomModel& m) {
            const PlayerEntry* p = m.FindPlayer(guest);
            return p && p->record.table == table;
        });
    }));
    // The server's word on the invitation may come after the guest has sat down.
    EXPECT_TRUE(Until(15, [&] { return SawLine("你邀请了"); }));
}

TEST_F(ActionsOnThePlatform, ARoseToASimulatedPlayerIsShownToTheRoom) {
    PlayerKey other = 0;
    link_->WithModel([&](const RoomModel& m) {
        for (PlayerKey key : m.Order()) {
            if (key != m.own()) {
                other = key;
                break;
            }
        }
        return 0;
    });
    ASSERT_NE(other, 0u);
    // The own count of prop 50 must be positive here and drop by exactly one after the use.
    const std::int32_t roses = props_.Count(MakePlayerKey(link_->ownArea(), link_->ownId()), 50);
    ASSERT_GT(roses, 0);
    const std::int32_t charm = props_.Charm(MakePlayerKey(link_->ownArea(), link_->ownId()));
    actions_->CardItem(kItemRose, other);
    ASSERT_TRUE(Until(15, [&] { return SawLine("成功使用道具:玫瑰"); }));
    ASSERT_TRUE(Until(15, [&] { return SawLine("玫瑰1朵!"); }));
    EXPECT_EQ(props_.Count(MakePlayerKey(link_->ownArea(), link_->ownId()), 50), roses - 1);
    // Sending the prop leaves the sender's own charm unchanged.
    EXPECT_EQ(props_.Charm(MakePlayerKey(link_->ownArea(), link_->ownId())), charm);
}

TEST_F(ActionsOnThePlatform, APropHeldAtNoneIsBoughtAtItsUseAndGoldShortIsRefused) {
    const PlayerKey own = MakePlayerKey(link_->ownArea(), link_->ownId());
    // The demo purse lists the lucky star (304) used up; the catalogue sells it for 15.
    ASSERT_EQ(props_.Count(own, 304), 0);
    // The gold before the purchase, used below to expect a drop of exactly the catalogue price of
    // 15.
    const std::int32_t gold = props_.Own()->gold;
    ASSERT_GE(gold, 15);
    ASSERT_TRUE(actions_->UseProp(304, 1, ""));
    ASSERT_TRUE(Until(15, [&] { return SawLine("成功使用道具:幸运星"); }));
    ASSERT_TRUE(Until(15, [&] { return props_.Own()->gold == gold - 15; })) << props_.Own()->gold;
    // The star is bought and used at once, so the held count stays 0 while the gold falls.
    EXPECT_EQ(props_.Count(own, 304), 0);
    // Asked past what the gold pays for (the room itself would have cut the count), the
    // server refuses and takes nothing.
    ASSERT_TRUE(link_->UseProp(303, 1000, "", 6));
    ASSERT_TRUE(Until(15, [&] { return SawLine("没有足够的元宝可供支付!"); }));
    actions_->RefreshProps();
    // The props are asked for again; after the refusal the gold must still be 15 below where it
    // started.
    EXPECT_TRUE(Until(5, [&] { return props_.Own()->gold == gold - 15; }));
}

TEST_F(ActionsOnThePlatform, DepositAndWithdrawThroughTheBank) {
    const std::int64_t wallet = bank_->balances().wallet;
    const std::int64_t inBank = bank_->balances().bank;
    // 2147483648 is one more than the largest signed 32-bit value, so the deposit is refused on
    // the spot and its message is returned at once.
    EXPECT_EQ(bank_->Deposit({"2147483648"}).message,
              std::optional<std::string>("请检查存入的金额是否有误!"));
    bank_->DismissMessage();
    bank_views_.clear();
    // An accepted deposit returns an empty view at once; the message comes with the bank's answer
    // through the queue.
    EXPECT_EQ(bank_->Deposit({"100"}), bank::BankView{});
    ASSERT_TRUE(Until(15, [&] { return SpokenBankAnswer().has_value(); }));
    EXPECT_EQ(SpokenBankAnswer(), std::optional<std::string>("您已从钱包成功存入100两银子"));
    EXPECT_EQ(bank_->balances().wallet, wallet - 100);
    EXPECT_EQ(bank_->balances().bank, inBank + 100);
    bank_->DismissMessage();
    bank_views_.clear();
    EXPECT_EQ(bank_->Fetch({"50", ""}), bank::BankView{});
    ASSERT_TRUE(Until(15, [&] { return SpokenBankAnswer().has_value(); }));
    EXPECT_EQ(SpokenBankAnswer(), std::optional<std::string>("您已从银行成功取出50两银子"));
    // The wallet after depositing 100 and fetching 50 is 50 below where it started.
    EXPECT_EQ(bank_->balances().wallet, wallet - 50);
}

TEST_F(ActionsOnThePlatform, AFriendIsMarkedInTheRoomAndKeptInTheLobbysFile) {
    // The lobby's own store, handed to the room as the lobby hands it.
    lobby::LocalFriends lobbyStore;
    // The room's actions now update the lobby's store in place of the test's in-memory one.
    actions_->SetFriendStore(&lobbyStore);
    PlayerKey other = 0;
    std::string nickname;
    link_->WithModel([&](const RoomModel& m) {
        for (PlayerKey key : m.Order()) {
            if (key != m.own()) {
                other = key;
                nickname = m.FindPlayer(key)->record.nickname;
                break;
            }
        }
        return 0;
    });
    ASSERT_NE(other, 0u);
    actions_->CardItem(kItemAddFriend, other);
    EXPECT_EQ(
        link_->WithModel([&](const RoomModel& m) { return m.FindPlayer(other)->friend_mark; }), 1);
    // Exactly one redraw, for the added player.
    EXPECT_EQ(window_->redrawn, std::vector<PlayerKey>{other});
    const fs::path file = platform_->scratch() / "LocalFriends.xml";
    ASSERT_TRUE(lobbyStore.Save(file.string()));
    const std::string saved = ReadFile(file);
    // The saved file holds the player's key as a decimal 64-bit number and the nickname stored
    // with the entry.
    EXPECT_NE(saved.find(std::to_string(static_cast<std::int64_t>(other))), std::string::npos)
        << saved;
    EXPECT_NE(saved.find(nickname), std::string::npos) << saved;
    // The card of that player now offers to call and remove the friend.
    const auto card = actions_->CardFor(other);
    bool callable = false;
    for (const CardLine& line : card) {
        // Any card line for calling the friend that is enabled is enough.
        callable = callable || (line.id == kItemCallFriend && line.enabled);
    }
    EXPECT_TRUE(callable);
    // Cleared before lobbyStore goes out of scope, so the actions keep no pointer to it.
    actions_->SetFriendStore(nullptr);
}

} // namespace
