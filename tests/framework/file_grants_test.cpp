/*
 * Checks one-time loans of picked files: add() or lend() ties a file to a token for one window,
 * and open() trades that token for an open descriptor. Loans and policies are shared by the whole
 * process, so the fixture revokes loans around each test, and tests that set a policy reset it at
 * their end. Time is passed in and not read from the clock, so expiry is tested without waiting.
 */
#include "framework/file_grants.hpp"
#include "framework/scheme.hpp"

#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace grants = kova::framework::file_grants;
using kova::testing::TempDir;
using kova::testing::write_file;

// A fixed moment, so that tests can hit an expiry edge exactly.
const auto kStart = grants::Clock::time_point{} + std::chrono::hours(1);

// Takes over fd and closes it. Both the end of the file and a read error stop the loop, so an
// error shows up as text that is too short.
std::string read_all(int fd) {
    std::string bytes;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, std::size_t(n));
    ::close(fd);
    return bytes;
}

class FileGrants : public ::testing::Test {
protected:
    void SetUp() override {
        // Loans outlive a single test, so any left by earlier code are dropped before this one
        // counts or opens its own.
        grants::revoke_all();
        write_file(picture, "picture bytes");
    }
    void TearDown() override { grants::revoke_all(); }

    // An empty path stands for the shared picture, so lend({}, time) changes only the time. When
    // add fails, the failure is recorded and an empty token returned, which open then refuses.
    std::string lend(const std::filesystem::path& file = {}, grants::Clock::time_point at = kStart) {
        auto token = grants::add("main", (file.empty() ? picture : file).string(), "image/png", at);
        EXPECT_TRUE(token.ok()) << (token.ok() ? "" : token.error());
        return token.ok() ? *token : std::string();
    }

    // Must stay above picture: members are initialized in the order of their declaration, and
    // picture is built from dir.path().
    TempDir dir;
    std::filesystem::path picture = dir.path() / "photo.png";
};

TEST_F(FileGrants, ALoanIsReadOnceByTheWindowThatPicked) {
    const std::string token = lend();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(lend(), token);  // a fresh token for every pick of the same file
    auto opened = grants::open(token, "main", kStart + std::chrono::seconds(1));
    ASSERT_TRUE(opened.ok()) << opened.error();
    // "picture bytes" is 13 bytes long.
    EXPECT_EQ(opened->size, 13u);
    EXPECT_EQ(opened->content_type, "image/png");
    EXPECT_EQ(read_all(opened->fd), "picture bytes");
    // The window and file are still right and only a second has passed, so the refusal comes from
    // the first open having spent the loan.
    auto again = grants::open(token, "main", kStart + std::chrono::seconds(2));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "this file was not picked here, or was read already: pick it again");
}

TEST_F(FileGrants, RefusesAddressesThatAreNoLoan) {
    // A real loan is held during all the guesses, to show at the end that they did not touch it.
    const std::string token = lend();
    // A token is 32 lowercase hex digits. Wrong length, other characters and capitals are refused
    // by shape alone; the 32 zeros have the right shape but match no loan, hence the other
    // message.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not the address of a picked file"},
        {"../../etc/passwd", "not the address of a picked file"},
        {token.substr(0, 31), "not the address of a picked file"},
        {token + "0", "not the address of a picked file"},
        {token.substr(0, 30) + "/.", "not the address of a picked file"},
        {std::string(32, 'A'), "not the address of a picked file"},
        {std::string(32, '0'), "this file was not picked here, or was read already: pick it again"},
    };
    for (const auto& [given, text] : cases) {
        auto opened = grants::open(given, "main", kStart);
        ASSERT_FALSE(opened.ok()) << given;
        EXPECT_EQ(opened.error(), text) << given;
    }
    EXPECT_TRUE(grants::open(token, "main", kStart).ok());  // none of the guesses spent the real one
}

TEST_F(FileGrants, ALoanEndsWhenTakenElsewhereExpiredOrRevoked) {
    const std::string other_window = lend();
    // The try from the wrong window fails and also uses up the loan, so the right window cannot
    // open it afterwards.
    auto refused = grants::open(other_window, "widget", kStart);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "this file was picked in another window");
    EXPECT_FALSE(grants::open(other_window, "main", kStart).ok());  // spent by the wrong window's try

    const std::string late = lend();
    // The end is exclusive: at exactly kLifetime after the pick the loan is already over.
    auto expired = grants::open(late, "main", kStart + grants::kLifetime);
    ASSERT_FALSE(expired.ok());
    EXPECT_EQ(expired.error(), "the pick of this file has expired: pick it again");

    const std::string revoked = lend();
    grants::revoke_all();
    EXPECT_FALSE(grants::open(revoked, "main", kStart).ok());
}

