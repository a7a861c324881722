#include "native/file_settings_store.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/json_text.h"
#include "native/data_dir.h"
#include "native/posix_io.h"

namespace fs = std::filesystem;

namespace native {
namespace {

using detail::errnoText;

fs::path folderOf(const fs::path& file) {
  fs::path parent = file.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

std::string jsonQuoted(const std::string& key) { return engine::shortened(nlohmann::json(key).dump()); }

// Reads the whole file. Returns 0 or an errno (ENOENT when there is no file).
int readFile(const fs::path& file, std::string& out) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buffer[4096];
  int result = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result = errno;
      break;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
}

}  // namespace

std::string parseSettings(const std::string& text, std::map<std::string, int, std::less<>>& values) {
  std::set<std::string, std::less<>> seen;
  std::string duplicate;
  const nlohmann::json::parser_callback_t noteKeys = [&](int depth, nlohmann::json::parse_event_t event,
                                                         nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth == 1) {
      auto key = parsed.get<std::string>();
      if (!seen.insert(key).second && duplicate.empty()) duplicate = key;
    }
    return true;
  };
  // Depth and number range first: a deeply nested file would overflow the stack in the
  // parser's callbacks, and 1e400 would escape as an exception.
  if (auto problem = engine::scanJsonText(text)) return "not valid JSON: " + problem->text();
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text, noteKeys);
  } catch (const nlohmann::json::exception& e) {
    // Drop the library's "[json.exception.parse_error.N] " prefix.
    std::string what = e.what();
    if (auto close = what.find("] "); what.rfind("[json.exception.", 0) == 0 && close != std::string::npos) {
      what.erase(0, close + 2);
    }
    return "not valid JSON: " + engine::shortened(what, 160);
  }
  if (!root.is_object()) return std::string("holds a JSON ") + root.type_name() + ", not an object of integers";
  if (!duplicate.empty()) return "key " + jsonQuoted(duplicate) + " appears more than once";
  for (const auto& [key, value] : root.items()) {
    if (value.is_number_unsigned()) {
      if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) {
        return "key " + jsonQuoted(key) + " holds " + value.dump() + ", outside the 32-bit range";
      }
    } else if (value.is_number_integer()) {
      const auto v = value.get<std::int64_t>();
      if (v < INT_MIN || v > INT_MAX) return "key " + jsonQuoted(key) + " holds " + value.dump() + ", outside the 32-bit range";
    } else {
      // Only the start of the value: a file holding a huge string must not flood the log.
      return "key " + jsonQuoted(key) + " holds " + engine::shortened(value.dump()) + ", not an integer";
    }
    values.emplace(key, static_cast<int>(value.get<std::int64_t>()));
  }
  return {};
}

namespace {

// Where a write must land: `file` itself, or, when it is a symbolic link, the file the link
// chain ends at, so the link stays a link (the user keeps settings elsewhere on purpose).
fs::path writeTarget(const fs::path& file) {
  fs::path at = file;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec) return at;
    fs::path next = fs::read_symlink(at, ec);
    if (ec) return at;
    at = next.is_absolute() ? next : folderOf(at) / next;
  }
  return at;
}

// Renames `from` to `to` unless `to` exists. Returns 0 or an errno (EEXIST when taken).
int renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
  // The filesystem cannot rename without replacing: a hard link fails on an
  // existing name in the same way.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) return errno;
  return 0;
}

}  // namespace

std::string serializeSettings(const std::map<std::string, int, std::less<>>& values) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : values) object[key] = value;
  return object.dump(2) + "\n";
}

FileSettingsStore::FileSettingsStore(fs::path file) : file_(std::move(file)) {
  if (file_.empty() || !file_.has_filename()) {
    throw std::invalid_argument("settings file path \"" + file_.string() + "\" names no file");
  }
  removeStaleTemporaries();
  load();
}

FileSettingsStore::~FileSettingsStore() {
  try {
    flush();
  } catch (...) {
    // Nothing more can be done while unwinding; writeError() has been set if possible.
  }
}

void FileSettingsStore::load() {
  std::string text;
  const int err = readFile(file_, text);
  // No file (or no folder) means nothing to load and nothing to protect.
  if (err == ENOENT || err == ENOTDIR) return;
  if (err != 0) {
    keepAside("cannot be read: " + errnoText(err));
    return;
  }
  std::string problem = parseSettings(text, values_);
  if (!problem.empty()) {
    values_.clear();
    keepAside(problem);
  }
}

