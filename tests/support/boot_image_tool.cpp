// Writes the boot image to the file named by its one argument, for runs of
// the real program on it (scripts/soak.py --play).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/printable.h"
#include "tests/support/boot_image.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argc > 0 ? printable(argv[0]).c_str() : "tovrik_boot_image");
        return 2;
    }
    const std::vector<uint8_t> bytes = testsupport::boot_image().bytes();
    // Every step is checked: the last bytes may fail only when the file is
    // closed (a full disk, /dev/full).
    std::FILE* f = std::fopen(argv[1], "wb");
    int error = f ? 0 : errno;
    if (f && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) error = errno ? errno : EIO;
    if (f && std::fflush(f) != 0 && error == 0) error = errno;
    if (f && std::fclose(f) != 0 && error == 0) error = errno;
    if (error != 0) {
        std::fprintf(stderr, "tovrik_boot_image: cannot write %s: %s\n", printable(argv[1]).c_str(),
                     std::strerror(error));
        return 1;
    }
    return 0;
}
