# The floors of the code, held to by every include: a folder's files include their own folder and
# what it stands on, never a folder above it, so that each floor builds and reads without the
# ones above. Above the platform, the game knows it only through platform/platform.h and
# includes no SDL header; runs/ knows no platform at all, so the run format, the rules and the
# level link without any backend (the tools and the board do). Prints each include that breaks
# this as FILE:LINE: and fails if there is one.
#
#   cmake -DSOURCE_DIR=TREE -P tests/floors.cmake     (TREE holds src/; tests/CMakeLists.txt)
cmake_minimum_required(VERSION 3.25)

# Each folder of src/ ("." for src/ itself) and what its files may include besides their own
# folder: folders, or single headers. The ground floor first. Play stands beside the level and
# uses it; the level knows nothing of play.
set(floors
  "platform="
  "platform/pixels=platform/platform.h"
  "platform/system=platform/platform.h"
  "platform/headless=platform/platform.h platform/pixels"
  "platform/sdl=platform/platform.h platform/pixels platform/system/save_alarm.h"
  "platform/web=platform/platform.h platform/pixels"
  "files=platform/platform.h"
  "options=files"
  "stage=platform/platform.h files"
  "play=platform/platform.h files stage"
  "runs=files stage play"
  "shell=platform/platform.h files options stage play runs"
  ".=platform/platform.h files options stage play runs shell"
)
# Folders above src/ that must keep off some floors: the level tool's solver and its commands
# play and read levels with no shell and no platform, and the board serves runs with neither
# (the command line read as the tools read it, the benchmark's runs made by the solver).
set(above
  "tools/level=files options stage play runs tools/command_line.h tools/standard_output.h"
  "board=files options stage play runs tools/command_line.h tools/level/solve.h"
)
# The game: every folder of src/ above the platform.
set(game files options stage play runs shell .)
# The first folders of an include that names one of the project's own headers.
set(own platform files options stage play runs shell tools board)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "floors.cmake: give the tree to check as -DSOURCE_DIR=TREE")
endif()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h"
     "${SOURCE_DIR}/src/*.cpp")
if(NOT sources)
  message(FATAL_ERROR "floors.cmake: no sources in ${SOURCE_DIR}/src")
endif()

set(broken 0)

# Checks the includes of the file `shown` (its path as messages give it, read from `path`),
# whose floor is `folder` and which may include `allowed` besides it.
# Above src/, a folder stands on whatever lies under the folders it names.
function(check_includes path shown folder allowed isGame byPrefix)
  set(count 0)
  file(STRINGS "${path}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")
    if(isGame AND included MATCHES "^(SDL2/)?SDL")
      message("${shown}:${number}: includes ${included}, but the game never includes SDL")
      math(EXPR count "${count} + 1")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" first "${included}")
    if(NOT quote STREQUAL "\"" OR NOT first IN_LIST own)
      continue()
    endif()
    get_filename_component(includedFolder "${included}" DIRECTORY)
    set(allowedHere ${allowed} "${folder}")
    set(standsOn FALSE)
    foreach(floor IN LISTS allowedHere)
      string(LENGTH "${floor}/" length)
      string(SUBSTRING "${included}" 0 ${length} start)
      if(included STREQUAL floor OR includedFolder STREQUAL floor OR
         (byPrefix AND start STREQUAL "${floor}/"))
        set(standsOn TRUE)
      endif()
    endforeach()
    if(NOT standsOn)
      string(REPLACE ";" ", " listed "${allowed}")
      if(listed STREQUAL "")
        set(listed "nothing")
      endif()
      message("${shown}:${number}: includes ${included}, which ${folder}/ does not stand on"
              " (besides its own folder it may include ${listed})")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  set(found ${count} PARENT_SCOPE)
endfunction()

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
  set(isGame FALSE)
  if(folder IN_LIST game)
    set(isGame TRUE)
  endif()
  check_includes("${SOURCE_DIR}/src/${source}" "src/${source}" "${folder}" "${allowed}" ${isGame}
                 FALSE)
  math(EXPR broken "${broken} + ${found}")
endforeach()

set(checked 0)
foreach(floor IN LISTS above)
  if(NOT floor MATCHES "^([^=]*)=(.*)$")
    continue()
  endif()
  set(folder "${CMAKE_MATCH_1}")
  string(REPLACE " " ";" allowed "${CMAKE_MATCH_2}")
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h"
       "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    check_includes("${SOURCE_DIR}/${file}" "${file}" "${folder}" "${allowed}" FALSE TRUE)
    math(EXPR broken "${broken} + ${found}")
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) break the floors (tests/floors.cmake)")
endif()
list(LENGTH sources count)
message("The floors hold in all ${count} files of src/ and ${checked} above it.")
