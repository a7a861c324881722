/*
 * Keeps integer settings in an in-memory map backed by browser storage, and passes log and event
 * lines to page scripts. Reads are answered from the map alone; a set changes the map first, then
 * tries storage. Keys whose write was refused wait in a set that tick and flush retry, and whether
 * that set is empty decides if the page shows its warning.
 */
#include "web_services.h"

#include <emscripten/emscripten.h>
#include <emscripten/em_js.h>

#include <cstdlib>
#include "store_decode.h"

namespace web {

namespace {

// Returns the stored settings as a JSON object text in memory the caller frees.
EM_JS(char*, js_store_load, (), {
  var text = CaperStore.loadAll();
  var size = lengthBytesUTF8(text) + 1;
  var ptr = _malloc(size);
  stringToUTF8(text, ptr, size);
  return ptr;
});
EM_JS(int, js_store_set, (const char* key, int value), { return CaperStore.set(UTF8ToString(key), value) ? 1 : 0; });
EM_JS(void, js_store_set_aside, (int line, const char* why), { CaperStore.setAside(line, UTF8ToString(why)); });
EM_JS(void, js_save_problem, (int on), { CaperPage.saveProblem(!!on); });
EM_JS(void, js_event_line, (const char* line), { CaperStore.appendEvent(UTF8ToString(line)); });
EM_JS(void, js_console, (int level, const char* line), {
  var text = UTF8ToString(line);
  if (level == 2) console.error(text);
  else if (level == 1) console.warn(text);
  else console.log(text);
});

}  // namespace

WebSettingsStore::WebSettingsStore() { reload(); }

void WebSettingsStore::reload() {
  // Values the browser has not taken yet stay as the game last set them.
  std::map<std::string, int, std::less<>> pending;
  // Collected before the map is cleared, since the refused values exist nowhere else; they are
  // laid over the loaded ones at the end, and their keys stay queued for retry.
  for (const std::string& key : unsaved_) pending[key] = values_[key];
  values_.clear();
  char* raw = js_store_load();
  std::string text = raw ? raw : "";
  // The text came from _malloc on the script side, so it is freed here, after the copy into the
  // string; freeing null does nothing.
  std::free(raw);
  // Entry by entry: a bad one is set aside and reads as 0, every other one loads.
  DecodedStore decoded = decodeStoredSettings(text);
  for (const BadStoredEntry& bad : decoded.bad) js_store_set_aside(static_cast<int>(bad.line), bad.why.c_str());
  values_ = std::move(decoded.values);
  for (auto& [key, value] : pending) values_[key] = value;
}

// An absent key and a stored 0 both give 0; hasKey tells them apart.
int WebSettingsStore::getInt(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool WebSettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::map<std::string, int, std::less<>> WebSettingsStore::all() const { return values_; }

bool WebSettingsStore::write(const std::string& key, int value) { return js_store_set(key.c_str(), value) != 0; }

void WebSettingsStore::setInt(std::string_view key, int value) {
  engine::checkSettingsKey(key);
  std::string k(key);
  values_[k] = value;
  if (write(k, value)) {
    unsaved_.erase(k);
    showProblem();
  } else if (unsaved_.insert(k).second) {
    // Insert reports true only for a newly refused key, so further refusals of the same key log
    // nothing until a write of it succeeds.
    consoleError("saved progress: the browser refused to store \"" + k +
                 "\"; it is kept in this page and will be stored again when the browser allows");
    showProblem();
  }
}

void WebSettingsStore::tick(double nowSeconds) {
  // With a last retry at 5.0, a tick at 5.9 returns and one at 6.0 flushes.
  if (unsaved_.empty() || nowSeconds - lastRetry_ < 1) return;
  lastRetry_ = nowSeconds;
  flush();
}

void WebSettingsStore::flush() {
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    auto v = values_.find(*it);
    if (v == values_.end() || write(*it, v->second)) {
      // Erase returns the next iterator, so the loop goes on past a refused key and still tries
      // the rest.
      it = unsaved_.erase(it);
    } else {
      ++it;
    }
  }
  showProblem();
}

void WebSettingsStore::showProblem() {
  // The page says it once when progress stops reaching storage, and clears it once it does.
  const bool failing = !unsaved_.empty();
  // Calls the page only when the state flips, so callers may run this after every write.
  if (failing == pageWarned_) return;
  pageWarned_ = failing;
  js_save_problem(failing ? 1 : 0);
}

void queueEventLine(const std::string& line) { js_event_line(line.c_str()); }
void consoleLog(const std::string& line) { js_console(0, line.c_str()); }
void consoleWarn(const std::string& line) { js_console(1, line.c_str()); }
void consoleError(const std::string& line) { js_console(2, line.c_str()); }

}  // namespace web
