# stb's single-header libraries from Debian's libstb-dev: the font rasteriser and the PNG reader and
# writer of both builds, compiled into the frontend's own files. A private include folder holds just
# them, so the WebAssembly build does not see the host's /usr/include.
if(NOT EXISTS /usr/include/stb/stb_truetype.h)
  message(FATAL_ERROR "/usr/include/stb is missing: run scripts/install-deps (libstb-dev)")
endif()
if(NOT TARGET td_stb)
  set(TD_STB_INCLUDE "${CMAKE_BINARY_DIR}/stb-include")
  file(MAKE_DIRECTORY "${TD_STB_INCLUDE}")
  file(CREATE_LINK /usr/include/stb "${TD_STB_INCLUDE}/stb" SYMBOLIC)
  add_library(td_stb INTERFACE)
  # Third-party code: its warnings are not ours to fix.
  target_include_directories(td_stb SYSTEM INTERFACE "${TD_STB_INCLUDE}")
endif()
