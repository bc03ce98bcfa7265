// The packed game-data archive and copies of its entries under other protections, for the
// benchmarks that compare opening it with bare libzip extraction.
#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/data/ReferencesManager.h"
#include "core/save/GameSecrets.h"
#include "engine/Archive.h"

namespace bench {

using Bytes = std::vector<std::uint8_t>;

inline const std::string& Password() {
    return game::GameSecrets::Current().archivePassword;
}

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The archive "data_ref" as the build packed it.
inline const Bytes& ArchiveBytes() {
    static const Bytes bytes =
        ReadFile(std::filesystem::path(RENOVATION_GENERATED_DIR) / game::kDataArchiveResource);
    return bytes;
}

// The packed archive's entries repacked with another protection (ZIP_EM_NONE: none).
inline Bytes Repacked(zip_uint16_t method) {
    const auto archive = engine::Archive::Open(ArchiveBytes());
    const auto entries = archive->ExtractAll(Password());
    const auto path = std::filesystem::temp_directory_path() /
                      ("bench_archive_" + std::to_string(::getpid()) + ".zip");
    int error = 0;
    zip_t* zip = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const engine::ArchiveEntry& entry : *entries) {
        zip_source_t* source = zip_source_buffer(zip, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, 0);
        if (method != ZIP_EM_NONE) {
            zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), method,
                                    Password().c_str());
        }
    }
    zip_close(zip);
    Bytes bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
}

inline const Bytes& CopyProtectedWith(zip_uint16_t method) {
    static const Bytes none = Repacked(ZIP_EM_NONE);
    static const Bytes traditional = Repacked(ZIP_EM_TRAD_PKWARE);
    static const Bytes aes = Repacked(ZIP_EM_AES_256);
    return method == ZIP_EM_NONE ? none : method == ZIP_EM_TRAD_PKWARE ? traditional : aes;
}

// The reference: every entry of an unprotected archive read into memory with bare libzip calls.
inline std::size_t LibzipExtractAll(const Bytes& bytes) {
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    std::size_t total = 0;
    char buffer[16384];
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        zip_int64_t read = 0;
        while ((read = zip_fread(file, buffer, sizeof buffer)) > 0) {
            total += static_cast<std::size_t>(read);
        }
        zip_fclose(file);
    }
    zip_discard(zip);
    return total;
}

}  // namespace bench
