/*
 * Reads ZIP archives held in memory through libzip. Open copies the bytes, wraps them in a libzip
 * source and opens that; the resulting handle then serves name lookups and extraction until the
 * Archive is destroyed. Extract does the real reading and sorts failures into wrong passwords and
 * other errors, while ExtractAll repeats it over the indices. Error texts from Extract stay in
 * m_lastError even after a later success, so the return value is what tells whether a call worked.
 */
#include "engine/Archive.h"

#include <algorithm>

#include <zip.h>

namespace engine {

namespace {
std::string ErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    return text;
}

// The text is copied out before zip_error_fini, because the string from zip_error_strerror belongs
// to the error object.
std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = ErrorText(&error);
    zip_error_fini(&error);
    return text;
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
}  // namespace

// Owns the archive's bytes (libzip reads them in place) and the open libzip handle.
struct Archive::Handle {
    std::vector<std::uint8_t> bytes;
    zip_t* zip = nullptr;

    // The destructor body runs before the members are destroyed, so the bytes are still there
    // while libzip lets go of them. zip_discard closes without writing anything.
    ~Handle() {
        if (zip != nullptr) {
            zip_discard(zip);
        }
    }
};

Archive::Archive(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

Archive::~Archive() = default;

std::unique_ptr<Archive> Archive::Open(std::span<const std::uint8_t> bytes, std::string* error) {
    // libzip reads no bytes as an empty archive; for a reader of shipped data that is a fault.
    if (bytes.empty()) {
        if (error != nullptr) {
            *error = "Not a readable ZIP archive: no bytes";
        }
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->bytes.assign(bytes.begin(), bytes.end());

    zip_error_t zipError;
    zip_error_init(&zipError);
    // The source points into handle->bytes and the 0 tells libzip not to free them, so the vector
    // must not be resized or replaced from here on.
    zip_source_t* source =
        zip_source_buffer_create(handle->bytes.data(), handle->bytes.size(), 0, &zipError);
    if (source == nullptr) {
        if (error != nullptr) {
            *error = "Cannot read archive bytes: " + ErrorText(&zipError);
        }
        zip_error_fini(&zipError);
        return nullptr;
    }
    handle->zip = zip_open_from_source(source, ZIP_RDONLY, &zipError);
    if (handle->zip == nullptr) {
        // On failure the source is still ours to free.
        zip_source_free(source);
        if (error != nullptr) {
            *error = "Not a readable ZIP archive: " + ErrorText(&zipError);
        }
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    return std::unique_ptr<Archive>(new Archive(std::move(handle)));
}

std::size_t Archive::EntryCount() const {
    const zip_int64_t count = zip_get_num_entries(m_handle->zip, 0);
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

std::optional<std::string> Archive::EntryName(std::size_t index) const {
    // Extract relies on this check to turn down an index out of range.
    if (index >= EntryCount()) {
        return std::nullopt;
    }
    const char* name = zip_get_name(m_handle->zip, index, ZIP_FL_ENC_GUESS);
    if (name == nullptr) {
        return std::nullopt;
    }
    return std::string(name);
}

std::optional<std::string> Archive::Extract(std::size_t index, std::string_view password) {
    const std::optional<std::string> name = EntryName(index);
    if (!name) {
        m_lastError = "No archive entry at index " + std::to_string(index);
        return std::nullopt;
    }
    // A string_view need not end in a null character, but libzip expects a C string.
    const std::string passwordText(password);
    std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index_encrypted(m_handle->zip, index, 0, passwordText.c_str()));
    if (!file) {
        // A missing password and a wrong one give the same message. The code is read before the
        // archive's error state is cleared below.
        const int code = zip_error_code_zip(zip_get_error(m_handle->zip));
        m_lastError = code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD
                          ? "Wrong archive password for entry " + *name
                          : "Cannot open archive entry " + *name + ": " + ErrorText(code);
        zip_error_clear(m_handle->zip);
        return std::nullopt;
    }

    std::string data;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_handle->zip, index, 0, &stat) != 0) {
        // Resetting the struct clears its valid flags, so after a failed lookup the size and the
        // encryption method both count as unknown and reading still goes ahead.
        zip_stat_init(&stat);
    }
    if (stat.valid & ZIP_STAT_SIZE) {
        // The header's size is only a hint: a damaged one must not make the reserve throw.
        constexpr zip_uint64_t kMaxReserve = 64u << 20;
        data.reserve(static_cast<std::size_t>(std::min(stat.size, kMaxReserve)));
    }
    char buffer[16384];
    while (true) {
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0) {
            // A wrong traditional password passes the one-byte header check for about one
            // password in 256 and fails only here: as a checksum mismatch, or as compressed data
            // that does not inflate.
            const int code = zip_error_code_zip(zip_file_get_error(file.get()));
            // Errors while inflating point to a wrong password only when the entry is known to be
            // encrypted; otherwise they are reported as a read failure.
            const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
                                   stat.encryption_method != ZIP_EM_NONE;
            const bool garbled =
                code == ZIP_ER_CRC || code == ZIP_ER_WRONGPASSWD ||
                (encrypted && (code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA));
            m_lastError = garbled ? "Wrong archive password for entry " + *name
                                  : "Cannot read archive entry " + *name + ": " + ErrorText(code);
            return std::nullopt;
        }
        // Zero means the end of the entry. libzip checks the checksum there, and a mismatch comes
        // back as a negative read instead, so the data is returned only once it has passed.
        if (read == 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(read));
    }
    return data;
}

// One password serves the whole archive. The first failing entry drops what was collected so far
// and leaves Extract's message in place; an archive with no entries gives an empty list, not a
// failure.
std::optional<std::vector<ArchiveEntry>> Archive::ExtractAll(std::string_view password) {
    std::vector<ArchiveEntry> entries;
    const std::size_t count = EntryCount();
    entries.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        auto data = Extract(index, password);
        if (!data) {
            return std::nullopt;
        }
        // The name can be dereferenced without a test because Extract has just succeeded for this
        // index, which needed the same name.
        entries.push_back({*EntryName(index), std::move(*data)});
    }
    return entries;
}

}  // namespace engine
