# Building for the browser and for node with emscripten (scripts/web.sh runs it through
# emcmake). Debian's emscripten works offline but has none of its "ports", so no SDL: the game
# runs on the web backend (src/platform/web/), the replay tool on the headless backend with
# stb_image in place of SDL_image.
#
#   tessarun.js, .wasm, .data   the game for the page; site/ the whole static site
#   tools/replay/tessarun-replay.js   the replay tool for node, reading the real file system

# The game throws and catches its level file errors; SIMD makes the frame scaler's kernels and
# the blitter's loops vector code; bulk memory makes memcpy and memset single instructions
# (without it every copy of 512 bytes or more, each row of the backdrop, is a call out to
# JavaScript; the copies themselves cost about the same either way).
# (The game's libraries were made before this file is read: they are given them themselves.)
add_compile_options(-fexceptions -msimd128 -mbulk-memory)
target_compile_options(tessarun_rules PRIVATE -fexceptions -msimd128 -mbulk-memory)
target_compile_options(tessarun_game PRIVATE -fexceptions -msimd128 -mbulk-memory)
add_link_options(-fexceptions -mbulk-memory -sALLOW_MEMORY_GROWTH=1 -sSTB_IMAGE=1)
# stb_image's header, which -sSTB_IMAGE=1 links the prebuilt library of.
set(TESSARUN_STB_INCLUDE ${EMSCRIPTEN_ROOT_PATH}/third_party)

add_library(tessarun_platform_headless STATIC src/platform/headless/headless.cpp
            src/platform/headless/picture_file_stb.cpp)
target_include_directories(tessarun_platform_headless PUBLIC src PRIVATE ${TESSARUN_STB_INCLUDE})
target_link_libraries(tessarun_platform_headless PUBLIC tessarun_system)

add_subdirectory(tools/replay)
# The replay tool reads scripts and game files from wherever node is started, as natively, and
# gives the game's exit status as its own. Its wasm is compiled at once, not fetched: this
# emscripten would fetch() it by file name on a node that has fetch, which fails.
target_link_options(tessarun-replay PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
                    -sWASM_ASYNC_COMPILATION=0)
set_target_properties(tessarun-replay PROPERTIES SUFFIX ".js")

add_subdirectory(src/platform/pixels)
add_subdirectory(src/platform/web)

# The frame scaler's SIMD kernels against its plain ones, under node (tests/web/scaler_test.js).
add_executable(tessarun-frame-scaler-check tests/web/frame_scaler_check.cpp)
target_link_libraries(tessarun-frame-scaler-check PRIVATE tessarun_pixels)
target_link_options(tessarun-frame-scaler-check PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1
                    -sWASM_ASYNC_COMPILATION=0)
set_target_properties(tessarun-frame-scaler-check PROPERTIES SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/web)
