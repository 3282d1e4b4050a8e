// SDL's text as the program's messages show it.
#pragma once

#include <string>

// SDL's last error as a message shows it (it may quote the environment's
// driver names): a control byte as \xHH, a backslash doubled.
std::string sdl_error();
