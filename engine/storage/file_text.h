// Reading a whole file that came from outside into memory, with a bound: only a regular file, and
// only up to a size the caller names. A device (/dev/zero), a pipe, a socket or a runaway file is
// refused at once instead of being read for ever or until memory runs out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace td {

class FileReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The most a scene, prefab, scene list, scenario or locale table may hold. Real ones stay far
// below a megabyte; a parsed JSON document takes about ten times its text.
inline constexpr std::uintmax_t kMaxContentFileBytes = std::uintmax_t{16} << 20;

// "16 MiB", "512 KiB", "100 bytes": a limit as people write it.
std::string size_text(std::uintmax_t bytes);

// The file's bytes. Throws FileReadError starting with `label`: a folder, a missing or unreadable
// file, anything but a regular file, or more than `max_bytes` (before or while reading).
std::string read_regular_file(const std::filesystem::path& file, const std::string& label,
                              std::uintmax_t max_bytes);

}  // namespace td
