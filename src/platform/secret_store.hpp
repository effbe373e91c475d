#pragma once
// Seals small secrets (the session token) for storage at rest with AES-256-GCM. The key is a
// random 256-bit key kept in the desktop's Secret Service. A locked keyring is unlocked with the
// service's own prompt; the first seal or open waits for the user's answer (off the GTK thread).
// Where no Secret Service answers, or the user dismisses that prompt, the key lives in this
// process's memory only, a warning says which of the two it was, and every answer says so: a
// secret sealed then cannot be opened after a restart, and callers must not write it to disk.
// There is no clear-text fallback. The key's Secret Service attributes: application = the app
// identifier, purpose = "secret-sealing-key".
#include "framework/result.hpp"

#include <string>
#include <string_view>

namespace kova::platform {

struct SealedSecret {
    std::string sealed;  // "v1." + base64(nonce | ciphertext | tag)
    bool persistent;     // the key is in the Secret Service and outlives this process
};

Result<SealedSecret> seal_secret(std::string_view plaintext);

// Fails for text this program's key did not seal, or that was changed after sealing.
Result<std::string> open_secret(std::string_view sealed);

}  // namespace kova::platform
