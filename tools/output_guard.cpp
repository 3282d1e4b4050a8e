// Files that no output of a run may replace: the ROM image, the script, the
// loaded state and the recording. Compared by device and inode, so another
// name or a link to one of them is caught too.
#include <sys/stat.h>

#include "tools/tooling.h"

GuardedPaths guarded_paths;

namespace {

bool same_file(const struct stat& a, const char* other) {
    struct stat b;
    return other && stat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

const char* guarded_file(const char* path, int which) {
    struct stat target;
    if (!path || stat(path, &target) != 0) return nullptr;
    const struct {
        int flag;
        const char* file;
        const char* name;
    } files[] = {
        {GUARD_IMAGE, debug_state.rom_path, "the ROM image"},
        {GUARD_SCRIPT, guarded_paths.script, "the script"},
        {GUARD_LOADED_STATE, guarded_paths.loaded_state, "the loaded state"},
        {GUARD_RECORDING, guarded_paths.recording, "the recording"},
    };
    for (const auto& f : files)
        if ((which & f.flag) && same_file(target, f.file)) return f.name;
    return nullptr;
}
