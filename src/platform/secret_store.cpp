#include "platform/secret_store.hpp"

#include "context/context.hpp"
#include "logging/logging.hpp"

#include <glib.h>
#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kova::platform {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::string_view kPrefix = "v1.";
// Binds every sealed text to this format version.
constexpr std::string_view kAssociatedData = "kova-secret-v1";
constexpr std::string_view kPurpose = "secret-sealing-key";
constexpr const char* kTarget = "kova::platform::secret_store";

using Key = std::array<unsigned char, kKeySize>;

struct KeyState {
    Key key{};
    bool persistent = false;
};

const SecretSchema* key_schema() {
    static const SecretSchema schema = {
        "com.kova.desktop.SealingKey",
        SECRET_SCHEMA_NONE,
        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct SecretFree {
    void operator()(gchar* text) const { secret_password_free(text); }
};
struct GFree {
    void operator()(void* p) const { g_free(p); }
};

std::string base64(const unsigned char* data, std::size_t size) {
    std::unique_ptr<gchar, GFree> text(g_base64_encode(data, size));
    return text.get();
}

// Strict standard base64; GLib's decoder alone would skip stray characters.
std::optional<std::string> unbase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool padding = c == '=' && i + 2 >= text.size();
        if (!g_ascii_isalnum(c) && c != '+' && c != '/' && !padding) return std::nullopt;
    }
    gsize size = 0;
    std::string copy(text);
    std::unique_ptr<guchar, GFree> bytes(g_base64_decode(copy.c_str(), &size));
    return std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

std::optional<Key> key_from_text(const gchar* text) {
    auto bytes = unbase64(text);
    if (!bytes || bytes->size() != kKeySize) return std::nullopt;
    Key key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    OPENSSL_cleanse(bytes->data(), bytes->size());
    return key;
}

std::optional<Key> random_key() {
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return std::nullopt;
    return key;
}

std::string error_text(const GError* e) { return e != nullptr ? e->message : "unknown error"; }

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// What asking the Secret Service for the key came to: the key, or why there is none.
struct ServiceAnswer {
    std::optional<Key> key;
    bool dismissed = false;  // the user dismissed the prompt to unlock the keyring
    std::string why;         // without a key and not dismissed: what failed

    void clear() {
        if (key) OPENSSL_cleanse(key->data(), key->size());
    }
};

// Unlocks the default collection when it is locked: the Secret Service shows its own prompt, and this
// waits for the user's answer however long it takes. `prompting` is called just before.
void unlock_default_collection(SecretService* service, const std::function<void()>& prompting, ServiceAnswer& answer) {
    GError* raw = nullptr;
    std::unique_ptr<SecretCollection, GObjectUnref> collection(
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> failure(raw);
    if (failure) {
        answer.why = "default collection unreadable: " + error_text(failure.get());
        return;
    }
    // No default collection yet: storing the key below asks the service to make one.
    if (!collection || !secret_collection_get_locked(collection.get())) return;
    prompting();
    GList objects{collection.get(), nullptr, nullptr};
    GList* unlocked = nullptr;
    secret_service_unlock_sync(service, &objects, nullptr, &unlocked, &raw);
    failure.reset(raw);
    const bool opened = unlocked != nullptr;
    g_list_free_full(unlocked, g_object_unref);
    if (failure) answer.why = "unlock failed: " + error_text(failure.get());
    else if (!opened) answer.dismissed = true;
}

// Reads the key from the Secret Service, or creates and stores one there, after unlocking a locked
// keyring. Without a key, `answer` says whether the user dismissed the unlock prompt or what failed.
ServiceAnswer key_from_secret_service(const std::function<void()>& prompting) {
    ServiceAnswer answer;
    GError* raw = nullptr;
    std::unique_ptr<SecretService, GObjectUnref> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> failure(raw);
    if (!service) {
        answer.why = "connect failed: " + error_text(failure.get());
        return answer;
    }
    unlock_default_collection(service.get(), prompting, answer);
    if (answer.dismissed || !answer.why.empty()) return answer;

    const std::string& app = context::package().identifier;
    std::unique_ptr<gchar, SecretFree> stored(secret_password_lookup_sync(
        key_schema(), nullptr, &raw, "application", app.c_str(), "purpose", std::string(kPurpose).c_str(), nullptr));
    failure.reset(raw);
    if (failure) {
        answer.why = "lookup failed: " + error_text(failure.get());
        return answer;
    }
    if (stored) {
        if ((answer.key = key_from_text(stored.get()))) return answer;
        logging::warn(kTarget, "phase=load_key stored_key=unreadable action=replace");
    }

    auto key = random_key();
    if (!key) {
        answer.why = "no random bytes";
        return answer;
    }
    std::string text = base64(key->data(), key->size());
    gboolean saved = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, "Kova Desktop secret key", text.c_str(),
                                                nullptr, &raw, "application", app.c_str(), "purpose",
                                                std::string(kPurpose).c_str(), nullptr);
    OPENSSL_cleanse(text.data(), text.size());
    failure.reset(raw);
    if (!saved) {
        OPENSSL_cleanse(key->data(), key->size());
        answer.why = "store failed: " + error_text(failure.get());
        return answer;
    }
    answer.key = key;
    OPENSSL_cleanse(key->data(), key->size());
    return answer;
}

// How long start-up waits for the Secret Service to answer. A service that D-Bus can start but that
// does not answer (or that shows a "create keyring" prompt nobody answers) would otherwise hold the
// first seal or open for D-Bus's 25 s; past this the session stays in memory for this run. The
// prompt to unlock a locked keyring is not bounded: that wait is the user's.
constexpr std::chrono::milliseconds kSecretServiceWait{3000};

// Asks the Secret Service on a thread of its own. Only the callers that need the key wait (on the
// blocking pool, never the GTK thread): at most kSecretServiceWait for the service to answer, then
// as long as the user takes with an unlock prompt. A late answer is dropped (a key it stored then
// serves the next run).
ServiceAnswer key_from_secret_service_within_wait() {
    struct Pending {
        std::mutex lock;
        std::condition_variable changed;
        bool prompting = false;
        bool finished = false;
        ServiceAnswer answer;
    };
    auto pending = std::make_shared<Pending>();
    std::thread([pending] {
        auto answer = key_from_secret_service([&pending] {
            logging::info(kTarget, "phase=load_key keyring=locked action=unlock_prompt");
            std::lock_guard guard(pending->lock);
            pending->prompting = true;
            pending->changed.notify_all();
        });
        std::lock_guard guard(pending->lock);
        pending->answer = answer;
        pending->finished = true;
        pending->changed.notify_all();
        answer.clear();
    }).detach();
    std::unique_lock wait(pending->lock);
    if (!pending->changed.wait_for(wait, kSecretServiceWait, [&] { return pending->finished || pending->prompting; })) {
        ServiceAnswer silent;
        silent.why = "no answer within " + std::to_string(kSecretServiceWait.count()) + " ms";
        return silent;
    }
    pending->changed.wait(wait, [&] { return pending->finished; });
    auto answer = pending->answer;
    pending->answer.clear();
    return answer;
}

std::mutex& state_lock() {
    static std::mutex lock;
    return lock;
}

// The key of this run, decided once: the Secret Service's, or a memory-only one when there is no
// service or the user dismissed the prompt to unlock the keyring.
Result<KeyState> current_key() {
    static std::optional<KeyState> state;
    std::lock_guard guard(state_lock());
    if (!state) {
        auto answer = key_from_secret_service_within_wait();
        if (answer.key) {
            state = KeyState{*answer.key, true};
            answer.clear();
        } else if (auto memory = random_key()) {
            logging::warn(kTarget, answer.dismissed ? "phase=load_key keyring=locked prompt=dismissed key=memory_only"
                                                    : "phase=load_key secret_service=unavailable key=memory_only reason=" + answer.why);
            state = KeyState{*memory, false};
            OPENSSL_cleanse(memory->data(), memory->size());
        } else {
            return error("Secret key unavailable: no random bytes");
        }
    }
    return *state;
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

}  // namespace

Result<SealedSecret> seal_secret(std::string_view plaintext) {
    auto state = current_key();
    if (!state.ok()) return Error{state.error()};
    std::string box(kNonceSize + plaintext.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    if (RAND_bytes(out, kNonceSize) != 1) return error("Secret sealing failed: no random bytes");

    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, state->key.data(), out) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(kAssociatedData.data()),
                                static_cast<int>(kAssociatedData.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), out + kNonceSize, &length, reinterpret_cast<const unsigned char*>(plaintext.data()),
                                static_cast<int>(plaintext.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), out + kNonceSize + length, &length) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + kNonceSize + plaintext.size()) == 1;
    OPENSSL_cleanse(state->key.data(), state->key.size());
    if (!ok) return error("Secret sealing failed");
    return SealedSecret{std::string(kPrefix) + base64(out, box.size()), state->persistent};
}

Result<std::string> open_secret(std::string_view sealed) {
    std::optional<std::string> box;
    if (sealed.starts_with(kPrefix)) box = unbase64(sealed.substr(kPrefix.size()));
    if (!box || box->size() < kNonceSize + kTagSize) return error("Sealed secret is malformed");
    auto state = current_key();
    if (!state.ok()) return Error{state.error()};

    const auto* in = reinterpret_cast<const unsigned char*>(box->data());
    const std::size_t size = box->size() - kNonceSize - kTagSize;
    std::string plain(size, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, state->key.data(), in) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(kAssociatedData.data()),
                                static_cast<int>(kAssociatedData.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), out, &length, in + kNonceSize, static_cast<int>(size)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<unsigned char*>(in + kNonceSize + size)) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), out + length, &length) == 1;
    OPENSSL_cleanse(state->key.data(), state->key.size());
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return error("Sealed secret cannot be opened with this device's key");
    }
    return plain;
}

}  // namespace kova::platform
