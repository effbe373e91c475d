#pragma once
// Starts the loopback HTTP server of these tests as a child process and stops it again.
#include "child_process_support.hpp"

#include <string>

namespace kova::http::testing {

class LoopbackServer {
public:
    LoopbackServer();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const;

private:
    kova::testing::ChildProcess process_;
    int port_ = 0;
};

}  // namespace kova::http::testing
