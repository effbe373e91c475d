#include "context/definitions.hpp"

namespace kova::context {

// The pages load only what the program ships. They connect only to the backends this build
// configures (the REST, GraphQL and socket origins of every environment the login screen can
// switch to, the development backend's loopback origin when that is what is configured), show
// images and media over TLS or from those backends, and embed mini-apps served over TLS or by
// those backends. Every build, test builds included, sends
// the same policy.
std::string content_security_policy() {
    const std::string backends = backend_policy_origins();
    const std::string extra = backends.empty() ? std::string() : " " + backends;
    return "default-src 'self'; "
           "script-src 'self' 'wasm-unsafe-eval'; "
           "style-src 'self' 'unsafe-inline'; "
           "img-src 'self' blob: data: https:" + extra + "; "
           "media-src 'self' blob: data: https:" + extra + "; "
           "font-src 'self' data:; "
           "worker-src 'self' blob:; "
           "connect-src 'self'" + extra + "; "
           "frame-src 'self' https:" + extra + "; "
           "object-src 'none'; "
           "base-uri 'self'";
}

}  // namespace kova::context
