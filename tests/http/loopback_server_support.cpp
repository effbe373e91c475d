#include "loopback_server_support.hpp"

#include <stdexcept>

namespace kova::http::testing {

// The server prints the port it listens on as its first line.
LoopbackServer::LoopbackServer() : process_({"python3", std::string(KOVA_TEST_DIR) + "/loopback_server.py"}) {
    try {
        port_ = std::stoi(process_.read_line());
    } catch (const std::exception&) {
        port_ = 0;
    }
    if (port_ <= 0) throw std::runtime_error("loopback server gave no port");
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace kova::http::testing
