#!/bin/bash
# The keyboard and a gamepad holding keys together, in a real window under Xvfb with real X key
# events: tests/sdl/pad_and_keyboard_test.cpp, whose pad is SDL's virtual joystick (a real pad
# cannot be plugged into a test machine).
#
# Usage: tests/e2e/pad_and_keyboard_test.sh BUILD_DIR
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

[[ $# -eq 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
test_program=$(realpath "$1")/tests/sdl/tessarun_pad_and_keyboard_test
[[ -x $test_program ]] || Fail "no $test_program"
NeedTools Xvfb xdotool xwininfo

trap CleanUp EXIT
StartXvfb
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$test_program"
