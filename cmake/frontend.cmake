# The window layer: the only code that includes SDL, OpenGL, FreeType or libpng.
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)

file(GLOB_RECURSE FRONTEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/*.cpp)
add_library(td_frontend STATIC ${FRONTEND_SOURCES})
target_link_libraries(td_frontend PUBLIC td_engine SDL2::SDL2 OpenGL::GL Freetype::Freetype PNG::PNG)
# The fonts the canvas draws with: the Debian font package's files.
set(TOUCHDOWN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "Font for the canvas")
target_compile_definitions(td_frontend PUBLIC TOUCHDOWN_FONT_FILE="${TOUCHDOWN_FONT_FILE}")

target_link_libraries(td_app PUBLIC td_frontend)
target_compile_definitions(td_app PUBLIC TOUCHDOWN_HAVE_WINDOW=1)
