// Small POSIX helpers shared by the native file backends.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace native::detail {

inline std::string errnoText(int err) { return std::strerror(err); }

// Writes all of `data`, retrying short writes and interruptions. Returns 0 or an errno.
inline int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace native::detail
