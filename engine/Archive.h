#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One extracted archive entry: its name inside the archive and its bytes.
struct ArchiveEntry {
    std::string name;
    std::string data;
};

// A read-only ZIP archive over bytes in memory. Entries may be protected with a password
// (traditional or AES encryption); unprotected entries are read whatever password is given.
// Failures never throw: they return nothing and leave a readable text in LastError().
class Archive {
public:
    // Opens the bytes as an archive; nothing (with `error` filled when given) when they are not
    // one. The bytes are copied, so the caller's buffer may go away.
    static std::unique_ptr<Archive> Open(std::span<const std::uint8_t> bytes,
                                         std::string* error = nullptr);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    std::size_t EntryCount() const;
    // The entry's name, or nothing for an index out of range.
    std::optional<std::string> EntryName(std::size_t index) const;
    // The entry's bytes, decrypted with the password; nothing on a wrong password, a damaged
    // entry or an index out of range (see LastError()).
    std::optional<std::string> Extract(std::size_t index, std::string_view password);
    // Every entry in archive order; nothing when any entry fails.
    std::optional<std::vector<ArchiveEntry>> ExtractAll(std::string_view password);

    const std::string& LastError() const { return m_lastError; }

private:
    struct Handle;
    explicit Archive(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> m_handle;
    std::string m_lastError;
};

}  // namespace engine
