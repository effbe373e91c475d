# The mini-app bridge script is compiled into the program as a raw string literal; editing the
# script re-runs the configure step, which rewrites the generated include.
set(KOVA_NUBO_BRIDGE_SOURCE ${CMAKE_SOURCE_DIR}/src/nubo_bridge/nuboLegacyBridgeAdapter.js)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOVA_NUBO_BRIDGE_SOURCE})
file(READ ${KOVA_NUBO_BRIDGE_SOURCE} KOVA_NUBO_BRIDGE_SCRIPT)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/nubo_bridge/bridge_script.inc
     CONTENT "R\"kova_bridge(@KOVA_NUBO_BRIDGE_SCRIPT@)kova_bridge\"\n" @ONLY)
