// An append-only file of event lines (JSON Lines), the native sink for
// EventRecorder.
#pragma once

#include <filesystem>
#include <string>

#include "engine/services/events.h"

namespace native {

class EventFile {
 public:
  // Creates the folder and opens `file` for appending. Throws std::runtime_error
  // naming the file and the reason when either fails. A last line without its newline (a
  // writer killed part-way) is moved to "<file>.torn" and cut off, so no record is glued
  // onto it; recovered() says so.
  explicit EventFile(std::filesystem::path file);
  ~EventFile();
  EventFile(const EventFile&) = delete;
  EventFile& operator=(const EventFile&) = delete;

  // Appends `line` and a newline in one write. A line holding a newline throws
  // std::invalid_argument. An I/O failure returns false and is kept in error().
  bool append(const std::string& line);

  // A sink that appends to this file; the file must outlive it.
  engine::EventRecorder::Sink sink();

  static std::filesystem::path defaultPath();

  const std::filesystem::path& path() const { return file_; }
  // What opening mended (a torn last line moved aside), or empty.
  const std::string& recovered() const { return recovered_; }
  // The first write failure, or empty.
  const std::string& error() const { return error_; }
  int failedLines() const { return failedLines_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  std::string error_;
  std::string recovered_;
  int failedLines_ = 0;
};

}  // namespace native
