// What the fuzz targets share: a private temporary folder per process and quiet output streams.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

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

// Whether some prefab include of the document names a file outside the prefab folder: an absolute
// path or a ".." part. A document with such an include must never build. Only the places the
// reader builds objects from are looked at ("objects", "children", override bodies): a "prefab"
// key elsewhere, in a value the reader ignores, includes nothing.
inline bool names_prefab_outside(const nlohmann::json& doc) {
    std::vector<const nlohmann::json*> todo{&doc};
    auto add_list = [&todo](const nlohmann::json& object, const char* key) {
        if (auto it = object.find(key); it != object.end() && it->is_array())
            for (const nlohmann::json& e : *it) todo.push_back(&e);
    };
    while (!todo.empty()) {
        const nlohmann::json& v = *todo.back();
        todo.pop_back();
        if (!v.is_object()) continue;
        if (auto it = v.find("prefab"); it != v.end() && it->is_string()) {
            const std::filesystem::path p(it->get<std::string>());
            if (p.has_root_path()) return true;
            for (const auto& part : p)
                if (part == "..") return true;
        }
        add_list(v, "objects");
        add_list(v, "children");
        if (auto it = v.find("overrides"); it != v.end() && it->is_object())
            for (const nlohmann::json& body : *it) todo.push_back(&body);
    }
    return false;
}

// Stops the run with what went wrong, so the finding says more than where it trapped.
[[noreturn]] inline void fault(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "fuzz fault: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    __builtin_trap();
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
