/*
 * Decides whether a downloaded installer carries a valid Ed25519 signature. The key and signature
 * are decoded and their lengths checked before the file is opened, then the whole file is mapped
 * and verified in one call. Success is the empty optional, and every failure returns its reason as
 * text.
 */
#include "desktop_update/signature.hpp"

#include "db/connection/codec.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>

namespace kova::desktop_update {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace((unsigned char)text.front())) text.remove_prefix(1);
    while (!text.empty() && std::isspace((unsigned char)text.back())) text.remove_suffix(1);
    return text;
}

// The file's bytes, mapped read-only for the one-shot verification Ed25519 needs.
class Mapped {
public:
    explicit Mapped(const std::filesystem::path& file) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat info{};
        if (::fstat(fd, &info) == 0) {
            size_ = std::size_t(info.st_size);
            // An empty file is not mapped, because mmap refuses a length of zero; it still counts
            // as readable. The mapping outlives the descriptor closed below.
            data_ = size_ == 0 ? nullptr : ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            ok_ = size_ == 0 || data_ != MAP_FAILED;
        }
        ::close(fd);
    }
    ~Mapped() {
        if (ok_ && data_ != nullptr) ::munmap(data_, size_);
    }
    bool ok() const { return ok_; }
    // An empty file yields a valid pointer to a zero-length text instead of null.
    const unsigned char* data() const { return static_cast<const unsigned char*>(ok_ && data_ ? data_ : ""); }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = false;
};

}  // namespace

std::optional<std::string> check_signature(const std::filesystem::path& file, std::string_view signature,
                                           std::string_view public_key) {
    auto key = db::decode_base64(trimmed(public_key));
    if (!key || key->size() != 32) return "the update signing key is not a base64 Ed25519 public key";
    std::string raw(signature);
    // Exactly 64 bytes are taken as the raw signature. The base64 text of 64 bytes is 88
    // characters with padding, so the two forms cannot be confused.
    if (raw.size() != 64) {
        auto decoded = db::decode_base64(trimmed(signature));
        if (!decoded) return "the signature is not readable";
        raw = std::move(*decoded);
    }
    if (raw.size() != 64) return "the signature is not an Ed25519 signature";
    Mapped content(file);
    if (!content.ok()) return "the installer cannot be read";

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key->data()), 32),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing.
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return "the signature cannot be checked";
    int verified = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                                    content.data(), content.size());
    // OpenSSL answers 1 only for a match; 0 and negative values both count as failure.
    if (verified != 1) return "the installer's signature does not match";
    return std::nullopt;
}

}  // namespace kova::desktop_update
