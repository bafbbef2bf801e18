# Third-party packages, each behind a target of ours so that only engine sources see them.

if(EMSCRIPTEN)
  include(Web)
  return()
endif()

# Debian's BulletConfig.cmake carries relative include paths and sits beside a float64 build;
# the FindBullet module gives the float variant, which is the one our code is compiled for.
set(BULLET_ROOT /usr)
find_package(Bullet MODULE REQUIRED)
add_library(brick::bullet INTERFACE IMPORTED)
set_target_properties(brick::bullet PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
  INTERFACE_LINK_LIBRARIES "${BULLET_LIBRARIES}")
# Never BT_USE_DOUBLE_PRECISION: the Debian libraries we link are single precision.

find_package(SDL2 REQUIRED)
add_library(brick::sdl2 INTERFACE IMPORTED)
if(TARGET SDL2::SDL2)
  set_target_properties(brick::sdl2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2)
else()
  set_target_properties(brick::sdl2 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SDL2_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "${SDL2_LIBRARIES}")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
add_library(brick::gl INTERFACE IMPORTED)
set_target_properties(brick::gl PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::EPOXY)

find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)

add_library(brick::stb INTERFACE IMPORTED)
set_target_properties(brick::stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES /usr/include/stb)

# Test and benchmark frameworks only when those are built, so a game or a package build needs
# neither.
if(BRICK_TESTS)
  find_package(GTest REQUIRED)
endif()
if(BRICK_BENCH AND NOT BRICK_SANITIZE)
  find_package(benchmark REQUIRED)
endif()
