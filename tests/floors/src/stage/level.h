// A level that reaches up into play, as the floors check must refuse.
#include "files/game_files.h"
#include "play/play_state.h"
