// Writes a stand-in recording for every named sound: make_sounds OUT_DIR DESCRIPTOR...
// Each descriptor "<name>.json" ({"length": seconds}) gives OUT_DIR/<name>.wav, a clip of that
// length made from tones and filtered noise, until real recordings exist.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/Json.h"
#include "engine/SoundClips.h"

// Takes each descriptor through parsing, checking, synthesis and in-memory WAV encoding before its
// output file is opened. A bad descriptor or failed write sets exit status 1 but does not stop the
// rest; status 2 means no output directory was given.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_sounds OUT_DIR DESCRIPTOR...\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path descriptor = argv[i];
        std::ifstream in(descriptor);
        std::stringstream text;
        text << in.rdbuf();
        const engine::Json fields = engine::Json::parse(text.str(), nullptr, false);
        // The order matters: a failed parse yields a non-object, and the const lookup needs the
        // key to exist. A length of 0 passes.
        if (!in || !fields.is_object() || !fields.contains("length") ||
            !fields["length"].is_number() || fields["length"].get<float>() < 0.0f) {
            std::cerr << "make_sounds: " << descriptor << " is not a clip descriptor\n";
            status = 1;
            continue;
        }
        // "a/door.json" gives "door", so descriptors sharing a stem write the same file and the
        // last one wins.
        const std::string name = descriptor.stem().string();
        engine::SoundSamples sound;
        sound.mono = engine::SynthesiseClip(name, fields["length"].get<float>());
        const std::vector<std::uint8_t> wav = engine::EncodeWav(sound);
        std::ofstream file(out / (name + ".wav"), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(wav.data()),
                   static_cast<std::streamsize>(wav.size()));
        // A failed open also leaves the stream failed, so an uncreated output directory shows up
        // here.
        if (!file) {
            std::cerr << "make_sounds: cannot write " << (out / (name + ".wav")) << "\n";
            status = 1;
        }
    }
    return status;
}
