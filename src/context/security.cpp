#include "context/definitions.hpp"

namespace kova::context {

// The pages load only what the program ships; the workspace talks to the backend over TLS and
// embeds mini-apps served over TLS. Test builds also reach the loopback stand-ins of the backend
// and of remote sites.
std::string content_security_policy() {
#ifdef KOVA_TEST_BUILD
    const std::string loopback = " http://127.0.0.1:* ws://127.0.0.1:*";
#else
    const std::string loopback;
#endif
    return "default-src 'self'; "
           "script-src 'self' 'wasm-unsafe-eval'; "
           "style-src 'self' 'unsafe-inline'; "
           "img-src 'self' blob: data: https:; "
           "media-src 'self' blob: data: https:; "
           "font-src 'self' data:; "
           "worker-src 'self' blob:; "
           "connect-src 'self' https: wss:" + loopback + "; "
           "frame-src 'self' https:" + loopback + "; "
           "object-src 'none'; "
           "base-uri 'self'";
}

}  // namespace kova::context
