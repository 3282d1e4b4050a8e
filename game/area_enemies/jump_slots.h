// Jump slots of the area banks; declared with the rest of the framework.
#pragma once

#include "game/area_enemies/routines.h"
