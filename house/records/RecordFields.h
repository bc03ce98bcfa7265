#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"

// Reading and writing the fields of stored records.
//
// A record is a JSON object. Reading it never fails: a missing field takes its default, and a
// field of the wrong kind (a JSON null included) is logged as a warning, noted in the reader's
// RecordProblems and takes its default. Fields that the reader never asks for are kept and written
// back after the known ones, so a round trip does not destroy what a newer or older game stored.
// Only the text of a whole record can be unreadable: not JSON, nested absurdly deep, or not an
// object; then ParseRecordText gives nothing. What the owner of a damaged or unreadable record
// does with it is in RecordStore.h.

namespace game {

// The deepest nesting a stored record may have; ours are a handful of levels deep.
inline constexpr int kMaxRecordDepth = 128;

// The record's JSON object; nothing when the text is not valid JSON, nests deeper than
// kMaxRecordDepth or does not hold an object.
std::optional<engine::Json> ParseRecordText(std::string_view text);

// What was wrong in a record that could still be read, one entry per problem as it was logged:
// fields of the wrong kind, list elements that are not records, a record that is not an object.
struct RecordProblems {
    std::vector<std::string> entries;

    bool Any() const { return !entries.empty(); }
};

// Reads one record's fields through the framework's JSON accessors.
class RecordReader {
public:
    // record: the record's name for the log. A null node is an empty record; any other node that
    // is not an object is logged and read as an empty record too. problems, when given, collects
    // what was wrong. node and problems must outlive the reader.
    RecordReader(const engine::Json& node, std::string_view record,
                 RecordProblems* problems = nullptr);

    std::string String(std::string_view key, std::string_view fallback = "");
    bool Bool(std::string_view key, bool fallback = false);
    int Int(std::string_view key, int fallback = 0);
    // Three numbers; an empty array gives the fallback as a missing one does.
    engine::Vector3 Vector(std::string_view key, const engine::Vector3& fallback = {});
    // The object under key; nullptr when missing or not an object.
    const engine::Json* Object(std::string_view key);
    // The elements under key that are objects, in order; other elements are logged and skipped.
    std::vector<const engine::Json*> Objects(std::string_view key);

    // The fields that were never asked for, in document order.
    engine::Json UnknownFields() const;
    // Where this record's problems go; the records inside it report there too.
    RecordProblems* Problems() const { return m_problems; }

private:
    // The node under key when it exists and passes kindOk; logs it when it exists but fails.
    template <class KindOk>
    const engine::Json* Field(std::string_view key, std::string_view kind, KindOk kindOk);
    void Report(const std::string& problem) const;
    void LogWrongKind(std::string_view key, std::string_view kind, std::string_view outcome) const;

    const engine::Json& m_node;
    std::string m_record;
    RecordProblems* m_problems;
    std::vector<std::string> m_known;
};

// Adds the kept fields to a record just written, after its own fields; a key the record wrote
// itself is never replaced.
void AppendUnknownFields(engine::Json& record, const engine::Json& unknown);

// Writes the list under key, each entry as its Write() gives it; nothing when it is empty.
template <class Record>
void WriteRecordList(engine::Json& json, std::string_view key, const std::vector<Record>& list) {
    if (list.empty()) {
        return;
    }
    engine::Json array = engine::Json::array();
    for (const Record& record : list) {
        array.push_back(record.Write());
    }
    json[std::string(key)] = std::move(array);
}

// Reads every object element under key as one record, in order; they report their problems
// where the reader does.
template <class Record>
std::vector<Record> ReadRecordList(RecordReader& reader, std::string_view key) {
    std::vector<Record> list;
    for (const engine::Json* element : reader.Objects(key)) {
        list.emplace_back(*element, reader.Problems());
    }
    return list;
}

// A whole stored record from its text; nothing when the text is unreadable (see
// ParseRecordText).
template <class Record>
std::optional<Record> ParseRecord(std::string_view text, RecordProblems* problems = nullptr) {
    const std::optional<engine::Json> json = ParseRecordText(text);
    if (!json) {
        return std::nullopt;
    }
    return Record(*json, problems);
}

template <class Record>
std::string RecordText(const Record& record) {
    return record.Write().dump();
}

}  // namespace game
