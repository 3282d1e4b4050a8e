/*
 * Escapes SDL's current error text through printable for messages.
 */
#include "host/sdl_text.h"

#include <SDL.h>

#include "runtime/printable.h"

// The returned string is a copy, so later SDL errors cannot change it.
std::string sdl_error() { return printable(SDL_GetError()); }
