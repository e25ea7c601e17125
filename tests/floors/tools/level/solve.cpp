// The solver plays the rules with no shell.
#include "play/play_rules.h"
#include "shell/game.h"
