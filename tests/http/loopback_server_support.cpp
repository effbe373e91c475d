#include "loopback_server_support.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

extern char** environ;

namespace kova::http::testing {

LoopbackServer::LoopbackServer() {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = std::string(KOVA_TEST_DIR) + "/loopback_server.py";
    char* argv[] = {const_cast<char*>("python3"), script.data(), nullptr};
    int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start python3");
    }
    FILE* stream = fdopen(out[0], "r");
    if (stream == nullptr || std::fscanf(stream, "%d", &port_) != 1) port_ = 0;
    if (stream != nullptr) std::fclose(stream);
    if (port_ == 0) throw std::runtime_error("loopback server gave no port");
}

LoopbackServer::~LoopbackServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace kova::http::testing
