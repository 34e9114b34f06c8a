// Localization: table files, the start-up choice of language, listeners, and LocalizedText.
#include "engine/services/localization.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/services/device.h"
#include "engine/storage/file_text.h"
#include "engine/ui/text.h"

namespace td {

namespace {

// Strips only spaces and tabs, so a '\r' would survive. The result views the caller's characters
// and is empty when the input is all blanks.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

[[noreturn]] void fail(std::string_view label, std::size_t line, std::string_view what) {
    throw LocaleError(std::string(label) + ":" + std::to_string(line) + ": " + std::string(what));
}

// The offset of the first byte that does not belong to well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF), or npos.
std::size_t invalid_utf8_at(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        // Starts as the plain continuation range; four lead bytes narrow it below. After 0xE0 a
        // second byte under 0xA0 would be overlong, after 0xED one over 0x9F a surrogate, after
        // 0xF0 one under 0x90 overlong, and after 0xF4 one over 0x8F past U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // 0xC0 and 0xC1 are left out of this range because they could only begin overlong
            // forms of ASCII; they fall through to the final else.
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        // A sequence cut off by the end of the line is reported at its lead byte: for "ab"
        // followed by a lone 0xC3, i is 2 and 2 + 2 > 3, so the result is 2. A wrong continuation
        // byte below also yields the lead's offset.
        if (i + length > s.size()) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

}  // namespace

LocaleTable parse_locale_table(std::string_view content, std::string_view label) {
    // The byte order mark is valid UTF-8, so the check below would let it through and it would
    // become part of the first key, or hide a leading '#'.
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    LocaleTable table;
    std::size_t line_no = 0;
    while (!content.empty()) {
        ++line_no;
        const auto nl = content.find('\n');
        std::string_view line = content.substr(0, nl);
        // A last line without a newline takes all that remains. For "a = 1\nb = 2", nl is 5, so
        // six characters go and "b = 2" is left.
        content.remove_prefix(nl == std::string_view::npos ? content.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Texts end up in widgets, the store and reports, which all take UTF-8 only.
        if (const auto bad = invalid_utf8_at(line); bad != std::string_view::npos) {
            // Runs before comments are skipped and blanks trimmed, so bad bytes in a comment also
            // fail, and the column counts bytes from 1 in the untrimmed line.
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[bad]));
            fail(label, line_no,
                 "not UTF-8 text (byte " + std::string(byte) + " at column " + std::to_string(bad + 1) + ")");
        }
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        // The first '=' splits the line, so a text may hold more of them but a key cannot: "a = b
        // = c" gives key "a" and text "b = c".
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) fail(label, line_no, "expected 'key = text'");
        const std::string_view key = trim(line.substr(0, eq));
        if (key.empty()) fail(label, line_no, "empty key");
        if (key.find_first_of(" \t") != std::string_view::npos) fail(label, line_no, "blank inside key");
        // Trimmed before escapes are decoded, so a line break written as \n at either end of the
        // text is kept. An empty text is accepted here.
        const std::string_view raw = trim(line.substr(eq + 1));
        std::string text;
        text.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                text += raw[i];
                continue;
            }
            if (i + 1 == raw.size()) fail(label, line_no, "'\\' at the end of the text");
            const char e = raw[++i];
            if (e == 'n')
                text += '\n';
            else if (e == '\\')
                text += '\\';
            else
                fail(label, line_no, std::string("unknown escape '\\") + e + "'");
        }
        // emplace leaves an existing entry alone and returns false, which is how a repeated key is
        // noticed.
        if (!table.emplace(std::string(key), std::move(text)).second)
            fail(label, line_no, "key '" + std::string(key) + "' appears twice");
    }
    return table;
}

// ---- Localization ----

Localization::Localization(Engine& engine, std::filesystem::path locale_dir)
    : engine_(engine), dir_(std::move(locale_dir)) {}

bool Localization::has_language(std::string_view name) const {
    if (name.empty()) return false;
    // Letters only, so a stored name can never reach outside the folder.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    // With an error code, a failed file check counts as "no such language" instead of throwing.
    // The table's content is not examined here, so table_for can still throw for a name that
    // passes.
    std::error_code ec;
    return std::filesystem::is_regular_file(dir_ / (std::string(name) + ".txt"), ec);
}

