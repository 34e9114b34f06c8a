# The game as a web page (the `web` preset): the window game of the desktop (apps/touchdown/window.cpp)
# on the browser's platform (frontend/web_*), with the same renderer, canvas, mixer and font code.
# Emscripten's built-ins only: html5.h for the events, WebGL 2 through GLES3, Web Audio, IDBFS for
# the progress; stb (libstb-dev) for text, as on the desktop. The page is build/web/page/: index.html,
# index.js, index.wasm and index.data (content/ and the font, preloaded).
include(cmake/stb.cmake)

file(GLOB WEB_FRONTEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/*.cpp)
# SDL's window, input, events and sound are the desktop's.
list(FILTER WEB_FRONTEND_SOURCES EXCLUDE REGEX ".*/frontend/(sdl_[^/]*|window|audio_device)\\.cpp$")
add_library(td_web_frontend STATIC ${WEB_FRONTEND_SOURCES})
td_include_root(td_web_frontend frontend)
target_link_libraries(td_web_frontend PUBLIC td_engine td_stb)

set(TD_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "Font the page preloads")
if(NOT EXISTS "${TD_WEB_FONT}")
  message(FATAL_ERROR "${TD_WEB_FONT} is missing: run scripts/install-deps (fonts-dejavu-core)")
endif()

# The window keeps the player's render scale in the store (render_scale.cpp).
add_executable(touchdown-page ${CMAKE_SOURCE_DIR}/apps/web/page.cpp ${CMAKE_SOURCE_DIR}/apps/touchdown/window.cpp
                              ${CMAKE_SOURCE_DIR}/apps/touchdown/render_scale.cpp)
target_link_libraries(touchdown-page PRIVATE td_harness td_web_frontend)
target_include_directories(touchdown-page PRIVATE ${CMAKE_BINARY_DIR}/include_roots/apps)
# The page's own font path is where the font is preloaded to.
target_compile_definitions(touchdown-page PRIVATE TOUCHDOWN_HAVE_WINDOW=1 TOUCHDOWN_FONT_FILE="/fonts/DejaVuSans.ttf")
set_target_properties(touchdown-page PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                                                RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
set(TD_PAGE_EXPORTS _main _malloc _free _td_page_status _td_page_rect _td_page_shown _td_page_store_get
                    _td_page_back _td_page_flush _td_web_audio_render)
string(REPLACE ";" "," TD_PAGE_EXPORTS "${TD_PAGE_EXPORTS}")
target_link_options(touchdown-page PRIVATE
                    -sENVIRONMENT=web
                    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
                    -sALLOW_MEMORY_GROWTH=1
                    # The runtime stays after main() returns: the browser's animation frames run the game.
                    -sEXIT_RUNTIME=0
                    -sEXPORTED_FUNCTIONS=${TD_PAGE_EXPORTS}
                    -lidbfs.js
                    # Debian's emscripten calls its HTML minifier wrongly (a list in the command);
                    # the page is small as written.
                    -sMINIFY_HTML=0
                    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
                    "SHELL:--preload-file ${TD_WEB_FONT}@/fonts/DejaVuSans.ttf"
                    "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/apps/web/shell.html"
                    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/apps/web/page.js")
# The preloaded files are packed at link: a change to any of them links the page again.
file(GLOB_RECURSE TD_PAGE_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET touchdown-page APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/apps/web/shell.html
             ${CMAKE_SOURCE_DIR}/apps/web/page.js ${TD_PAGE_CONTENT})
