# The browser build (emcmake; scripts/web.sh prepares everything): the same targets as the
# desktop build, on SDL2 and Bullet compiled to WebAssembly, header-only libraries from Debian's
# packages, and GoogleTest from the sources Debian ships. Engine test suites run under node.

set(BRICK_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH
  "SDL2, Bullet and the header-only libraries built or linked for the browser (scripts/web.sh)")
if(NOT EXISTS "${BRICK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The browser libraries are missing from ${BRICK_WEB_PREFIX}: run scripts/web.sh")
endif()

# The code throws and its tests expect throws; emscripten turns exceptions off by default.
# libc++ 13 has coroutines only under std::experimental (engine/core/detail/Coroutine.h), which
# this clang accepts with a warning of its coming removal.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# The desktop finds the header-only libraries on the system include path, and tests of a layer's
# private parts include them too; here the prefix holds them (never /usr/include itself).
include_directories(SYSTEM "${BRICK_WEB_PREFIX}/include")

add_library(brick::bullet INTERFACE IMPORTED)
set_target_properties(brick::bullet PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BRICK_WEB_PREFIX}/include/bullet"
  INTERFACE_LINK_LIBRARIES "${BRICK_WEB_PREFIX}/lib/libBulletDynamics.a;${BRICK_WEB_PREFIX}/lib/libBulletCollision.a;${BRICK_WEB_PREFIX}/lib/libLinearMath.a")

# SDL's audio resumes the page's audio context on the first gesture; the two library functions
# it needs for that are named in a file (their "$" does not survive build-tool quoting).
add_library(brick::sdl2 INTERFACE IMPORTED)
set_target_properties(brick::sdl2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BRICK_WEB_PREFIX}/include;${BRICK_WEB_PREFIX}/include/SDL2"
  INTERFACE_LINK_LIBRARIES "${BRICK_WEB_PREFIX}/lib/libSDL2.a"
  INTERFACE_LINK_OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/app/web/library-funcs.txt")

# WebGL 2 is OpenGL ES 3.0; the renderer's one switch (BRICK_GLES) picks its headers and shaders.
add_library(brick::gl INTERFACE IMPORTED)
set_target_properties(brick::gl PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS BRICK_GLES=1
  INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BRICK_WEB_PREFIX}/include")
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${BRICK_WEB_PREFIX}/include")
add_library(brick::stb INTERFACE IMPORTED)
set_target_properties(brick::stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${BRICK_WEB_PREFIX}/include/stb")

if(BRICK_TESTS)
  # The suites run under the machine's node. emcmake's default adds a flag today's node rejects,
  # and this emscripten loads the .wasm with fetch() whenever fetch exists, which in node cannot
  # read a file path.
  find_program(BRICK_NODE node REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${BRICK_NODE};--no-experimental-fetch")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Fully optimised, GoogleTest's one big source file is the slowest of the build.
  foreach(t gtest gtest_main gmock gmock_main)
    target_compile_options(${t} PRIVATE -O1)
  endforeach()
  # googletest names its targets GTest::gtest_main and GTest::gmock itself.
  include(GoogleTest)
endif()

# The page: brick-isles.html with its .js, .wasm and the packed content (.data), served as plain
# files. app/web/shell.html is the page around the canvas, app/web/pre.js its start-up.
function(brick_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*
       ${CMAKE_SOURCE_DIR}/framework/content/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_SOURCE_DIR}/app/web/shell.html ${CMAKE_SOURCE_DIR}/app/web/pre.js ${content_files})
  target_link_options(${target} PRIVATE
    --shell-file ${CMAKE_SOURCE_DIR}/app/web/shell.html
    --pre-js ${CMAKE_SOURCE_DIR}/app/web/pre.js
    # The game's content, and the framework's content pack beneath it (app/Game.cpp looks there);
    # SHELL: keeps CMake from folding the second --preload-file into the first.
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/framework/content@/framework-content"
    # Debian's emscripten crashes in its HTML minifier.
    -sMINIFY_HTML=0
    -lidbfs.js
    "SHELL:-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"ccall\"]"
    -sINITIAL_MEMORY=67108864)
endfunction()