// Parses each table once and keeps it. References to unordered_map elements survive later
// insertions, so current_ stays valid as more languages load. A table that fails to read or parse
// is not cached, and the next request reads the file again.
const LocaleTable& Localization::table_for(const std::string& language) {
    auto it = tables_.find(language);
    if (it != tables_.end()) return it->second;
    const std::filesystem::path file = dir_ / (language + ".txt");
    std::string content;
    try {
        content = read_regular_file(file, file.string(), kMaxContentFileBytes);
    } catch (const FileReadError& e) {
        // Read failures become LocaleError, so callers meet one exception type for a missing and a
        // malformed table.
        throw LocaleError(e.what());
    }
    return tables_.emplace(language, parse_locale_table(content, file.string())).first->second;
}

void Localization::initialize() {
    if (initialized_) return;
    SettingsStore& store = engine_.store();
    // A stored value that is not a string counts as absent and is overwritten at the end.
    const bool stored = store.type_of(kStoreKey) == SettingsStore::ValueType::kString;
    std::string name;
    if (stored) {
        name = std::string(store.get_string(kStoreKey));
    } else if (const Device* device = engine_.system<Device>()) {
        name = device->system_language();
    } else {
        name = std::string(system_language_from_environment());
    }
    if (!has_language(name)) name = std::string(kFallbackLanguage);
    // The table loads before any state is set: if it throws, initialized_ stays false, the store
    // is untouched and the next call starts over.
    current_ = &table_for(name);
    language_ = name;
    initialized_ = true;
    // Writes only when the store differs, as when a stored name had no table and fell back to
    // English.
    if (!stored || store.get_string(kStoreKey) != language_) store.set_string(kStoreKey, language_);
}

const std::string& Localization::current_language() {
    initialize();
    return language_;
}

bool Localization::set_language(std::string_view name) {
    initialize();
    if (!has_language(name)) return false;
    const std::string language(name);
    // May throw on a broken table; the previous language, the store and the listeners are then
    // untouched. Choosing the language already in use still writes the store and tells the
    // listeners.
    current_ = &table_for(language);
    language_ = language;
    engine_.store().set_string(kStoreKey, language_);
    // Listeners may come and go while they are told; removals leave a hole closed afterwards, and
    // newcomers have already read the new language when they registered.
    notifying_ = true;
    // Walks by index because a listener added during the loop may reallocate the vector; n is
    // fixed beforehand, so newcomers are not called in this round.
    for (std::size_t i = 0, n = listeners_.size(); i < n; ++i)
        if (listeners_[i]) listeners_[i]->on_language_changed(*this);
    notifying_ = false;
    std::erase(listeners_, nullptr);
    return true;
}

std::string Localization::text(std::string_view key) {
    initialize();
    auto it = current_->find(key);
    if (it == current_->end()) return "[ERROR KEY " + std::string(key) + "]";
    if (it->second.empty()) return "[EMPTY]";
    return it->second;
}

std::string Localization::text(std::string_view key, std::string_view language) {
    if (key.empty() || language.empty()) return "[EMPTY]";
    return text(key);
}

void Localization::add_listener(LocalizationListener& listener) {
    // Registering twice has no effect, so a listener is told once per change. The pointer is not
    // owned: a listener must be removed before it is destroyed.
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(&listener);
}

void Localization::remove_listener(LocalizationListener& listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
    if (it == listeners_.end()) return;
    // Erasing during the loop would shift later listeners down one place, so one would be skipped
    // and the index could run past the end.
    if (notifying_)
        *it = nullptr;
    else
        listeners_.erase(it);
}

// ---- LocalizedText ----

void LocalizedText::on_enable() {
    // Looked up afresh at each enabling. Null means no engine or no Localization, and then refresh
    // and on_disable do nothing.
    localization_ = world().has_engine() ? engine().system<Localization>() : nullptr;
    if (!localization_) return;
    localization_->add_listener(*this);
    apply(*localization_);
}

void LocalizedText::on_disable() {
    if (localization_) localization_->remove_listener(*this);
    localization_ = nullptr;
}

void LocalizedText::on_language_changed(Localization& localization) {
    apply(localization);
}

void LocalizedText::refresh() {
    // While disabled this does nothing; a key changed meanwhile is picked up by the apply in
    // on_enable.
    if (localization_) apply(*localization_);
}

void LocalizedText::apply(Localization& localization) {
    // Kept even when the object has no Text widget, so shown_text still reports the result,
    // including the bracketed markers for a missing or empty entry.
    shown_ = localization.text(key);
    if (auto* widget = get_component<Text>()) widget->set_text(shown_);
}

void register_service_classes() {
    ClassRegistry::global().add<LocalizedText>("LocalizedText");
}

}  // namespace td
