// `caper replay FILE [--until T] [--print EXPR...] [--scenario OUT]`: the command line of the
// replay (see native/replay.h).
#include "replay_command.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include "native/replay.h"
#include "native/scenario_files.h"

namespace tool {

// Parses in one pass, with i moving forward over the values that options take. The replay starts
// only after the whole command line has been accepted.
int replayCommand(const std::vector<std::string>& args) {
  native::ReplayOptions options;
  std::string file;
  // Returns the exit status, so a caller can report and leave with a single return.
  auto fail = [](const std::string& message) {
    std::cerr << "caper replay: " << message << "\n"
              << "usage: caper replay FILE [--until SECONDS] [--print EXPR...] [--scenario OUT.json]\n";
    return 2;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--until") {
      // Steps onto the value; reaching the size means the option was the last argument.
      if (++i == args.size()) return fail("--until needs a number of seconds");
      double v = 0;
      const std::string& t = args[i];
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      // The isfinite test is needed because from_chars also parses inf and nan.
      if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v) || v < 0)
        return fail("--until: expected a number of seconds from 0, got \"" + t + "\"");
      options.until = v;
    } else if (a == "--print") {
      // Every argument up to the next option is an expression.
      std::size_t before = options.prints.size();
      // Only a double dash ends the list, so an expression such as -1 is accepted. A recording
      // named directly after the expressions would be read as one more of them, so it has to come
      // before --print or after a later option's value.
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        try {
          native::Expr e = native::parseExpr(args[++i]);
          native::checkExpr(e);
          options.prints.push_back(std::move(e));
        } catch (const native::ScenarioError& e) {
          return fail(std::string("--print: ") + e.what());
        }
      }
      if (options.prints.size() == before) return fail("--print needs at least one expression");
    } else if (a == "--scenario") {
      if (++i == args.size()) return fail("--scenario needs a file to write");
      options.scenarioOut = args[i];
    } else if (a.rfind("-", 0) == 0) {
      return fail("unknown option " + a);
    } else if (!file.empty()) {
      return fail("one recording at a time (got \"" + file + "\" and \"" + a + "\")");
    } else {
      file = a;
    }
  }
  if (file.empty()) return fail("which recording?");
  options.repoRoot = native::repoRoot();
  return native::replayFile(file, options, std::cout, std::cerr);
}

}  // namespace tool
