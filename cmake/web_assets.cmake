# The web pages: built by Vite into the build tree, then packed (Brotli) into a generated source
# of kova_core by the host tool pack_assets. The compressed streams go in through .incbin, so the
# generated C++ stays a small table however large the scripts are.
find_program(KOVA_NPM npm REQUIRED)
pkg_check_modules(KOVA_BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)

set(KOVA_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(KOVA_WEB_OUT ${CMAKE_BINARY_DIR}/web-dist)
set(KOVA_WEB_STAMP ${CMAKE_BINARY_DIR}/web-dist.stamp)
set(KOVA_GENERATED ${CMAKE_BINARY_DIR}/generated)

# Every source of the web workspace except installed packages and earlier outputs.
file(GLOB KOVA_WEB_TOP LIST_DIRECTORIES true ${KOVA_WEB_DIR}/*)
set(KOVA_WEB_INPUTS "")
foreach(entry ${KOVA_WEB_TOP})
  get_filename_component(name ${entry} NAME)
  if(name STREQUAL "node_modules" OR name STREQUAL "dist")
    continue()
  endif()
  if(IS_DIRECTORY ${entry})
    file(GLOB_RECURSE inner CONFIGURE_DEPENDS ${entry}/*)
    list(APPEND KOVA_WEB_INPUTS ${inner})
  else()
    list(APPEND KOVA_WEB_INPUTS ${entry})
  endif()
endforeach()

# The pages' build settings (VITE_KOVA_*): those in the environment of a configure run replace
# the recorded ones; a configure run without any (as when `cmake --build` configures again by
# itself) keeps them. Every web build uses the recorded settings, and a change of them (noted in
# the settings file) builds the pages again.
execute_process(COMMAND ${CMAKE_COMMAND} -E environment OUTPUT_VARIABLE KOVA_ENVIRONMENT)
string(REPLACE "\n" ";" KOVA_ENVIRONMENT "${KOVA_ENVIRONMENT}")
set(KOVA_SEEN_SETTINGS "")
foreach(line ${KOVA_ENVIRONMENT})
  if(line MATCHES "^VITE_KOVA_[A-Z0-9_]*=")
    list(APPEND KOVA_SEEN_SETTINGS "${line}")
  endif()
endforeach()
if(KOVA_SEEN_SETTINGS)
  list(SORT KOVA_SEEN_SETTINGS)
  set(KOVA_WEB_SETTINGS "${KOVA_SEEN_SETTINGS}" CACHE INTERNAL "The web pages' build settings" FORCE)
endif()
string(REPLACE ";" "\n" KOVA_WEB_SETTINGS_TEXT "${KOVA_WEB_SETTINGS}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/web-settings.env CONTENT "${KOVA_WEB_SETTINGS_TEXT}\n" @ONLY)

set(KOVA_POLICY_ORIGINS ${KOVA_GENERATED}/backend-origins.txt)
add_custom_command(
  OUTPUT ${KOVA_WEB_STAMP} ${KOVA_POLICY_ORIGINS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOVA_GENERATED}
  COMMAND ${CMAKE_COMMAND} -E env KOVA_WEB_OUT_DIR=${KOVA_WEB_OUT} KOVA_WEB_ORIGINS_FILE=${KOVA_POLICY_ORIGINS}
          ${KOVA_WEB_SETTINGS} ${KOVA_NPM} run --silent build -- --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${KOVA_WEB_STAMP}
  WORKING_DIRECTORY ${KOVA_WEB_DIR}
  DEPENDS ${KOVA_WEB_INPUTS} ${CMAKE_BINARY_DIR}/web-settings.env
  COMMENT "Building the web pages"
  VERBATIM)

add_executable(pack_assets ${CMAKE_SOURCE_DIR}/cmake/pack_assets.cpp)
target_link_libraries(pack_assets PRIVATE PkgConfig::KOVA_BROTLIENC)

add_custom_command(
  OUTPUT ${KOVA_GENERATED}/packed_assets.cpp ${KOVA_GENERATED}/packed_assets.bin
  COMMAND pack_assets ${KOVA_WEB_OUT} ${KOVA_GENERATED}/packed_assets.cpp ${KOVA_GENERATED}/packed_assets.bin
  DEPENDS pack_assets ${KOVA_WEB_STAMP}
  COMMENT "Packing the web pages"
  VERBATIM)

# The backend origins of the content-security policy, as the web build derived them from its settings.
add_custom_command(
  OUTPUT ${KOVA_GENERATED}/policy_origins.cpp
  COMMAND ${CMAKE_COMMAND} -DIN=${KOVA_POLICY_ORIGINS} -DOUT=${KOVA_GENERATED}/policy_origins.cpp
          -P ${CMAKE_SOURCE_DIR}/cmake/policy_origins.cmake
  DEPENDS ${KOVA_POLICY_ORIGINS} ${CMAKE_SOURCE_DIR}/cmake/policy_origins.cmake
  COMMENT "Compiling in the backend origins of the content-security policy"
  VERBATIM)

set(KOVA_ASSET_SOURCES ${KOVA_GENERATED}/packed_assets.cpp ${KOVA_GENERATED}/policy_origins.cpp)
set_source_files_properties(${KOVA_GENERATED}/packed_assets.cpp PROPERTIES
  GENERATED TRUE OBJECT_DEPENDS ${KOVA_GENERATED}/packed_assets.bin)
