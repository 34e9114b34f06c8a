# The window layer: the only code that includes SDL, OpenGL, FreeType or libpng. One set of objects
# goes two ways: into the module `touchdown` loads for a window (libtouchdown_window.so beside it, so
# headless commands never load SDL and GL), and straight into the window tests and benches.
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)

file(GLOB_RECURSE FRONTEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/*.cpp)
add_library(td_window_objects OBJECT ${FRONTEND_SOURCES} ${WINDOW_APP_SOURCES})
set_target_properties(td_window_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(td_window_objects PUBLIC td_app SDL2::SDL2 OpenGL::GL Freetype::Freetype PNG::PNG)
# The fonts the canvas draws with: the Debian font package's files.
set(TOUCHDOWN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "Font for the canvas")
target_compile_definitions(td_window_objects PUBLIC TOUCHDOWN_FONT_FILE="${TOUCHDOWN_FONT_FILE}"
                                                    TOUCHDOWN_HAVE_WINDOW=1)


# The module takes the engine, game and runner code from the executable that loads it (which exports
# them), so a window run drives the one engine there is.
add_library(touchdown_window MODULE $<TARGET_OBJECTS:td_window_objects>)
target_link_libraries(touchdown_window PRIVATE SDL2::SDL2 OpenGL::GL Freetype::Freetype PNG::PNG)
set_target_properties(touchdown_window PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_definitions(td_app PUBLIC TOUCHDOWN_WINDOW_MODULE=1)
