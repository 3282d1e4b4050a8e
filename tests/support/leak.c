/* A leak, for the tests that start a program of the sanitizer tree with this
 * library in LD_PRELOAD: one block is allocated as the program starts and
 * nothing points to it any more, so the leak check at exit must report it.
 * Its address is kept only in a form that does not look like one. */
#include <stdint.h>
#include <stdlib.h>

uintptr_t tovrik_leaked_block_hidden;

__attribute__((constructor)) static void leak_a_block(void) {
    tovrik_leaked_block_hidden = ~(uintptr_t)malloc(4096);
}
