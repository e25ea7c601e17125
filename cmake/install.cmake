# Installing the game as a Linux desktop expects it (cmake --install build --prefix PREFIX), and
# its Debian package (cpack -G DEB in the build folder). Under PREFIX:
#
#   bin/tessarun, bin/tessarun-level, bin/tessarun-replay, bin/tessarun-board
#   share/tessarun/            map.csv, collision.csv, img/, sound/: the game finds them as
#                              ../share/tessarun beside its program, so the tree can be moved;
#                              and tiled/, the level as a Tiled map, for level makers to start from
#   share/applications/tessarun.desktop           the entry in the desktop's game menu
#   share/icons/hicolor/NxN/apps/tessarun.png     16 to 256, drawn by tools/assets
#   share/metainfo/io.github.tessarun.tessarun.metainfo.xml   for software centres
#   share/man/man6/tessarun.6.gz, share/man/man1/tessarun-level.1.gz, tessarun-replay.1.gz,
#                              tessarun-board.1.gz
#   share/doc/tessarun/        copyright, changelog.gz, README.md
#
# The folders are fixed rather than taken from GNUInstallDirs: the game looks for its files at
# ../share/tessarun from bin/, and a distribution's other choices (/usr/games) would break that.
#
# The Windows build makes a zip for players instead (cmake/windows.cmake), and a build without
# the game has nothing to install.
if(WIN32 OR NOT TARGET tessarun)
  return()
endif()
set(linux_packaging ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS tessarun tessarun-level tessarun-replay tessarun-board RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/map.csv ${PROJECT_SOURCE_DIR}/collision.csv
        DESTINATION share/tessarun)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/img ${PROJECT_SOURCE_DIR}/sound ${PROJECT_SOURCE_DIR}/tiled
        DESTINATION share/tessarun)
install(FILES ${linux_packaging}/tessarun.desktop DESTINATION share/applications)
install(FILES ${linux_packaging}/io.github.tessarun.tessarun.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${linux_packaging}/icons/ DESTINATION share/icons)

# The tools' manual pages are made from their --help by help2man, so that the two always say
# the same; packaging/linux/PROGRAM.h2m adds the name line and the pages to see. Their date is
# the release's, from the changelog (or SOURCE_DATE_EPOCH, as a distribution's build gives it),
# so that every build makes the same pages.
find_program(HELP2MAN help2man REQUIRED)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(release_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${linux_packaging}/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" release_date "${trailer}")
  execute_process(COMMAND date -u -d "${release_date}" +%s OUTPUT_VARIABLE release_epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(tool_pages "")
foreach(tool tessarun-level tessarun-replay tessarun-board)
  set(page ${PROJECT_BINARY_DIR}/man/${tool}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${release_epoch}
            ${HELP2MAN} --no-info --section=1 --manual=User\ Commands
            --source=Tessarun\ ${PROJECT_VERSION} --include=${linux_packaging}/${tool}.h2m
            --output=${page} $<TARGET_FILE:${tool}>
    DEPENDS ${tool} ${linux_packaging}/${tool}.h2m
    VERBATIM)
  list(APPEND tool_pages ${page})
endforeach()

# Manual pages and changelogs go compressed, the same bytes on every build (no name or time in
# the gzip header).
find_program(GZIP gzip REQUIRED)
set(compressed ${PROJECT_BINARY_DIR}/compressed)
set(compressed_paths "")
foreach(file ${linux_packaging}/tessarun.6 ${tool_pages} ${linux_packaging}/changelog)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${compressed}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
    COMMAND ${GZIP} -9nc ${file} > ${compressed}/${name}.gz
    DEPENDS ${file} VERBATIM)
  list(APPEND compressed_paths ${compressed}/${name}.gz)
endforeach()
add_custom_target(tessarun_compressed_docs ALL DEPENDS ${compressed_paths})
install(FILES ${compressed}/tessarun.6.gz DESTINATION share/man/man6)
install(FILES ${compressed}/tessarun-level.1.gz ${compressed}/tessarun-replay.1.gz
        ${compressed}/tessarun-board.1.gz DESTINATION share/man/man1)
install(FILES ${linux_packaging}/copyright ${compressed}/changelog.gz ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION share/doc/tessarun)

# The Debian package: tessarun_<version>_amd64.deb, installing the same tree under /usr. Its
# library dependencies come from dpkg-shlibdeps; the font the game writes its text in is found
# through fontconfig at run time, so it is named here.
set(CPACK_PACKAGE_NAME tessarun)
set(CPACK_PACKAGE_VENDOR "The Tessarun developers")
# Debian asks a package's maintainer to have an address (lintian: malformed-contact), and the
# project has none yet: this stand-in, as in packaging/linux/changelog, is to be replaced by
# the first real one. Nothing else names an address.
set(CPACK_PACKAGE_CONTACT "The Tessarun developers <tessarun@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small side-scrolling action game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Run and jump through one level of 144 x 27 tiles, shoot the one-eyed bat that\nhovers over it for points, and reach the goal at the right end. Play with the\nkeyboard or a gamepad. The tools tessarun-level and tessarun-replay check and\ndraw levels and replay games from scripts of keys; tessarun-board serves a\nboard that plays every run sent to it again and ranks the ones that hold.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's "games" section asks for the programs in /usr/games, which is not on every PATH (not
# root's); the programs stay in /usr/bin, and the desktop entry files the game under Games.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
include(CPack)
