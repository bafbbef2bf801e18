# Install rules and packages of the game: `cmake --install build --prefix P` lays out an installed
# tree, `cpack -G DEB` and `cpack -G TGZ` (scripts/package.sh) package it.
#
# Layout (relative to the prefix): bin/brick-isles, share/brick-isles/content/ with the framework's
# pack beside it in share/brick-isles/framework-content/, the desktop entry,
# hicolor icons and AppStream metainfo. The executable goes to bin/ rather than Debian's games/:
# /usr/games is missing from root's and many desktop sessions' PATH, and one layout serves both
# the .deb and the archive. The game finds its content at ../share/brick-isles/content from the
# executable's own folder, so the tree works under any prefix and after being moved.

set(BRICK_APP_ID org.brickisles.BrickIsles)
set(BRICK_HOMEPAGE_URL "https://brickisles.org" CACHE STRING "Home page named in the package and the AppStream metainfo")
set(BRICK_SCREENSHOT_URL "${BRICK_HOMEPAGE_URL}/screenshots" CACHE STRING
    "Where the README screenshots are published, for the AppStream metainfo")
set(BRICK_MAINTAINER "Brick Isles developers <packages@brickisles.org>" CACHE STRING "Maintainer of the .deb")

set(BRICK_DATA_DIR share/brick-isles)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${BRICK_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${BRICK_APP_ID}.metainfo.xml @ONLY)

install(TARGETS brick-isles RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${BRICK_DATA_DIR}/content)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/framework/content/ DESTINATION ${BRICK_DATA_DIR}/framework-content)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BRICK_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/brick-isles.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/brick-isles-256.png DESTINATION share/icons/hicolor/256x256/apps
        RENAME brick-isles.png)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${BRICK_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/brick-isles)

# ---- packages ---------------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME brick-isles)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brick Isles developers")
set(CPACK_PACKAGE_CONTACT "${BRICK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D arena game of brick-carrying teams on islands")
set(CPACK_PACKAGE_HOMEPAGE_URL "${BRICK_HOMEPAGE_URL}")
set(CPACK_PACKAGE_FILE_NAME "brick-isles-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB;TGZ")
# The archive unpacks into one folder that runs from wherever it is put.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from what the executable links (dpkg-shlibdeps); the labels are
# drawn with the DejaVu faces and OpenGL is reached through libepoxy at run time, which
# dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
# Below the summary as the synopsis; CPack indents the lines as Debian's control format wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Your character races up to three computer teams across islands: it stacks
bricks of its colour on its back, lays them on bridge steps to reach the other
islands, throws them into enemy castles and heals its own castle.")
include(CPack)
