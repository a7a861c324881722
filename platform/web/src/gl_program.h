// Compiling and linking a WebGL2 shader program.
#pragma once

#include <string>

namespace web {

// The linked program from vertex and fragment source; 0 and the compiler's reason on failure.
unsigned linkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace web
