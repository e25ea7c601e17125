// A screen that draws with SDL itself, as the floors check must refuse.
#include "stage/level.h"
#include <SDL.h>
