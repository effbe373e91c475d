// The update installer against a loopback HTTPS server (a real TLS peer serving files, with real
// 404s) and a recording handler that the desktop's default-application lookup (mimeapps.list)
// finds for Debian packages and folders.
#include "child_process_support.hpp"
#include "desktop_update/installer.hpp"
#include "desktop_update/signature.hpp"
#include "framework/executors.hpp"
#include "lib/dispatcher.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace kova {
namespace {

namespace fs = std::filesystem;
using desktop_update::choose_installer_name;

// Waits for a condition the program brings about on its own (a handler it started).
template <class F>
bool eventually(F check) {
    // At most 2000 checks with 10 ms between them, so about 20 seconds before it gives up.
    for (int i = 0; i < 2000; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(InstallerName, FromTheUrlsLastSegment) {
    // The name is the last path segment without query and fragment, percent-decoded and then
    // cleaned. In the first case %20 becomes a space and the space an underscore. A percent sign
    // without two hex digits is kept as a plain character and cleaned the same way, so a%4.deb
    // gives a_4.deb. An empty segment falls back to the version, and an empty version to the text
    // that sanitize_file_name gives for a name with nothing left, which puts the product name in
    // twice. In the last case the slash inside the fragment does not count.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"https://h/dl/KovaDesktop%201.0.5.deb?token=x#y", "1.0.5", "KovaDesktop_1.0.5.deb"},
        {"https://h/dl/%E4%B8%AD.deb", "1.0.5", ".deb"},
        {"https://h/dl/a%\xe4\xb8\xad.deb", "1", "a__.deb"},
        {"https://h/dl/a%4.deb", "1", "a_4.deb"},
        {"https://h/dl/a.deb%", "1", "a.deb"},
        {"https://h/dl/%FF%FEx.deb", "1", "x.deb"},
        {"https://h/dl/", "1.0.5", "KovaDesktop-1.0.5.AppImage"},
        {"https://h/dl/", "", "KovaDesktop-KovaDesktop-installer.AppImage"},
        {"https://h/dl/..app.DEB..", "1", "app.DEB"},
        {"https://h/dl/Kova-1.0.5-x86_64.AppImage", "1", "Kova-1.0.5-x86_64.AppImage"},
        {"https://h/a/b/../kova.deb#frag/x", "1", "kova.deb"},
    };
    for (const auto& [url, version, name] : cases) {
        auto chosen = choose_installer_name(url, version);
        ASSERT_TRUE(chosen.ok()) << url << ": " << chosen.error();
        EXPECT_EQ(*chosen, name) << url;
    }
    for (const auto& [url, text] : {std::pair{"https://h/setup.exe", "不支持的更新包格式：setup.exe"},
                                    std::pair{"https://h/Kova.dmg", "不支持的更新包格式：Kova.dmg"}}) {
        auto chosen = choose_installer_name(url, "1");
        ASSERT_FALSE(chosen.ok()) << url;
        EXPECT_EQ(chosen.error(), text);
    }
    EXPECT_EQ(desktop_update::sanitize_file_name("...___"), "KovaDesktop-installer");
    // The suffix goes before the query, so a token in the address is sent along for the signature
    // too.
    EXPECT_EQ(desktop_update::signature_url("https://h/a.deb?x=1#f"), "https://h/a.deb.sig?x=1#f");
    EXPECT_EQ(desktop_update::signature_url("https://h/a.deb"), "https://h/a.deb.sig");
}

// A home with a Downloads folder, and a handler named in mimeapps.list for Debian packages and
// folders that writes each path it is given to a file. Set up once: the desktop's application
// lookup reads these folders the first time it is used.
class Desktop : public ::testing::Environment {
public:
    // Set as the last step of SetUp, so it is null until the environment variables, the handler
    // and the keys are in place.
    static Desktop* instance;
    void SetUp() override {
        const fs::path root = dir_.path();
        for (const char* sub : {"home/Downloads", "config", "data/applications"}) fs::create_directories(root / sub);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
        recorder_ = root / "recorder.sh";
        opened_ = root / "opened";
        // Appends one line per argument, so a test sees how often and with which paths the handler
        // was started.
        testing::write_file(recorder_, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + opened_.string() + "'; done\n");
        ::chmod(recorder_.c_str(), 0755);
        testing::write_file(root / "data/applications/kova-recorder.desktop",
                            "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder_.string() +
                                " %f\nMimeType=application/vnd.debian.binary-package;inode/directory;\n");
        // Makes the desktop file above the default for both types. The lookup finds this list
        // through XDG_CONFIG_HOME and the desktop file through XDG_DATA_HOME, which is why both
        // variables point into the temporary root.
        testing::write_file(root / "config/mimeapps.list",
                            "[Default Applications]\napplication/vnd.debian.binary-package=kova-recorder.desktop\n"
                            "inode/directory=kova-recorder.desktop\n");
        // A certificate for the loopback server, trusted only by these tests' downloads.
        cert_ = root / "cert.pem";
        key_ = root / "key.pem";
        ASSERT_EQ(testing::run_program({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                        "-nodes", "-keyout", key_.string(), "-out", cert_.string(), "-days", "2", "-subj",
                                        "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1"}),
                  0);
        // The signing key pair.
        signing_ = root / "signing.pem";
        ASSERT_EQ(testing::run_program({"openssl", "genpkey", "-algorithm", "ed25519", "-out", signing_.string()}), 0);
        const fs::path der = root / "public.der";
        ASSERT_EQ(testing::run_program({"openssl", "pkey", "-in", signing_.string(), "-pubout", "-outform", "DER", "-out",
                                        der.string()}),
                  0);
        std::string public_der = testing::read_file(der);
        // An Ed25519 public key in DER is 44 bytes, a fixed 12-byte header and then the raw key,
        // so the last 32 bytes are the key.
        public_key_ = encode(public_der.substr(public_der.size() - 32));
        instance = this;
    }

    // Empty text while no handler has run, so a test can poll it.
    std::string opened() const { return fs::exists(opened_) ? testing::read_file(opened_) : ""; }
    void forget_opened() const { fs::remove(opened_); }
    fs::path downloads() const { return dir_.path() / "home" / "Downloads"; }
    const fs::path& cert() const { return cert_; }
    const fs::path& key() const { return key_; }
    const std::string& public_key() const { return public_key_; }

    // Signs `file` into `file.sig` (raw 64 bytes).
    void sign(const fs::path& file, const fs::path& signature) const {
        // Ed25519 signs the message itself, not a digest made beforehand, hence -rawin. A failed
        // ASSERT leaves only this method; the calling test goes on.
        ASSERT_EQ(testing::run_program({"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", signing_.string(), "-in",
                                        file.string(), "-out", signature.string()}),
                  0);
    }

    // Standard base64 with padding. The 32-byte key gives ten full groups and two bytes over: 40
    // digits, three more and one equals sign, 44 characters.
    static std::string encode(const std::string& bytes) {
        static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        std::size_t i = 0;
        // Written with i + 2 because size() - 2 would wrap around for input shorter than two
        // bytes.
        for (; i + 2 < bytes.size(); i += 3) {
            // The casts keep bytes of 0x80 and above from being sign-extended into the
            // neighbouring bits.
            unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
            for (int s = 18; s >= 0; s -= 6) out += digits[(v >> s) & 63];
        }
        // One byte left gives two digits and two equals signs, two bytes give three digits and one
        // sign. Missing bytes count as zero bits.
        if (i < bytes.size()) {
            unsigned v = (unsigned char)bytes[i] << 16 | (i + 1 < bytes.size() ? (unsigned char)bytes[i + 1] << 8 : 0);
            out += digits[(v >> 18) & 63];
            out += digits[(v >> 12) & 63];
            out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
            out += '=';
        }
        return out;
    }

private:
    testing::TempDir dir_;
    fs::path recorder_, opened_, cert_, key_, signing_;
    std::string public_key_;
};

Desktop* Desktop::instance = nullptr;
// Initialized before main, so the environment is registered before the tests start; SetUp itself
// runs only when they do. GoogleTest takes ownership and deletes the object.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new Desktop);

class UpdateDownload : public ::testing::Test {
protected:
    void SetUp() override {
        const Desktop& desktop = *Desktop::instance;
        // The desktop is shared by the whole run, so what an earlier test opened or saved is
        // cleared first.
        desktop.forget_opened();
        fs::remove_all(folder());
        server_ = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
            "python3", KOVA_TEST_DIR "/../support/peers/tls_file_server.py", files_.path().string(),
            desktop.cert().string(), desktop.key().string()});
        // The first line the server prints is its port, and reading it makes the test wait until
        // the server has got that far.
        port_ = server_->read_line();
        ASSERT_FALSE(port_.empty());
        // Only the numeric address is allowed, so the same server under the name localhost can
        // play a forbidden host.
        settings_.host_allowed = [](std::string_view host) { return host == "127.0.0.1"; };
        settings_.authorities_file = desktop.cert().string();
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + port_ + "/" + path; }
    fs::path folder() const { return Desktop::instance->downloads() / "KovaDesktop" / "update"; }
    void serve(const std::string& name, const std::string& bytes) { testing::write_file(files_.path() / name, bytes); }
    // An installer from an earlier download, which a failed one must leave alone.
    void earlier(const std::string& name) {
        fs::create_directories(folder());
        testing::write_file(folder() / name, "earlier installer");
    }
    // Checks two things: the earlier file's bytes are untouched, and nothing else, such as a
    // partial download, lies beside it.
    void expect_earlier_kept(const std::string& name) {
        EXPECT_EQ(testing::read_file(folder() / name), "earlier installer");
        for (const auto& entry : fs::directory_iterator(folder()))
            EXPECT_EQ(entry.path().filename(), name) << "left behind: " << entry.path();
    }

