/*
 * Builds a GL program in two stages: each source is compiled to a shader, then both are attached
 * and linked. Zero means failure at either stage, with the driver's log in error; on success error
 * is left untouched.
 */
#include "gl_program.h"

#include <GLES3/gl3.h>

namespace web {

namespace {

unsigned compile(unsigned kind, const char* source, std::string& error) {
  unsigned s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

unsigned linkProgram(const char* vs, const char* fs, std::string& error) {
  unsigned v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  unsigned f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) return 0;
  unsigned p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deletion only marks the shaders while they are attached; GL frees them when the program itself
  // goes.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    return 0;
  }
  return p;
}

}  // namespace web
