/*
 * Gives tests a scratch directory tied to an object's lifetime and a log capture fixed at warning
 * severity, so a fixture holding both as members cleans up after itself and can assert on what was
 * logged.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/Log.h"
#include "support/LogCapture.h"

namespace game::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        // The process id separates test programs running at once; the counter separates folders
        // within one process.
        m_path = std::filesystem::temp_directory_path() /
                 ("core_save_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Keeps warnings and errors.
class LogCapture : public ::test_support::LogCapture {
public:
    LogCapture() : ::test_support::LogCapture(engine::LogSeverity::Warning) {}
};

}  // namespace game::testing