    // Declared before server_, so it is destroyed after it and the served folder outlives the
    // server object.
    testing::TempDir files_;
    std::unique_ptr<testing::ChildProcess> server_;
    std::string port_;
    desktop_update::Settings settings_;
};

TEST_F(UpdateDownload, DebianPackageIsSavedAndHandedToThePackageInstaller) {
    earlier("KovaDesktop_1.0.5.deb");
    serve("KovaDesktop 1.0.5.deb", "!<arch>\ndebian-binary");
    auto result = desktop_update::download_and_open_update_installer(url("KovaDesktop%201.0.5.deb?token=x#y"), "1.0.5", settings_);
    ASSERT_TRUE(result.ok()) << result.error();
    const fs::path saved = folder() / "KovaDesktop_1.0.5.deb";
    // The answer holds just these two fields; quit_after is read from the struct.
    EXPECT_EQ(desktop_update::to_json(*result).dump(),
              Json({{"path", saved.string()}, {"fileName", "KovaDesktop_1.0.5.deb"}}).dump());
    EXPECT_TRUE(result->quit_after);
    EXPECT_EQ(testing::read_file(saved), "!<arch>\ndebian-binary");
    EXPECT_EQ(fs::status(saved).permissions() & fs::perms::all, fs::perms(0755));
    // The handler is a process of its own and may write after the call has returned.
    ASSERT_TRUE(eventually([&] { return !Desktop::instance->opened().empty(); }));
    EXPECT_EQ(Desktop::instance->opened(), saved.string() + "\n");
}

