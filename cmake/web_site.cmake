# The last step of laying out the web site (src/platform/web/CMakeLists.txt), once every other
# file is in place:
#   - index.html: the page's script is told the font's file and the game data's size in bytes
#     (data-font, data-data-bytes on page.js's script tag). The loading bar divides by that
#     size, not by the Content-Length, which is the compressed size when the host gzips.
#   - sw.js, the service worker, from its template: the list of the site's files and the
#     version, a hash of all of them, so that any change to the site makes a new worker.
#
#   cmake -DSITE=FOLDER -DWORKER=TEMPLATE [-DFONT=fonts/FILE.ttf] -P cmake/web_site.cmake
#
# It can be run again on a laid-out site (a test does, to make a new version of a copy): what
# it writes into index.html replaces what was there, and FONT left out keeps the font named.
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${WORKER}")
  message(FATAL_ERROR "usage: cmake -DSITE=FOLDER -DWORKER=TEMPLATE [-DFONT=FILE] -P web_site.cmake")
endif()

file(READ "${SITE}/index.html" page)
file(SIZE "${SITE}/tessarun.data" dataBytes)
string(REGEX REPLACE "data-data-bytes=\"[0-9]*\"" "data-data-bytes=\"${dataBytes}\"" page "${page}")
if(DEFINED FONT)
  string(REGEX REPLACE "data-font=\"[^\"]*\"" "data-font=\"${FONT}\"" page "${page}")
endif()
file(WRITE "${SITE}/index.html" "${page}")

# Every file but the worker itself, in a fixed order; the version hashes their names and
# contents.
file(GLOB_RECURSE files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(listing "")
set(names "")
foreach(file IN LISTS files)
  file(SHA256 "${SITE}/${file}" hash)
  string(APPEND listing "${file} ${hash}\n")
  list(APPEND names "\"${file}\"")
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING "${version}" 0 16 version)
list(JOIN names ",\n  " names)

file(READ "${WORKER}" worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "@FILES@" "[\n  ${names},\n]" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
message(STATUS "The site's version: ${version} (${SITE}/sw.js)")
