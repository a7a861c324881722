#include "native/event_file.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "native/data_dir.h"
#include "native/posix_io.h"

namespace fs = std::filesystem;

namespace native {

namespace {

// Moves a torn last line (bytes after the last newline) to "<file>.torn" and cuts it off.
// Returns what was done, or empty when the file ends cleanly.
std::string recoverTornLine(int fd, const fs::path& file) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size == 0) return {};
  const off_t size = st.st_size;
  // Back from the end, a block at a time, to the last newline.
  off_t keep = 0;
  char block[4096];
  for (off_t end = size; end > 0 && keep == 0;) {
    const off_t start = end > static_cast<off_t>(sizeof block) ? end - static_cast<off_t>(sizeof block) : 0;
    const ssize_t n = ::pread(fd, block, static_cast<std::size_t>(end - start), start);
    if (n <= 0) return {};
    for (ssize_t i = n - 1; i >= 0; --i)
      if (block[i] == '\n') {
        keep = start + i + 1;
        break;
      }
    end = start;
  }
  if (keep == size) return {};
  std::string torn(static_cast<std::size_t>(size - keep), '\0');
  if (::pread(fd, torn.data(), torn.size(), keep) != static_cast<ssize_t>(torn.size())) return {};
  fs::path aside = file;
  aside += ".torn";
  const int out = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0 || detail::writeAll(out, torn + "\n") != 0 || ::fsync(out) != 0) {
    if (out >= 0) ::close(out);
    // Without a copy the piece stays; a newline after it still keeps the next record whole.
    if (detail::writeAll(fd, "\n") != 0) return {};
    return "a torn last line of " + std::to_string(torn.size()) + " bytes was ended with a newline";
  }
  ::close(out);
  if (::ftruncate(fd, keep) != 0) {
    if (detail::writeAll(fd, "\n") != 0) return {};
  }
  return "a torn last line of " + std::to_string(torn.size()) + " bytes was moved to " + aside.string();
}

}  // namespace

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
  fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const int err = errno;
    throw std::runtime_error(file_.string() + ": cannot open for appending: " + detail::errnoText(err));
  }
  recovered_ = recoverTornLine(fd_, file_);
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
