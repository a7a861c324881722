// Settings files: any text is either read or refused with a reason, and what is read comes
// back unchanged from the text the store writes for it.
#include <cstdint>

#include "fuzz_support.h"
#include "native/file_settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::text(data, size));
  std::map<std::string, int, std::less<>> values;
  if (!native::parseSettings(text, values).empty()) return 0;
  const std::string written = native::serializeSettings(values);
  std::map<std::string, int, std::less<>> again;
  const std::string problem = native::parseSettings(written, again);
  if (!problem.empty()) fuzz::fail("the store cannot read what it wrote: " + problem);
  if (again != values) fuzz::fail("values changed on the way through a file");
  return 0;
}
