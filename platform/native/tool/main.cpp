// The caper command-line tool: scenario runner, headless play and scene check.
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "native/file_settings_store.h"
#include "native/scenario.h"
#include "native/scenario_files.h"
#include "native/scenario_play.h"
#include "replay_command.h"

namespace {

// Goes to standard output for help and to standard error after a UsageError. The exit statuses
// listed here have to agree with what native::play returns.
constexpr const char* kUsage =
    "usage:\n"
    "  caper run SCENARIO.json [--seed N] [--store FILE]\n"
    "  caper play [--scene NAME] [--store FILE | --save] [--seed N] [--seconds S] [--autoplay] [--until zoneN]\n"
    "    --save keeps progress in the user's data folder (" "$XDG_DATA_HOME or ~/.local/share, campus-caper/settings.json)\n"
    "  caper check SCENE\n"
    "  caper replay RECORDING [--until SECONDS] [--print EXPR...] [--scenario OUT.json]\n"
    "Exit status: 0 done, 1 an expectation or --until failed, 2 bad input, 3 the game failed,\n"
    "4 (play) progress could not be saved.\n"
    "A scene is a name (scenes/NAME.json in the repository) or a path (holding a slash or ending in .json).\n";

// Not derived from std::exception, so main can catch it separately and print the usage text after
// the message.
struct UsageError {
  std::string message;
};

// Copies the arguments after the program name and hands them out in order. next() does not check
// for the end, so callers test done() first; value() makes that test itself.
class Args {
 public:
  Args(int argc, char** argv) : args_(argv + 1, argv + argc) {}
  bool done() const { return pos_ >= args_.size(); }
  std::string next() { return args_[pos_++]; }
  // Copies what is left without moving the position.
  std::vector<std::string> rest() { return {args_.begin() + static_cast<std::ptrdiff_t>(pos_), args_.end()}; }
  std::string value(const std::string& option) {
    if (done()) throw UsageError{option + " needs a value"};
    // The next argument is taken as it stands, even if it starts with a dash.
    return next();
  }

 private:
  std::vector<std::string> args_;
  std::size_t pos_ = 0;
};

std::uint64_t parseSeed(const std::string& text) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Comparing end with the end of the text refuses trailing characters, as in 12x, and the error
  // code covers empty, negative and too large input.
  if (ec != std::errc() || end != text.data() + text.size())
    throw UsageError{"--seed: expected a whole number from 0, got \"" + text + "\""};
  return v;
}

double parseSeconds(const std::string& text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The negated range test also refuses NaN, which from_chars can parse and which fails every
  // comparison. The limit in the message is typed out, so it must be changed together with
  // kMaxScenarioSeconds.
  if (ec != std::errc() || end != text.data() + text.size() || !(v >= 0 && v <= native::kMaxScenarioSeconds))
    throw UsageError{"--seconds: expected a number of seconds from 0 to 1000000, got \"" + text + "\""};
  return v;
}

int parseZone(const std::string& text) {
  int zone = 0;
  std::string_view digits = text;
  // The prefix is optional: zone5 and 5 both give 5. A bare "zone" leaves no digits, and
  // from_chars then reports an error.
  if (digits.rfind("zone", 0) == 0) digits.remove_prefix(4);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), zone);
  if (ec != std::errc() || end != digits.data() + digits.size() || zone < 2 || zone > 13)
    throw UsageError{"--until: expected zone2 to zone13, got \"" + text + "\""};
  return zone;
}

// Options and the file name may come in either order. When an option is repeated, the last value
// wins.
int run(Args& args) {
  native::RunOptions options;
  std::string file;
  while (!args.done()) {
    std::string a = args.next();
    if (a == "--seed")
      options.seed = parseSeed(args.value(a));
    else if (a == "--store")
      options.storeFile = args.value(a);
    else if (!a.empty() && a[0] == '-')
      throw UsageError{"caper run: unknown option " + a};
    else if (!file.empty())
      throw UsageError{"caper run: one scenario file at a time (got \"" + file + "\" and \"" + a + "\")"};
    else
      file = a;
  }
  if (file.empty()) throw UsageError{"caper run: which scenario file?"};
  options.repoRoot = native::repoRoot();
  return native::runScenarioFile(file, options, std::cout, std::cerr);
}

int play(Args& args) {
  native::PlayOptions options;
  while (!args.done()) {
    std::string a = args.next();
    if (a == "--scene")
      options.scene = args.value(a);
    else if (a == "--store")
      options.storeFile = args.value(a);
    else if (a == "--save")
      options.storeFile = native::FileSettingsStore::defaultPath();
    else if (a == "--seed")
      options.seed = parseSeed(args.value(a));
    else if (a == "--seconds")
      options.seconds = parseSeconds(args.value(a));
    else if (a == "--until")
      options.untilZone = parseZone(args.value(a));
    else if (a == "--autoplay")
      options.autoplay = true;
    else
      throw UsageError{"caper play: unknown option " + a};
  }
  // Catches an empty string given as the value of --scene, which value() lets through.
  if (options.scene.empty()) throw UsageError{"caper play: --scene needs a name or a path"};
  options.repoRoot = native::repoRoot();
  // The bar is written to standard error, so that stream decides: when it is redirected to a file,
  // no bar or escape codes end up there.
  options.progressBar = isatty(STDERR_FILENO) == 1;
  return native::play(options, std::cout, std::cerr);
}

int check(Args& args) {
  if (args.done()) throw UsageError{"caper check: which scene?"};
  std::string scene = args.next();
  // Extra arguments are refused, so a second scene is not silently left unchecked.
  if (!args.done()) throw UsageError{"caper check: one scene at a time"};
  return native::checkSceneFile(scene, native::repoRoot(), std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  Args args(argc, argv);
  try {
    if (args.done()) throw UsageError{"caper: which command?"};
    std::string command = args.next();
    if (command == "run") return run(args);
    if (command == "play") return play(args);
    if (command == "check") return check(args);
    // The replay command parses its own arguments and returns its own status, so it gets them
    // untouched and does not throw UsageError.
    if (command == "replay") return tool::replayCommand(args.rest());
    if (command == "help" || command == "--help" || command == "-h") {
      std::cout << kUsage;
      return 0;
    }
    throw UsageError{"caper: unknown command \"" + command + "\""};
  } catch (const UsageError& e) {
    std::cerr << e.message << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "caper: " << e.what() << "\n";
    return 2;
  }
}
