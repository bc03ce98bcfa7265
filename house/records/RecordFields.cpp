/*
 * Parses a stored record's text and reads typed fields from it, giving a default for whatever is
 * missing or of the wrong kind. ParseRecordText yields the JSON object a RecordReader is built on,
 * and the reader's typed getters go through Field, which notes the key in m_known and checks the
 * kind. UnknownFields answers with what is not in m_known, so it has to be called after the last
 * read. AppendUnknownFields then puts those fields back into a newly written record.
 */
#include "house/records/RecordFields.h"

#include <algorithm>

#include "core/util/JsonExtensions.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace game {

namespace {

using engine::Json;

// True when no array or object in the text nests deeper than the limit; strings are skipped.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                // The character after a backslash is skipped, so an escaped quote does not end the
                // string and brackets behind it are not counted.
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[1]]" passes and "[[[1]]]" fails at its third bracket, without
            // scanning the rest.
            if (++depth > limit) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// An empty array passes so that Vector can return its fallback without a report; [1, 2] fails, and
// elements after the third are not looked at.
bool IsVectorArray(const Json& node) {
    return node.is_array() && (node.empty() || (node.size() >= 3 && node[0].is_number() &&
                                                node[1].is_number() && node[2].is_number()));
}

}  // namespace

std::optional<Json> ParseRecordText(std::string_view text) {
    // Depth is checked on the raw text, so text that nests too deep is turned away before a JSON
    // tree is built.
    if (!NestingWithin(text, kMaxRecordDepth)) {
        return std::nullopt;
    }
    Json json = engine::ParseJson(text);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

RecordReader::RecordReader(const Json& node, std::string_view record, RecordProblems* problems)
    : m_node(node), m_record(record), m_problems(problems) {
    if (!node.is_object() && !node.is_null()) {
        Report("Save record " + m_record + " is not an object; it is read as empty");
    }
}

void RecordReader::Report(const std::string& problem) const {
    engine::Log::Warning(problem);
    if (m_problems != nullptr) {
        m_problems->entries.push_back(problem);
    }
}

void RecordReader::LogWrongKind(std::string_view key, std::string_view kind,
                                std::string_view outcome) const {
    Report("Save record " + m_record + ": \"" + std::string(key) + "\" is not " +
           std::string(kind) + "; " + std::string(outcome));
}

template <class KindOk>
const Json* RecordReader::Field(std::string_view key, std::string_view kind, KindOk kindOk) {
    // Noted before any check, so a wrong-kind field still counts as asked for and its stored value
    // does not come back through UnknownFields.
    m_known.emplace_back(key);
    // A null or non-object node ends here, so the getters give their defaults and log nothing
    // beyond what the constructor did.
    if (!m_node.is_object()) {
        return nullptr;
    }
    const auto found = m_node.find(key);
    if (found == m_node.end()) {
        return nullptr;
    }
    if (!kindOk(*found)) {
        LogWrongKind(key, kind, "the default is used");
        return nullptr;
    }
    return &*found;
}

std::string RecordReader::String(std::string_view key, std::string_view fallback) {
    const Json* node = Field(key, "a text", [](const Json& n) { return n.is_string(); });
    return node != nullptr ? JsonExtensions::GetString(m_node, key) : std::string(fallback);
}

bool RecordReader::Bool(std::string_view key, bool fallback) {
    const Json* node = Field(key, "true or false", [](const Json& n) { return n.is_boolean(); });
    return node != nullptr ? JsonExtensions::GetBool(m_node, key) : fallback;
}

int RecordReader::Int(std::string_view key, int fallback) {
    const Json* node = Field(key, "a number", [](const Json& n) { return n.is_number(); });
    return node != nullptr ? JsonExtensions::GetInt(m_node, key) : fallback;
}

engine::Vector3 RecordReader::Vector(std::string_view key, const engine::Vector3& fallback) {
    const Json* node = Field(key, "an array of three numbers", IsVectorArray);
    return node != nullptr && !node->empty() ? JsonExtensions::GetVector3(m_node, key) : fallback;
}

const Json* RecordReader::Object(std::string_view key) {
    return Field(key, "an object", [](const Json& n) { return n.is_object(); });
}

std::vector<const Json*> RecordReader::Objects(std::string_view key) {
    std::vector<const Json*> elements;
    const Json* array = Field(key, "an array", [](const Json& n) { return n.is_array(); });
    if (array == nullptr) {
        return elements;
    }
    elements.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        const Json& element = (*array)[i];
        if (element.is_object()) {
            elements.push_back(&element);
        } else {
            // The index is the one in the stored array: for key "a" holding [{}, 5, {}] the report
            // names "a[1]" and two pointers are returned.
            LogWrongKind(std::string(key) + "[" + std::to_string(i) + "]", "an object",
                         "it is left out");
        }
    }
    return elements;
}

Json RecordReader::UnknownFields() const {
    Json unknown = Json::object();
    if (!m_node.is_object()) {
        return unknown;
    }
    for (const auto& [key, value] : m_node.items()) {
        if (std::find(m_known.begin(), m_known.end(), key) == m_known.end()) {
            unknown[key] = value;
        }
    }
    return unknown;
}

void AppendUnknownFields(Json& record, const Json& unknown) {
    for (const auto& [key, value] : unknown.items()) {
        // A record {"a": 1} with kept fields {"a": 2, "b": 3} becomes {"a": 1, "b": 3}.
        if (!record.contains(key)) {
            record[key] = value;
        }
    }
}

}  // namespace game
