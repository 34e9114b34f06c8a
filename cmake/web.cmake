# The WebAssembly build (Debian's emscripten toolchain file), for every program it makes; the node
# programs' own settings are in cmake/web_node.cmake. It replaces the packages' CMake configs,
# which would put the host's /usr/include on the include path, and builds GoogleTest from Debian's
# sources. Nothing here downloads: emscripten's ports are never used.

# The runner and the tests report errors by exceptions, caught as natively. WebAssembly's own
# exception handling (node 17+, every current browser; Debian's prebuilt libc++ has its variant)
# costs next to nothing until a throw, where emscripten's JavaScript emulation, the default, routes
# every call that may throw through JavaScript: here half as much run time again and 15 % more code.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The coroutine types come from <experimental/coroutine> here (engine/core/coroutine.h), which
# clang 14 accepts with a deprecation warning.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The linker runs emscripten's JavaScript optimiser under node, which finds Debian's node modules
# (acorn) only where Debian's own node build looks by default; another node build needs NODE_PATH.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

# nlohmann/json and CLI11 are header-only; a private folder holds just their headers.
set(TD_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${TD_WEB_INCLUDE}")
foreach(dir nlohmann CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${TD_WEB_INCLUDE}/${dir}" SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${TD_WEB_INCLUDE}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${TD_WEB_INCLUDE}")

set(TD_GTEST_SOURCE /usr/src/googletest/googletest)
if(NOT EXISTS "${TD_GTEST_SOURCE}/src/gtest-all.cc")
  message(FATAL_ERROR "GoogleTest's sources (${TD_GTEST_SOURCE}) are missing: run scripts/install-deps --web")
endif()
foreach(part gtest gtest_main)
  if(part STREQUAL "gtest")
    add_library(td_web_${part} STATIC "${TD_GTEST_SOURCE}/src/gtest-all.cc")
  else()
    add_library(td_web_${part} STATIC "${TD_GTEST_SOURCE}/src/gtest_main.cc")
    target_link_libraries(td_web_${part} PUBLIC td_web_gtest)
  endif()
  target_include_directories(td_web_${part} SYSTEM PUBLIC "${TD_GTEST_SOURCE}/include")
  target_include_directories(td_web_${part} PRIVATE "${TD_GTEST_SOURCE}")
  # Third-party code: its warnings are not ours to fix.
  target_compile_options(td_web_${part} PRIVATE -w)
  add_library(GTest::${part} ALIAS td_web_${part})
endforeach()