TEST_F(UpdateDownload, AppImageIsSavedExecutableAndItsFolderShown) {
    // Two literals, because a hex escape takes as many hex digits as follow and would swallow the
    // E.
    serve("Kova-1.0.6-x86_64.AppImage", "\x7f" "ELF appimage");
    auto result = desktop_update::download_and_open_update_installer(url("Kova-1.0.6-x86_64.AppImage"), "1.0.6", settings_);
    ASSERT_TRUE(result.ok()) << result.error();
    // Unlike a Debian package, an AppImage is not opened itself: the handler gets its folder, and
    // quit_after stays false.
    EXPECT_FALSE(result->quit_after);
    EXPECT_EQ(fs::status(folder() / "Kova-1.0.6-x86_64.AppImage").permissions() & fs::perms::all, fs::perms(0755));
    ASSERT_TRUE(eventually([&] { return !Desktop::instance->opened().empty(); }));
    EXPECT_EQ(Desktop::instance->opened(), folder().string() + "\n");
}

TEST_F(UpdateDownload, RefusedOrFailedDownloadsLeaveTheEarlierInstaller) {
    earlier("kova.deb");
    // Nothing is served in this test, so the first address reaches the server and gets its 404.
    // The other two are turned down for their scheme and their host.
    const std::pair<std::string, std::string> cases[] = {
        {url("kova.deb"), "下载安装包失败：HTTP status 404"},
        {"http://127.0.0.1:" + port_ + "/kova.deb", "下载安装包失败：only https downloads are allowed: http://127.0.0.1:" + port_ + "/kova.deb"},
        {"https://localhost:" + port_ + "/kova.deb", "下载安装包失败：the host is not on the allow-list: localhost"},
    };
    for (const auto& [address, text] : cases) {
        auto result = desktop_update::download_and_open_update_installer(address, "1", settings_);
        ASSERT_FALSE(result.ok()) << address;
        EXPECT_EQ(result.error(), text);
        expect_earlier_kept("kova.deb");
    }
    EXPECT_EQ(Desktop::instance->opened(), "");
}

