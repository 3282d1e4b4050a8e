// Entry points of the player: the tile-class rule that every test of an
// object against the background uses.
#pragma once

void func_D651();
