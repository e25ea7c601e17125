# The floors of src/, held to by every include: a folder's files include their own folder and
# what it stands on, never a folder above it, so that each floor builds and reads without the
# ones above. Above the platform, the game knows it only through platform/platform.h and
# includes no SDL header. Prints each include that breaks this as FILE:LINE: and fails if there
# is one.
#
#   cmake -DSOURCE_DIR=TREE -P tests/floors.cmake     (TREE holds src/; tests/CMakeLists.txt)
cmake_minimum_required(VERSION 3.25)

# Each folder of src/ ("." for src/ itself) and what its files may include besides their own
# folder: folders, or single headers. The ground floor first. Play stands beside the level and
# uses it; the level knows nothing of play.
set(floors
  "platform="
  "platform/pixels=platform/platform.h"
  "platform/watch=platform/platform.h"
  "platform/headless=platform/platform.h platform/pixels"
  "platform/sdl=platform/platform.h platform/pixels platform/watch/save_alarm.h"
  "platform/web=platform/platform.h platform/pixels"
  "files=platform/platform.h"
  "stage=platform/platform.h files"
  "play=platform/platform.h files stage"
  "runs=platform/platform.h files stage play"
  "shell=platform/platform.h files stage play runs"
  ".=platform/platform.h files stage play runs shell"
)
# The game: every folder above the platform.
set(game files stage play runs shell .)
# The first folders of an include that names one of the project's own headers.
set(own platform files stage play runs shell)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "floors.cmake: give the tree to check as -DSOURCE_DIR=TREE")
endif()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h"
     "${SOURCE_DIR}/src/*.cpp")
if(NOT sources)
  message(FATAL_ERROR "floors.cmake: no sources in ${SOURCE_DIR}/src")
endif()

set(broken 0)
foreach(source IN LISTS sources)
  get_filename_component(folder "${source}" DIRECTORY)
  if(folder STREQUAL "")
    set(folder ".")
  endif()
  set(allowed "")
  set(known FALSE)
  foreach(floor IN LISTS floors)
    if(floor MATCHES "^([^=]*)=(.*)$" AND CMAKE_MATCH_1 STREQUAL folder)
      string(REPLACE " " ";" allowed "${CMAKE_MATCH_2}")
      set(known TRUE)
    endif()
  endforeach()
  if(NOT known)
    message("src/${source}: its folder ${folder}/ has no floor in tests/floors.cmake")
    math(EXPR broken "${broken} + 1")
    continue()
  endif()
  list(APPEND allowed "${folder}")

  file(STRINGS "${SOURCE_DIR}/src/${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")
    if(folder IN_LIST game AND included MATCHES "^(SDL2/)?SDL")
      message("src/${source}:${number}: includes ${included}, but the game never includes SDL")
      math(EXPR broken "${broken} + 1")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" first "${included}")
    if(NOT quote STREQUAL "\"" OR NOT first IN_LIST own)
      continue()
    endif()
    get_filename_component(includedFolder "${included}" DIRECTORY)
    if(NOT included IN_LIST allowed AND NOT includedFolder IN_LIST allowed)
      list(REMOVE_ITEM allowed "${folder}")
      string(REPLACE ";" ", " shown "${allowed}")
      if(shown STREQUAL "")
        set(shown "nothing")
      endif()
      message("src/${source}:${number}: includes ${included}, which ${folder}/ does not stand on"
              " (besides its own folder it may include ${shown})")
      list(APPEND allowed "${folder}")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) break the floors of src/ (tests/floors.cmake)")
endif()
list(LENGTH sources count)
message("The floors of src/ hold in all ${count} files.")
