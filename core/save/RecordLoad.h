#pragma once

#include <string>

namespace game {

// The three answers to reading a save record. Absent: there is no file for the key. Read: the
// file was read and deciphered, and text holds the record. Unreadable: a file exists but could
// not be read or deciphered (its damaged bytes were copied aside, see SecureFileStorage).
// Unreadable is never "no record": an owner that gets it must not start a new game from it.
enum class RecordStatus { Absent, Read, Unreadable };

struct RecordLoad {
    RecordStatus status = RecordStatus::Absent;
    std::string text;  // The record when Read; empty otherwise.
};

}  // namespace game
