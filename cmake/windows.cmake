# Building for Windows (scripts/windows.sh cross-builds with mingw-w64).
#
# The SDL family is built as static libraries only, and SDL_image, SDL_mixer and SDL_ttf then
# name their targets ...-static; the names the rest of the build uses stand for them.
foreach(library SDL2_image SDL2_mixer SDL2_ttf)
  find_package(${library} REQUIRED)
  if(NOT TARGET ${library}::${library})
    add_library(${library}::${library} ALIAS ${library}::${library}-static)
  endif()
endforeach()

enable_language(RC)

# Every program links statically, the C++ runtime and the threads library included, so that it
# needs no DLL beside it: a player can copy the folder anywhere and double-click the game. Each
# carries the game's icon and the manifest of packaging/windows (UTF-8 as its code page,
# per-monitor DPI awareness).
# (The probes are for measuring, not in the player's folder.)
# The game itself is a GUI program, so double-clicking it opens no console window; the tools are
# console programs.
function(tessarun_windows_programs)
  set(resources ${PROJECT_SOURCE_DIR}/packaging/windows/tessarun.rc)
  set_property(SOURCE ${resources} APPEND PROPERTY OBJECT_DEPENDS
               ${PROJECT_SOURCE_DIR}/packaging/windows/tessarun.manifest
               ${PROJECT_SOURCE_DIR}/packaging/windows/tessarun.ico)
  foreach(program tessarun tessarun-replay tessarun-level tessarun-pacing-probe
                  tessarun-windows-timer-probe)
    target_sources(${program} PRIVATE ${resources})
    # Stripped: the zip a player downloads carries no symbols.
    target_link_options(${program} PRIVATE -static $<$<CONFIG:Release>:-s>)
  endforeach()
  set_target_properties(tessarun PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
