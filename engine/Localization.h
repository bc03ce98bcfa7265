#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JsonFwd.h"
#include "engine/Signal.h"

namespace engine {

class Resources;

// Display texts by key, one table per language, with a current language. A key that is missing
// from the current table reads as the key itself, so texts that are no key pass unchanged.
class Localization {
public:
    // The game's shared tables.
    static Localization& Shared();

    // Reads "localization/<language>.json" (an object of key to text); false (logged) when it
    // is missing or malformed. Does not change the current language.
    bool Load(const Resources& resources, const std::string& language);
    // Adds or replaces a language's table from an object of key to text.
    bool AddTable(const std::string& language, const Json& table);
    bool HasLanguage(std::string_view language) const;

    const std::string& Language() const { return m_language; }
    // Switches to a language whose table is loaded (from resources when given and needed).
    // Raises OnLanguageChanged when the language changes; false (logged) for an unknown one.
    bool SetLanguage(const std::string& language, const Resources* resources = nullptr);

    bool Has(std::string_view key) const;
    std::string Get(std::string_view key) const;
    // The text of key with "{0}", "{1}", ... replaced by args ("{{" and "}}" are braces). A
    // template with a bad or out-of-range placeholder is logged and the key is shown instead.
    std::string Format(std::string_view key, const std::vector<std::string>& args) const;
    // The same for a template given directly; false when it is bad.
    static bool FormatTemplate(std::string_view pattern, const std::vector<std::string>& args,
                               std::string& out);

    Signal<const std::string&> OnLanguageChanged;

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    std::map<std::string, Table, std::less<>> m_tables;
    std::string m_language;
};

// The desktop's language setting: the first of the environment variables LANGUAGE (its first
// entry), LC_ALL, LC_MESSAGES and LANG that is set and not empty, e.g. "de_DE.UTF-8"; empty when
// none is.
std::string DesktopLocale();

}  // namespace engine
