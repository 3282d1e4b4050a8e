// The smoke report, written once as a smoke run ends.
#include "host/smoke_report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/host.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/names.h"
#include "tools/files.h"
#include "tools/output_guard.h"

namespace {

// The report, in the order and form the tools that read it expect; false
// when a write failed.
bool put_report(FILE* out) {
    const DispatchMissInfo& misses = dispatch_miss_info();
    bool ok = std::fprintf(out, "{\n") > 0;
    ok &= std::fprintf(out, "  \"frames_run\": %llu,\n",
                       static_cast<unsigned long long>(frame_timing.frame_counter)) > 0;
    ok &= std::fprintf(out, "  \"dispatch_miss_count\": %u,\n", misses.miss_count) > 0;
    ok &= std::fprintf(out, "  \"dispatch_miss_unique\": %d,\n", misses.logged_count) > 0;
    ok &= std::fprintf(out, "  \"dispatch_misses\": [") > 0;
    for (int k = 0; k < misses.logged_count; ++k)
        ok &= std::fprintf(out, "%s\"$%04X\"", k ? ", " : "", misses.logged[k]) > 0;
    ok &= std::fprintf(out, "],\n") > 0;
    if (smoke_state.dropped > 0)
        ok &= std::fprintf(out, "  \"frame_hashes_dropped\": %d,\n", smoke_state.dropped) > 0;
    ok &= std::fprintf(out, "  \"frame_hashes\": {\n") > 0;
    for (int k = 0; k < smoke_state.count; ++k)
        ok &= std::fprintf(out, "    \"%llu\": \"%08x\"%s\n", static_cast<unsigned long long>(smoke_state.hash_frames[k]),
                           smoke_state.hashes[k], k + 1 < smoke_state.count ? "," : "") > 0;
    ok &= std::fprintf(out, "  }\n") > 0;
    ok &= std::fprintf(out, "}\n") > 0;
    return ok;
}

}  // namespace

int smoke_write_report() {
    // The named file is written whole through the one writer, which names a
    // failure (and counts it); the report then goes to stdout.
    if (smoke_state.output) {
        if (write_file_replacing(smoke_state.output, "Smoke", put_report, GUARD_ALL & ~GUARD_REPORT)) return 1;
        // A report that failed on stdout's own descriptor has no second try there.
        const OutputTarget target = output_target(smoke_state.output);
        if (target.kind == OutputKind::Descriptor && target.fd == STDOUT_FILENO) return 0;
    }
    const OutputBeingWritten writing("Smoke", "stdout");
    bool ok = put_report(stdout);
    // The cause of the first call that failed, kept past the flush.
    const int error = ok ? 0 : errno;
    ok = std::fflush(stdout) == 0 && ok;
    if (!ok) {
        report_write_failed("Smoke", "stdout", error ? error : errno);
        run_failures += 1;
    }
    return ok && !smoke_state.output ? 1 : 0;
}