void FileSettingsStore::keepAside(const std::string& problem) {
  loadError_ = file_.string() + ": " + problem;
  for (unsigned long n = 1;; ++n) {
    fs::path candidate = file_;
    candidate += ".corrupt-" + std::to_string(n);
    const int err = renameNoReplace(file_, candidate);
    if (err == EEXIST) continue;
    if (err == 0) {
      keptAside_ = candidate;
      loadError_ += "; kept aside as " + candidate.string() + "; starting from defaults";
    } else {
      writable_ = false;
      loadError_ += "; could not be kept aside as " + candidate.string() + " (" + errnoText(err) +
                    "); starting from defaults and saving nothing";
    }
    return;
  }
}

void FileSettingsStore::removeStaleTemporaries() const {
  const fs::path target = writeTarget(file_);
  const std::string prefix = target.filename().string() + ".tmp-";
  std::error_code ec;
  for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    if (pid <= 0 || pid == ::getpid()) continue;
    // Only a writer that no longer exists leaves its temporary file behind for good.
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

int FileSettingsStore::getInt(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void FileSettingsStore::setInt(std::string_view key, int value) {
  engine::checkSettingsKey(key);
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else if (it->second != value) {
    it->second = value;
  } else {
    return;
  }
  unsavedKeys_.emplace(key);
  dirty_ = true;
  stamp_ = newChangeStamp();
}

bool FileSettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::map<std::string, int, std::less<>> FileSettingsStore::all() const { return values_; }

void FileSettingsStore::tick(double nowSeconds) {
  if (!std::isfinite(nowSeconds)) {
    throw std::invalid_argument("FileSettingsStore::tick: clock reading " + std::to_string(nowSeconds) +
                                " is not a finite number of seconds");
  }
  lastNow_ = nowSeconds;
  clockSeen_ = true;
  if (!dirty_ || !writable_) return;
  if (wroteOnce_ && nowSeconds >= lastWriteAt_ && nowSeconds - lastWriteAt_ < 1.0) return;
  write();
  lastWriteAt_ = nowSeconds;
  wroteOnce_ = true;
}

void FileSettingsStore::flush() {
  if (!dirty_ || !writable_) return;
  write();
  if (clockSeen_) {
    lastWriteAt_ = lastNow_;
    wroteOnce_ = true;
  }
}

fs::path FileSettingsStore::defaultPath() { return dataDir() / "settings.json"; }

std::string FileSettingsStore::unsavedReason() const {
  if (!writable_) return loadError_;
  if (!dirty_) return {};
  return writeError_.empty() ? file_.string() + ": changes not written yet" : writeError_;
}

void FileSettingsStore::write() {
  const std::string text = serializeSettings(values_);
  const fs::path target = writeTarget(file_);
  const fs::path folder = folderOf(target);
  // The first failure of a run is said once; the changes stay pending for the next attempt.
  auto report = [&] {
    if (warned_ || !warn_) return;
    warned_ = true;
    warn_("progress cannot be saved: " + writeError_ + "; the game keeps it and tries again");
  };
  auto fail = [&](const std::string& step, int err) {
    writeError_ = file_.string() + ": " + step + ": " + errnoText(err);
    report();
  };

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    writeError_ = file_.string() + ": cannot create folder " + folder.string() + ": " + ec.message();
    report();
    return;
  }

  fs::path temporary = target;
  temporary += ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int openErr = errno;
    fail("cannot create " + temporary.string(), openErr);
    return;
  }
  auto reached = [&](WriteStage stage) {
    if (probe_) probe_(stage);
  };
  reached(WriteStage::TemporaryOpened);
  int err = detail::writeAll(fd, text);
  std::string step = "cannot write " + temporary.string();
  if (err == 0) reached(WriteStage::TemporaryWritten);
  if (err == 0 && ::fsync(fd) != 0) {
    err = errno;
    step = "cannot sync " + temporary.string();
  }
  if (err == 0) reached(WriteStage::TemporarySynced);
  if (::close(fd) != 0 && err == 0) {
    err = errno;
    step = "cannot close " + temporary.string();
  }
  if (err == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) {
    err = errno;
    step = "cannot rename " + temporary.string() + " over it";
  }
  if (err != 0) {
    ::unlink(temporary.c_str());
    fail(step, err);
    return;
  }

  // The new file is in place; syncing the folder makes the rename itself durable.
  dirty_ = false;
  unsavedKeys_.clear();
  writeError_.clear();
  warned_ = false;
  reached(WriteStage::Renamed);
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    const int openErr = errno;
    fail("cannot open folder " + folder.string() + " to sync it", openErr);
    return;
  }
  const int syncErr = ::fsync(dirFd) == 0 ? 0 : errno;
  ::close(dirFd);
  // Some filesystems cannot sync a folder (EINVAL); there is nothing more to do there.
  if (syncErr != 0 && syncErr != EINVAL) fail("cannot sync folder " + folder.string(), syncErr);
}

}  // namespace native
