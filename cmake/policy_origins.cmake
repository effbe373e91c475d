# Turns the web build's list of backend origins (space-separated) into the source of
# kova::context::backend_policy_origins(). Only origin characters pass, so nothing in the
# build settings can add a directive to the policy or break out of the string.
file(READ "${IN}" origins)
string(STRIP "${origins}" origins)
if(NOT origins MATCHES "^[]a-z0-9:/._[ -]*$")
  message(FATAL_ERROR "backend origins hold characters an origin cannot have: ${origins}")
endif()
set(text "// Generated from the web build settings; do not edit.\n#include \"context/definitions.hpp\"\n\nnamespace kova::context {\n\nstd::string backend_policy_origins() { return \"${origins}\"; }\n\n}  // namespace kova::context\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE "${OUT}" "${text}")
endif()
