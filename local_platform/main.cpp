// The local platform: plays the online platform on loopback for development,
// demonstrations and tests.
//
//   local-platform --data FOLDER [--auth-port N] [--http-port N] [--room-port N]
//                  [--client-files FOLDER]
//   local-platform build-key --games FOLDER --keyword KEYWORD --out FILE
//   local-platform hash-password        (reads one password line from standard input)
//
// Serving, it prints "auth-port=", "http-port=", "online=", one "room=<id>:<port>" line per
// room served, one "unserved=<id>:<port>" line per room whose port another program holds,
// and "web=" last.

#include "local_platform/client_files.h"
#include "local_platform/key_file.h"
#include "local_platform/password_hash.h"
#include "local_platform/platform_server.h"
#include "local_platform/rooms/room_servers.h"
#include "local_platform/stop_signals.h"

#include "platform/file_io.h"

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

// Reads "--name value" pairs starting at argv[first]. Any argument that lacks "--" or has no value
// after it rejects the whole command line. Names are stored without "--", and a repeated name
// keeps its last value. For example, "--data d --room-port 9000" gives {data: d, room-port: 9000}.
std::optional<std::map<std::string, std::string>> Options(int argc, char** argv, int first) {
    std::map<std::string, std::string> options;
    for (int i = first; i < argc; i += 2) {
        std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc) {
            return std::nullopt;
        }
        options[name.substr(2)] = argv[i + 1];
    }
    return options;
}

// Status 2 marks a usage error, the same status main returns for an uncaught exception.
int Usage() {
    std::cerr << "usage: local-platform --data FOLDER [--auth-port N] [--http-port N] "
                 "[--room-port N] [--client-files FOLDER]\n"
                 "       local-platform build-key --games FOLDER --keyword KEYWORD --out FILE\n"
                 "       local-platform hash-password < password\n";
    return 2;
}

// All three options are required, and any others are ignored. An empty `error` after a failure
// means the key was built but could not be written, so the generic message is printed.
int BuildKey(const std::map<std::string, std::string>& options) {
    if (!options.count("games") || !options.count("keyword") || !options.count("out")) {
        return Usage();
    }
    std::string error;
    std::string key =
        local_platform::BuildKeyFile(options.at("games"), options.at("keyword"), &error);
    if (key.empty() || !platform::WriteFileAtomic(options.at("out"), key, 0644)) {
        std::cerr << "build-key: " << (error.empty() ? "cannot write the key file" : error) << "\n";
        return 1;
    }
    return 0;
}

// Only the first line of standard input is read. The printed hash is the form the accounts file
// keeps in its "password =" lines.
int HashPassword() {
    std::string password;
    std::getline(std::cin, password);
    std::cout << local_platform::HashPassword(password) << "\n";
    return 0;
}

// The steps run in this order: open the room servers, open the platform with their ports,
// optionally write client files, install the stop handler, start the room thread, print the status
// lines, then run the platform on this thread until it stops.
int Serve(const std::map<std::string, std::string>& options) {
    if (!options.count("data")) {
        return Usage();
    }
    std::string error;
    // The room servers listen first: the catalogue pushed at login names their live ports.
    local_platform::RoomServerOptions roomOptions;
    roomOptions.data_folder = options.at("data");
    if (options.count("room-port")) {
        // std::stoi throws on non-numeric text. main catches the exception and exits with status
        // 2.
        roomOptions.port = std::stoi(options.at("room-port"));
    }
    local_platform::RoomServers rooms(roomOptions);
    if (!rooms.Open(&error)) {
        std::cerr << "local-platform: " << error << "\n";
        return 1;
    }
    local_platform::ServerOptions serverOptions;
    serverOptions.data_folder = options.at("data");
    if (options.count("auth-port")) {
        serverOptions.auth_port = std::stoi(options.at("auth-port"));
    }
    if (options.count("http-port")) {
        serverOptions.http_port = std::stoi(options.at("http-port"));
    }
    serverOptions.room_ports = rooms.RoomPorts();
    local_platform::PlatformServer server(serverOptions);
    if (!server.Open(&error)) {
        std::cerr << "local-platform: " << error << "\n";
        return 1;
    }
    // The client files take the ports and keys from the opened server rather than from the option
    // values.
    if (options.count("client-files") &&
        !local_platform::WriteClientFiles(serverOptions.data_folder, options.at("client-files"),
                                          server.authPort(), server.httpPort(), server.keys(),
                                          &error)) {
        std::cerr << "local-platform: " << error << "\n";
        return 1;
    }
    // One stop signal stops both servers, and that is what makes server.Run return below.
    local_platform::StopSignals stopSignals([&server, &rooms] {
        server.Stop();
        rooms.Stop();
    });
    // rooms.Run gets its own thread because server.Run blocks the main thread.
    std::thread roomThread([&rooms] { rooms.Run(); });
    std::string web = "http://127.0.0.1:" + std::to_string(server.httpPort());
    std::cout << "auth-port=" << server.authPort() << "\n"
              << "http-port=" << server.httpPort() << "\n"
              << "online=" << web << "/online\n";
    for (const auto& [room, port] : rooms.RoomPorts()) {
        std::cout << "room=" << room << ":" << port << "\n";
    }
    for (const auto& [room, port] : rooms.UnservedRooms()) {
        std::cout << "unserved=" << room << ":" << port << "\n";
    }
    // Last: whoever waits for this line has every line above.
    std::cout << "web=" << web << "/\n" << std::flush;
    server.Run();
    // rooms.Stop runs again here so that the room thread also ends when the platform returns
    // without a signal. The join must finish before `rooms` is destroyed.
    rooms.Stop();
    roomThread.join();
    std::cerr << "local-platform: stopped\n";
    return 0;
}

} // namespace

// Any first argument other than the two commands, including none, is read as serve options from
// argv[1]. With no arguments, Options returns an empty map and Serve prints the usage for the
// missing --data.
int main(int argc, char** argv) {
    try {
        std::string command = argc > 1 ? argv[1] : "";
        if (command == "build-key") {
            auto options = Options(argc, argv, 2);
            return options ? BuildKey(*options) : Usage();
        }
        if (command == "hash-password") {
            return HashPassword();
        }
        auto options = Options(argc, argv, 1);
        return options ? Serve(*options) : Usage();
    } catch (const std::exception& failure) {
        std::cerr << "local-platform: " << failure.what() << "\n";
        return 2;
    }
}
