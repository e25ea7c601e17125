// Runs know no platform: the board keeps runs with no backend.
#pragma once
#include "platform/platform.h"
