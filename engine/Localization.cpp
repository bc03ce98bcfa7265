/*
 * Turns keys into display texts through per-language tables that are filled from JSON. Load parses
 * a file and hands it to AddTable, which stores the result; SetLanguage calls Load when the table
 * is not there yet, then changes the language that Has and Get look in. Format passes the text
 * found by Get through FormatTemplate. DesktopLocale stands apart: it only reads the environment
 * and touches no table.
 */
#include "engine/Localization.h"

#include <cstdlib>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {

Localization& Localization::Shared() {
    static Localization shared;
    return shared;
}

bool Localization::Load(const Resources& resources, const std::string& language) {
    const std::string path = "localization/" + language + ".json";
    const std::optional<std::string> text = resources.LoadText(path);
    if (!text) {
        Log::Error("Localization table not found: " + path);
        return false;
    }
    // With exceptions off, a syntax error yields a discarded node, so bad files end in the logged
    // return below.
    const Json table = Json::parse(*text, nullptr, false);
    if (table.is_discarded()) {
        Log::Error("Localization table is not valid JSON: " + path);
        return false;
    }
    return AddTable(language, table);
}

bool Localization::AddTable(const std::string& language, const Json& table) {
    if (!table.is_object()) {
        Log::Error("Localization table is not an object: " + language);
        return false;
    }
    // Filled aside and stored whole: a rejected table leaves the earlier one in place, and an
    // accepted one replaces it without merging keys. Entries that are not strings are skipped, and
    // the call still succeeds.
    Table entries;
    for (const auto& [key, value] : table.items()) {
        if (value.is_string()) {
            entries[key] = value.get<std::string>();
        } else {
            Log::Warning("Localization entry is not a text: " + language + "/" + key);
        }
    }
    m_tables[language] = std::move(entries);
    return true;
}

bool Localization::HasLanguage(std::string_view language) const {
    return m_tables.find(language) != m_tables.end();
}

bool Localization::SetLanguage(const std::string& language, const Resources* resources) {
    if (!HasLanguage(language) && (resources == nullptr || !Load(*resources, language))) {
        Log::Error("Unknown localization language: " + language);
        return false;
    }
    if (language == m_language) {
        return true;
    }
    // Set before the signal is raised, so listeners that call Get already read the new language.
    m_language = language;
    OnLanguageChanged.Raise(m_language);
    return true;
}

bool Localization::Has(std::string_view key) const {
    const auto table = m_tables.find(m_language);
    return table != m_tables.end() && table->second.find(key) != table->second.end();
}

std::string Localization::Get(std::string_view key) const {
    const auto table = m_tables.find(m_language);
    if (table != m_tables.end()) {
        if (const auto entry = table->second.find(key); entry != table->second.end()) {
            return entry->second;
        }
    }
    return std::string(key);
}

std::string Localization::Format(std::string_view key, const std::vector<std::string>& args) const {
    std::string out;
    // A key without an entry serves as its own template: "Hi {0}" with "Ann" gives "Hi Ann".
    if (!FormatTemplate(Get(key), args, out)) {
        Log::Error("Bad localization format for key: " + std::string(key));
        return std::string(key);
    }
    return out;
}

bool Localization::FormatTemplate(std::string_view pattern, const std::vector<std::string>& args,
                                  std::string& out) {
    std::string result;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        // A placeholder's own closing brace never gets here, because the index jumps past it; a
        // single one is therefore an error.
        if (c == '}') {
            if (!doubled) {
                return false;
            }
            result += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            result += c;
            continue;
        }
        if (doubled) {
            result += '{';
            ++i;
            continue;
        }
        // At most nine digits fit between the braces, so the index cannot overflow; "{}" is
        // refused.
        const std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos || close == i + 1 || close - i > 10) {
            return false;
        }
        std::size_t index = 0;
        for (std::size_t j = i + 1; j < close; ++j) {
            if (pattern[j] < '0' || pattern[j] > '9') {
                return false;
            }
            index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
        }
        if (index >= args.size()) {
            return false;
        }
        // Inserted as it is: braces inside an argument are not scanned.
        result += args[index];
        i = close;
    }
    // Written only on success; a bad template leaves out untouched.
    out = std::move(result);
    return true;
}

std::string DesktopLocale() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        // LANGUAGE is a list of preferences, "de:en"; the others hold one locale.
        std::string_view list(value);
        while (!list.empty()) {
            const std::string_view entry = list.substr(0, list.find(':'));
            if (!entry.empty()) {
                return std::string(entry);
            }
            // Reached only when the list starts with a colon, so this drops just that colon: ":de"
            // gives "de", and ":" alone moves on to the next variable.
            list.remove_prefix(1);
        }
    }
    return {};
}

}  // namespace engine
