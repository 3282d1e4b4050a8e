/*
 * Passes the arguments to launcher_main, whose return value becomes the exit status.
 */
#include "host/host.h"

int main(int argc, char** argv) { return launcher_main(argc, argv); }
