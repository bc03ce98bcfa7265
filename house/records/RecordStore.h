#pragma once

#include <concepts>
#include <string>
#include <utility>

#include "core/save/RecordLoad.h"
#include "engine/Log.h"
#include "house/records/RecordFields.h"

// Loading a stored record through its owner's saver.
//
// A saver answers a record's owner in one of three ways: Absent (there is no record), Read (the
// record's text) or Unreadable (a record exists but can't be read or deciphered; the store has
// kept a copy of it and logged the error). LoadStoredRecord turns that answer into the record:
//   - Absent: the empty record. Only this answer lets the owner start afresh.
//   - Unreadable: the empty record, status Unreadable.
//   - Read, but the text does not parse: the saver keeps a byte-identical copy of the record
//     (KeepUnparsable) before anything writes its key, the error is logged; status Unreadable.
//   - Read, parsed, but with fields of the wrong kind or list elements that are not records: the
//     record with those fields at their defaults and those elements left out, the copy kept and
//     the error logged as above; status Read, Damaged() true.
// An owner that gets Unreadable keeps what it has and must not start a new house or a new list
// from it. Nothing here writes, deletes or resets a record, this one or any other.

namespace game {

// What LoadStoredRecord needs of a saver: ComponentSaver's LoadRecord and KeepUnparsable.
template <class Saver, class Owner>
concept RecordSaver = requires(Saver& saver, const Owner& owner) {
    { std::as_const(saver).LoadRecord(owner) } -> std::same_as<RecordLoad>;
    saver.KeepUnparsable(owner);
    { owner.SaveKey() } -> std::convertible_to<std::string>;
};

template <class Record>
struct StoredRecord {
    RecordStatus status = RecordStatus::Absent;
    // What could be read; the empty record unless status is Read.
    Record record;
    // What was wrong in a record that was read.
    RecordProblems problems;

    // Read, with some fields or elements lost to damage.
    bool Damaged() const { return status == RecordStatus::Read && problems.Any(); }
    // A record exists, readable or not: the owner must not start afresh.
    bool Exists() const { return status != RecordStatus::Absent; }
};

template <class Record, class Saver, class Owner>
requires RecordSaver<Saver, Owner> StoredRecord<Record> LoadStoredRecord(Saver& saver,
                                                                         const Owner& owner) {
    StoredRecord<Record> result;
    RecordLoad load = std::as_const(saver).LoadRecord(owner);
    result.status = load.status;
    if (load.status != RecordStatus::Read) {
        return result;
    }
    const std::string key = owner.SaveKey();
    const std::optional<engine::Json> json = ParseRecordText(load.text);
    if (!json) {
        saver.KeepUnparsable(owner);
        engine::Log::Error("Save record " + key +
                           " can't be parsed; it is kept as it is and nothing is loaded from it");
        result.status = RecordStatus::Unreadable;
        return result;
    }
    result.record = Record(*json, &result.problems);
    if (result.problems.Any()) {
        saver.KeepUnparsable(owner);
        engine::Log::Error("Save record " + key + " is damaged (" +
                           std::to_string(result.problems.entries.size()) +
                           " problems); a copy is kept as it is and the damaged parts take their "
                           "defaults");
    }
    return result;
}

}  // namespace game
