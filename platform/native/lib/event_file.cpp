#include "native/event_file.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "native/data_dir.h"
#include "native/posix_io.h"

namespace fs = std::filesystem;

namespace native {

EventFile::EventFile(fs::path file) : file_(std::move(file)) {
  if (file_.empty() || !file_.has_filename()) {
    throw std::invalid_argument("event file path \"" + file_.string() + "\" names no file");
  }
  if (fs::path folder = file_.parent_path(); !folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      throw std::runtime_error(file_.string() + ": cannot create folder " + folder.string() + ": " + ec.message());
    }
  }
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const int err = errno;
    throw std::runtime_error(file_.string() + ": cannot open for appending: " + detail::errnoText(err));
  }
}

EventFile::~EventFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool EventFile::append(const std::string& line) {
  if (line.find('\n') != std::string::npos) {
    throw std::invalid_argument(file_.string() + ": an event line may not contain a newline: " + line);
  }
  // One write per line: with O_APPEND each line lands whole at the end of the file.
  std::string record;
  record.reserve(line.size() + 1);
  record += line;
  record += '\n';
  const int err = detail::writeAll(fd_, record);
  if (err == 0) return true;
  ++failedLines_;
  if (error_.empty()) error_ = file_.string() + ": cannot append an event line: " + detail::errnoText(err);
  return false;
}

engine::EventRecorder::Sink EventFile::sink() {
  return [this](const std::string& line) { append(line); };
}

fs::path EventFile::defaultPath() { return dataDir() / "events.jsonl"; }

}  // namespace native
