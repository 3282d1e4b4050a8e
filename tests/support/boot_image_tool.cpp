// Writes the boot image to the file named by its one argument, for runs of
// the real program on it (scripts/soak.py --play).
#include <cstdio>

#include "tests/support/boot_image.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    testsupport::boot_image().write(argv[1]);
    return 0;
}
