// The native settings store: one JSON object of integers in a file, written
// atomically (temporary file, fsync, rename, fsync of the folder).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/services/settings_store.h"

namespace native {

class FileSettingsStore final : public engine::SettingsStore {
 public:
  // Loads `file`. A missing file gives an empty store. A file that cannot be read
  // or holds anything but a JSON object of 32-bit integers is renamed to
  // "<name>.corrupt-N" (lowest free N from 1, never replacing a file), the store
  // starts empty and loadError() says what was wrong; reporting it is the
  // caller's job. Leftover temporary files of dead processes are removed.
  explicit FileSettingsStore(std::filesystem::path file);
  // Flushes pending changes.
  ~FileSettingsStore() override;
  FileSettingsStore(const FileSettingsStore&) = delete;
  FileSettingsStore& operator=(const FileSettingsStore&) = delete;

  int getInt(std::string_view key) const override;
  void setInt(std::string_view key, int value) override;
  bool hasKey(std::string_view key) const override;
  std::map<std::string, int, std::less<>> all() const override;
  std::optional<std::uint64_t> changeStamp() const override { return stamp_; }

  // Writes if there are changes and the last write (or attempt) was at least a
  // second ago on the same clock, or the clock went backwards.
  void tick(double nowSeconds) override;
  // Writes at once if there are changes.
  void flush() override;

  static std::filesystem::path defaultPath();

  const std::filesystem::path& path() const { return file_; }
  // Empty when the file loaded cleanly (or was missing).
  const std::string& loadError() const { return loadError_; }
  // Where a corrupt file was kept, or empty.
  const std::filesystem::path& keptAsidePath() const { return keptAside_; }
  // The failure of the last write, or empty when it succeeded. A failed write
  // keeps the changes pending; tick() retries them a second later.
  const std::string& writeError() const { return writeError_; }
  bool dirty() const { return dirty_; }
  // False when a corrupt file could not be moved aside: the store then never
  // writes, so the file is not lost.
  bool writable() const { return writable_; }

  // Called once when writes start failing (the message names the file, the step and the
  // reason), and again only after a write has succeeded in between.
  void setWarningSink(std::function<void(const std::string&)> sink) { warn_ = std::move(sink); }
  // What has not reached the file: empty when everything is saved, else why not.
  std::string unsavedReason() const;
  // The keys changed since the last write that reached the file, sorted.
  const std::set<std::string, std::less<>>& unsavedKeys() const { return unsavedKeys_; }

  // The steps of a write, in order. Until Renamed the old file is untouched.
  enum class WriteStage { TemporaryOpened, TemporaryWritten, TemporarySynced, Renamed };
  // Called as each step completes; lets a test stop or kill a writer part-way.
  void setWriteProbe(std::function<void(WriteStage)> probe) { probe_ = std::move(probe); }

 private:
  void load();
  void keepAside(const std::string& problem);
  void removeStaleTemporaries() const;
  void write();

  std::filesystem::path file_;
  std::map<std::string, int, std::less<>> values_;
  std::string loadError_;
  std::filesystem::path keptAside_;
  std::string writeError_;
  bool dirty_ = false;
  bool writable_ = true;
  std::uint64_t stamp_ = newChangeStamp();  // renewed by every change
  std::function<void(WriteStage)> probe_;
  std::function<void(const std::string&)> warn_;
  std::set<std::string, std::less<>> unsavedKeys_;
  bool warned_ = false;  // the current run of failures has been reported
  bool wroteOnce_ = false;
  double lastWriteAt_ = 0.0;
  // The latest clock reading from tick(), so a flush() also counts as a write.
  bool clockSeen_ = false;
  double lastNow_ = 0.0;
};

// Reads a settings file's text into `values`. Returns an empty string, or what is wrong with
// it (then `values` may hold part of it).
std::string parseSettings(const std::string& text, std::map<std::string, int, std::less<>>& values);

// The JSON text the store writes for `values`: one key per line, sorted, with a
// final newline.
std::string serializeSettings(const std::map<std::string, int, std::less<>>& values);

}  // namespace native
