// Packs the game-data documents into the protected data archive.
//
//   pack_data OUTPUT INPUT...
//
// Every input is checked to be valid JSON and stored at the archive root under its file name,
// protected with the archive password of the current secrets (environment overrides included).
// Entries are sorted by name and carry a fixed time, so that the same inputs give the same
// entries; only the random header of each entry's protection differs from one packing to the next.
//
// The protection is the traditional ZIP encryption. The password only keeps the documents from
// casual reading (it ships with the game), and the game opens the archive at every start: an
// AES-protected entry costs a PBKDF2 key derivation of its own (1.3 to 2 ms each on the build
// machine, 15 to 26 ms for the twelve entries, most of the start-up), while a traditional one costs
// little more than an unprotected entry. Extracting AES entries in parallel on four workers still
// spends about 20 ms of processor time and needs four idle cores to get down to about 6 ms of wall
// time; with the traditional protection the whole archive opens in about half a millisecond on one
// thread, so the start-up has nothing left to hand to the workers.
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

// A source over a document's text that reports the fixed entry time as its own. The traditional
// protection's check byte is taken from the source's time when the entry is written, and read back
// against the entry's recorded time, so the two must be the same.
struct FixedTimeSource {
    const std::string* text = nullptr;
    std::size_t offset = 0;
    zip_error_t error{};
};

zip_int64_t ReadFixedTimeSource(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
    auto* source = static_cast<FixedTimeSource*>(state);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            source->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length),
                                                            source->text->size() - source->offset);
            std::copy_n(source->text->data() + source->offset, count, static_cast<char*>(data));
            source->offset += count;
            return static_cast<zip_int64_t>(count);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = source->text->size();
            stat->mtime = kEntryTime;
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source->error, data, length);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&source->error);
            delete source;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

bool AddDocument(zip_t* zip, const Document& document, const std::string& password) {
    auto* state = new FixedTimeSource{&document.text, 0, {}};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(zip, ReadFixedTimeSource, state);
    if (source == nullptr) {
        zip_error_fini(&state->error);
        delete state;
        return false;
    }
    const zip_int64_t index =
        zip_file_add(zip, document.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    return zip_file_set_mtime(zip, entry, kEntryTime, 0) == 0 &&
           zip_file_set_encryption(zip, entry, ZIP_EM_TRAD_PKWARE, password.c_str()) == 0;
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
    if (!zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1)) {
        std::fprintf(stderr, "pack_data: this libzip cannot write encrypted entries\n");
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
