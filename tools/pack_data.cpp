// Packs the game-data documents into the protected data archive.
//
//   pack_data OUTPUT INPUT...
//
// Every input is checked to be valid JSON and stored at the archive root under its file name,
// encrypted (AES-256) with the archive password of the current secrets (environment overrides
// included). Entries are sorted by name and carry a fixed time so that the same inputs give the
// same archive.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/save/GameSecrets.h"
#include "engine/Json.h"

namespace {

// 2020-01-01 00:00 UTC: a fixed entry time keeps the archive reproducible.
constexpr time_t kEntryTime = 1577836800;

struct Document {
    std::string name;
    std::string text;
};

bool ReadDocument(const std::filesystem::path& path, Document& out) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "pack_data: cannot read %s\n", path.string().c_str());
        return false;
    }
    out.name = path.filename().string();
    out.text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    const auto parsed = engine::Json::parse(out.text, nullptr, false);
    if (parsed.is_discarded()) {
        std::fprintf(stderr, "pack_data: %s is not valid JSON\n", path.string().c_str());
        return false;
    }
    return true;
}

bool AddDocument(zip_t* zip, const Document& document, const std::string& password) {
    zip_source_t* source = zip_source_buffer(zip, document.text.data(), document.text.size(), 0);
    if (source == nullptr) {
        return false;
    }
    const zip_int64_t index =
        zip_file_add(zip, document.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    return zip_file_set_encryption(zip, entry, ZIP_EM_AES_256, password.c_str()) == 0 &&
           zip_file_set_mtime(zip, entry, kEntryTime, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pack_data OUTPUT INPUT...\n");
        return 2;
    }
    game::GameSecrets& secrets = game::GameSecrets::Current();
    if (const auto refused = secrets.OverrideFromEnvironment(); !refused.empty()) {
        std::fprintf(stderr, "pack_data: %s was not accepted\n", refused.front().c_str());
        return 1;
    }
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) {
        std::fprintf(stderr, "pack_data: this libzip cannot write AES-encrypted entries\n");
        return 1;
    }

    std::vector<Document> documents(static_cast<std::size_t>(argc - 2));
    for (int i = 2; i < argc; ++i) {
        if (!ReadDocument(argv[i], documents[static_cast<std::size_t>(i - 2)])) {
            return 1;
        }
    }
    std::sort(documents.begin(), documents.end(),
              [](const Document& a, const Document& b) { return a.name < b.name; });

    const std::filesystem::path output(argv[1]);
    std::error_code ignored;
    std::filesystem::create_directories(output.parent_path(), ignored);
    int error = 0;
    zip_t* zip = zip_open(output.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        std::fprintf(stderr, "pack_data: cannot create %s\n", output.string().c_str());
        return 1;
    }
    for (const Document& document : documents) {
        if (!AddDocument(zip, document, secrets.archivePassword)) {
            std::fprintf(stderr, "pack_data: cannot add %s: %s\n", document.name.c_str(),
                         zip_strerror(zip));
            zip_discard(zip);
            return 1;
        }
    }
    // The sources point into `documents`, which outlives the close that writes them.
    if (zip_close(zip) != 0) {
        std::fprintf(stderr, "pack_data: cannot write %s: %s\n", output.string().c_str(),
                     zip_strerror(zip));
        zip_discard(zip);
        return 1;
    }
    return 0;
}
