// Localization: the game's text tables, one per language, and the component that puts a table's
// text into a widget.
//
// Tables live in <locale dir>/<Language>.txt, UTF-8, one entry per line:
//     # a comment
//     key = text with \n for a line break and \\ for a backslash
// Blank lines and lines starting with '#' are skipped; blanks around the key and the text are
// dropped. A line without '=', an empty key, a repeated key, an unknown escape or bytes that are
// not UTF-8 are an error (LocaleError naming the file and line), so a broken table fails loudly at
// start-up.
//
// Start-up runs on first use (or at the first frame): the language stored under "localization"
// wins; without one, the Device's system language (or the environment's, without a Device) is used
// and written to the store. A language without a table (stored by an older build, or typed in by
// hand) falls back to English, and the store is rewritten to say "English", so the store always
// names the table that is shown.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/runtime/system.h"

namespace td {

class Engine;
class Localization;

class LocaleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct LocaleHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using LocaleTable = std::unordered_map<std::string, std::string, LocaleHash, std::equal_to<>>;

// Reads a table's text; `label` names it in errors.
LocaleTable parse_locale_table(std::string_view content, std::string_view label);

// Told at once whenever set_language runs.
class LocalizationListener {
  public:
    virtual ~LocalizationListener() = default;
    virtual void on_language_changed(Localization& localization) = 0;
};

class Localization : public EngineSystem {
  public:
    static constexpr std::string_view kStoreKey = "localization";
    static constexpr std::string_view kFallbackLanguage = "English";

    Localization(Engine& engine, std::filesystem::path locale_dir);
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // Start-up as described above; later calls do nothing. Every other operation runs it first.
    void initialize();

    const std::string& current_language();
    // A name made of letters with a table file in the locale folder.
    bool has_language(std::string_view name) const;
    // Switches to `name`'s table, stores the name and tells every listener. An unknown language
    // changes nothing and returns false.
    bool set_language(std::string_view name);

    // The current table's text for `key`; "[ERROR KEY <key>]" when the table lacks the key and
    // "[EMPTY]" when its text is empty. Allocates: call it when the text changes, not per frame.
    std::string text(std::string_view key);
    // The request the game's language switch makes: `language` must not be empty but does not
    // choose the table (the current one answers). An empty key or language gives "[EMPTY]".
    std::string text(std::string_view key, std::string_view language);

    void add_listener(LocalizationListener& listener);
    void remove_listener(LocalizationListener& listener);

    const std::filesystem::path& locale_dir() const { return dir_; }

    void begin_frame(Engine&) override { initialize(); }

  private:
    const LocaleTable& table_for(const std::string& language);

    Engine& engine_;
    std::filesystem::path dir_;
    std::unordered_map<std::string, LocaleTable> tables_;
    const LocaleTable* current_ = nullptr;
    std::string language_;
    std::vector<LocalizationListener*> listeners_;
    bool initialized_ = false;
    bool notifying_ = false;
};

// Shows the current table's text for `key` in the Text widget on the same object when enabled and
// whenever the language changes. Without a Localization system it shows nothing.
class LocalizedText : public GameComponent, public LocalizationListener {
  public:
    std::string key;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("key", &LocalizedText::key);
        c.template op<&LocalizedText::refresh>("refresh");
    }

    void on_enable() override;
    void on_disable() override;
    void on_language_changed(Localization& localization) override;

    // Looks the key up again (after the key was changed).
    void refresh();
    // The text last applied.
    const std::string& shown_text() const { return shown_; }

  private:
    void apply(Localization& localization);

    Localization* localization_ = nullptr;
    std::string shown_;
};

// Registers the services' component classes (LocalizedText).
void register_service_classes();

}  // namespace td
