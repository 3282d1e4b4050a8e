/* A renderer out of texture memory, for the tests that start the program
 * with this library in LD_PRELOAD: every texture the program asks SDL for
 * cannot be made, and SDL's error says why, as SDL's own failure would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>

typedef int (*set_error_fn)(const char*, ...);

void* SDL_CreateTexture(void* renderer, uint32_t format, int access, int w, int h) {
    (void)renderer, (void)format, (void)access, (void)w, (void)h;
    const set_error_fn set_error = (set_error_fn)dlsym(RTLD_NEXT, "SDL_SetError");
    if (set_error) set_error("%s", "Out of texture memory");
    return NULL;
}
