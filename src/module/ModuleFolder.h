// Where the module's run-time libraries are: the folder of the binary that
// holds the module's code (libZNmContr.so in the program), found by file name
// there and nowhere else.
#pragma once

#include <string>

namespace module {

// The folder of the binary holding this code, without a trailing "/".
std::string ModuleFolder();

}  // namespace module