TEST_F(FileGrants, OnlyTheFileThatWasPickedIsRead) {
    const std::string changed = lend();
    // The same path now holds 23 bytes where 13 were picked.
    write_file(picture, "picture bytes, and more");
    auto grown = grants::open(changed, "main", kStart);
    ASSERT_FALSE(grown.ok());
    EXPECT_EQ(grown.error(), "the file changed after it was picked: pick it again");

    // Another file of the same size moved into the picked one's place.
    write_file(picture, "picture bytes");
    const std::string replaced = lend();
    // Also 13 bytes, so size alone cannot tell the two files apart; the rename puts a different
    // file under the picked path.
    write_file(dir.path() / "secret.png", "secret bytes!");
    std::filesystem::rename(dir.path() / "secret.png", picture);
    EXPECT_FALSE(grants::open(replaced, "main", kStart).ok());

    const std::string removed = lend();
    std::filesystem::remove(picture);
    EXPECT_FALSE(grants::open(removed, "main", kStart).ok());

    EXPECT_FALSE(grants::add("main", dir.path().string(), "image/png", kStart).ok());  // a folder is no file
}

TEST_F(FileGrants, HoldsOnlyTheNewestUnreadPicks) {
    const std::string first = lend();
    // first and these loans together make kMostHeld, so the newest one is one too many and pushes
    // out the oldest. The rising times make clear which loan that is.
    for (std::size_t i = 1; i < grants::kMostHeld; ++i) lend({}, kStart + std::chrono::milliseconds(i));
    const std::string newest = lend({}, kStart + std::chrono::seconds(1));
    EXPECT_FALSE(grants::open(first, "main", kStart + std::chrono::seconds(2)).ok());
    EXPECT_TRUE(grants::open(newest, "main", kStart + std::chrono::seconds(2)).ok());
}

TEST_F(FileGrants, LendsOnlyWhatThePolicyAllowsInItsWindow) {
    // The policy decides for each picked path: an error refuses the loan, and a Readable names the
    // file to lend, its type and the extra fields for the page.
    grants::set_policy("main", [&](const std::string& picked) -> kova::Result<grants::Readable> {
        if (picked.ends_with(".txt")) return kova::error("only pictures");
        return grants::Readable{picked, "image/png", kova::Json{{"name", "photo.png"}}};
    });
    auto lent = grants::lend("main", picture.string(), kStart);
    ASSERT_TRUE(lent.ok()) << lent.error();
    // Fields given by the policy come back in the same object as the url.
    EXPECT_EQ((*lent)["name"], "photo.png");
    const std::string url = (*lent)["url"];
    const std::string prefix = std::string(kova::framework::scheme::kOrigin) + "/__kova_file/";
    ASSERT_EQ(url.substr(0, prefix.size()), prefix);
    // is_address and token_of take the path without the origin, so that part is cut off first.
    const std::string path = url.substr(std::string(kova::framework::scheme::kOrigin).size());
    EXPECT_TRUE(grants::is_address(path));
    EXPECT_TRUE(grants::open(grants::token_of(path), "main", kStart).ok());

    auto refused = grants::lend("main", (dir.path() / "notes.txt").string(), kStart);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "only pictures");
    // A policy was set for "main" only, and a window without one may lend nothing.
    EXPECT_FALSE(grants::lend("widget", picture.string(), kStart).ok());
    EXPECT_FALSE(lent->contains("scaledUrl"));  // not lent as a picture to scale
    // TearDown only revokes loans, so the policy is reset here.
    grants::set_policy("", nullptr);
}

TEST_F(FileGrants, APictureIsAlsoLentToBeScaledUnderATokenOfItsOwn) {
    // The last field, true, asks for a second loan under scaledUrl, besides the usual one under
    // url.
    grants::set_policy("main", [](const std::string& picked) -> kova::Result<grants::Readable> {
        return grants::Readable{picked, "image/png", kova::Json::object(), true};
    });
    auto lent = grants::lend("main", picture.string(), kStart);
    ASSERT_TRUE(lent.ok()) << lent.error();
    // Turns one of the answer's two addresses into its bare token.
    const auto token = [&](const char* key) {
        const std::string url = (*lent)[key];
        return std::string(grants::token_of(url.substr(std::string(kova::framework::scheme::kOrigin).size())));
    };
    ASSERT_NE(token("scaledUrl"), token("url"));
    auto scaled = grants::open(token("scaledUrl"), "main", kStart);
    ASSERT_TRUE(scaled.ok()) << scaled.error();
    // The use is kept with the loan, so whoever opens the token learns whether to scale the
    // picture or pass on its bytes.
    EXPECT_EQ(scaled->use, grants::Use::scaled_picture);
    EXPECT_EQ(read_all(scaled->fd), "picture bytes");
    // Using one loan leaves the other: the bytes are still read once.
    auto bytes = grants::open(token("url"), "main", kStart);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(bytes->use, grants::Use::bytes);
    ::close(bytes->fd);
    // Each of the two loans is spent on its own, and this one was used above.
    EXPECT_FALSE(grants::open(token("scaledUrl"), "main", kStart).ok());
    grants::set_policy("", nullptr);
}

}  // namespace
