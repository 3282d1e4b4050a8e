// Linked into every program of a sanitizer build: the first report ends the
// process by abort, so no report can pass for an ordinary exit status, and
// leaks are reported at exit.
extern "C" const char* __asan_default_options() { return "abort_on_error=1:detect_leaks=1:print_suppressions=0"; }
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:abort_on_error=1:print_stacktrace=1"; }
// Leaks inside system libraries the window and audio code loads (the
// desktop bus, X11, drivers) are theirs, not the program's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libGL.so\nleak:_dri.so\n"
           "leak:libasound.so\nleak:libpulse\n";
}
