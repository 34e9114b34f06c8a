// What the fuzz targets share: a private temporary folder per process and quiet output streams.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "engine/scene/scene_file.h"

namespace touchdown::fuzz {

// Made once, removed at exit.
inline const std::filesystem::path& private_folder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "td-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        static struct Remover {
            std::filesystem::path path;
            ~Remover() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } remover{pattern};
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// The input as a JSON document through the readers' own parser, or nothing when it refuses it.
inline std::optional<nlohmann::json> json_of(const std::uint8_t* data, std::size_t size) {
    try {
        return td::parse_json_text(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const td::SceneError&) {
        return std::nullopt;
    }
}

// Swallows everything written to it.
class NullStream : public std::ostream {
  public:
    NullStream() : std::ostream(&buffer_) {}

  private:
    struct Discard : std::streambuf {
        int overflow(int c) override { return c; }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    } buffer_;
};

}  // namespace touchdown::fuzz