TEST_F(UpdateDownload, SignedBuildsNeedAValidSignature) {
    // With a key set, a matching signature is demanded. The download tests above do not set one,
    // and their unsigned files go through.
    settings_.signing_key = Desktop::instance->public_key();
    serve("good.deb", "signed package");
    Desktop::instance->sign(files_.path() / "good.deb", files_.path() / "good.deb.sig");
    serve("bad.deb", "tampered package");
    fs::copy_file(files_.path() / "good.deb.sig", files_.path() / "bad.deb.sig");
    serve("unsigned.deb", "package");

    earlier("bad.deb");
    auto bad = desktop_update::download_and_open_update_installer(url("bad.deb"), "1", settings_);
    ASSERT_FALSE(bad.ok());
    // The prefix is that of the install step, not of the download, which had worked by then.
    EXPECT_EQ(bad.error(), "启动自动安装失败：the installer's signature does not match");
    expect_earlier_kept("bad.deb");

    auto unsigned_package = desktop_update::download_and_open_update_installer(url("unsigned.deb"), "1", settings_);
    ASSERT_FALSE(unsigned_package.ok());
    EXPECT_EQ(unsigned_package.error(), "启动自动安装失败：no signature: HTTP status 404");
    EXPECT_FALSE(fs::exists(folder() / "unsigned.deb"));
    EXPECT_EQ(Desktop::instance->opened(), "");

    // Comes last, since a good package starts the handler and the check above needs the record to
    // be empty.
    auto good = desktop_update::download_and_open_update_installer(url("good.deb"), "1", settings_);
    ASSERT_TRUE(good.ok()) << good.error();
    EXPECT_EQ(testing::read_file(folder() / "good.deb"), "signed package");
}

TEST(UpdateSignature, RejectsMalformedKeysAndSignatures) {
    testing::TempDir dir;
    testing::write_file(dir.path() / "f", "x");
    const std::string key = Desktop::instance->public_key();
    EXPECT_EQ(desktop_update::check_signature(dir.path() / "f", std::string(64, 'a'), "short"),
              std::optional<std::string>("the update signing key is not a base64 Ed25519 public key"));
    EXPECT_EQ(desktop_update::check_signature(dir.path() / "f", "!!", key), std::optional<std::string>("the signature is not readable"));
    // Sixty-four bytes pass as a raw signature, so this one gets as far as the verification and
    // fails there.
    EXPECT_EQ(desktop_update::check_signature(dir.path() / "f", std::string(64, 'a'), key),
              std::optional<std::string>("the installer's signature does not match"));
}

// The download waits on a peer that accepts the connection and never speaks; the database lane
// still answers meanwhile.
TEST(UpdateLane, DatabaseAnswersWhileADownloadIsHeld) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // No accept() is called: the kernel completes the TCP handshake for connections in the queue,
    // so the client connects and then waits for a TLS answer.
    ASSERT_EQ(::listen(listener, 4), 0);
    // The port was left at zero, so the kernel chose a free one, which getsockname reports.
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string held = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/kova.deb";

    // The callbacks hold references to the promises, so the test has to collect the three answers
    // before it returns.
    std::promise<Result<Json>> download_answer;
    ASSERT_TRUE(lib::dispatch("download_and_open_update_installer", Json{{"url", held}, {"version", "1"}}.dump(), {"main"},
                              [&](Result<Json> r) { download_answer.set_value(std::move(r)); }));
    // Both database lanes: the writing lane and the readers beside it.
    std::promise<Result<Json>> write_answer, read_answer;
    ASSERT_TRUE(lib::dispatch("db_execute", Json{{"sql", "SELECT 1"}, {"params", Json::array()}}.dump(), {"main"},
                              [&](Result<Json> r) { write_answer.set_value(std::move(r)); }));
    ASSERT_TRUE(lib::dispatch("db_query", Json{{"sql", "SELECT 1"}, {"params", Json::array()}}.dump(), {"main"},
                              [&](Result<Json> r) { read_answer.set_value(std::move(r)); }));
    auto download = download_answer.get_future();
    write_answer.get_future().get();
    read_answer.get_future().get();
    // With both database answers in, a wait of zero only asks whether the download has an answer
    // yet.
    EXPECT_NE(download.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the download was not held";
    ::close(listener);
    // Closing the listener resets the connection in its queue, which ends the download with an
    // error and lets get return.
    auto result = download.get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("下载安装包失败：", 0), 0u) << result.error();
    framework::shutdown_executors();  // no pool thread outlives the test
}

}  // namespace
}  // namespace kova
