// The cost of saving and loading records.
//
// - Enciphering one typical record (2 KB of JSON) with the stored-value cipher, its key kept,
//   next to a bare OpenSSL AES-128-CBC + Base64 loop with a kept key (the reference; the cipher
//   should stay within 1.1x of it), and next to the same bare loop deriving the key every time
//   (what every record cost while keys were derived per call).
// - The main thread's frames during an autosave pass of 20, 200 and 2,000 dirty 2 KB records:
//   the pass captures texts for about a millisecond a frame over as many frames as it needs,
//   frames put the writes in their keys' queues and take the outcomes (a bounded number each),
//   and the workers encipher and write. Counters: the longest frame (wall and thread CPU time,
//   and how often the main thread blocked or was preempted in it),
//   the pass's first frame's CPU time (the first pass, which meets every key and much fresh
//   memory for the first time, and the worst later one), the longest of the frames after it,
//   the frames the capture took, the main thread's page faults in them, and the frames the whole
//   pass took.
// - Next to it, what capturing every text in one frame costs: the same records producing their
//   texts, kept until workers free them (as the pass keeps them for the workers).
// - Loading (deciphering) 2,000 records through the store.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "core/save/StoredValueCipher.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"

namespace {

// A record of about 2 KB, shaped like the game's save records.
std::string TypicalRecord() {
    std::string json = "{\"items\":[";
    for (int i = 0; json.size() < 2000; ++i) {
        json += (i == 0 ? "" : ",") + std::string("{\"name\":\"chair_") + std::to_string(i) +
                "\",\"position\":[1.5,0.0,-2.25],\"rotation\":90}";
    }
    return json + "]}";
}

std::vector<unsigned char> PaddedRecord() {
    const std::string record = TypicalRecord();
    std::vector<unsigned char> padded(record.begin(), record.end());
    padded.resize((padded.size() + 15) / 16 * 16, 0);
    return padded;
}

void BM_StoredValueCipher(benchmark::State& state) {
    const std::string record = TypicalRecord();
    const game::CipherConstants constants = game::CipherConstants::FromSecrets();
    const std::string& password = game::GameSecrets::Current().componentPassword;
    game::StoredValueCipher::EncryptString(record, password, constants);  // Derives the key.
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            game::StoredValueCipher::EncryptString(record, password, constants));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()));
}

std::array<unsigned char, 16> DeriveKey(const game::CipherConstants& constants,
                                        const std::string& password) {
    std::array<unsigned char, 16> key{};
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(constants.salt.data()), 16,
                      constants.iterations, EVP_sha1(), 16, key.data());
    return key;
}

// The reference: the same cipher and encoding straight on OpenSSL; range(0) 1 derives the key in
// every iteration, 0 keeps it.
void BM_BareOpenSsl(benchmark::State& state) {
    const bool derive = state.range(0) == 1;
    const std::vector<unsigned char> padded = PaddedRecord();
    const game::CipherConstants constants = game::CipherConstants::FromSecrets();
    const std::string& password = game::GameSecrets::Current().componentPassword;
    std::vector<unsigned char> cipher(padded.size() + 16);
    std::vector<unsigned char> text(cipher.size() * 4 / 3 + 4);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::array<unsigned char, 16> key = DeriveKey(constants, password);
    for (auto _ : state) {
        if (derive) {
            key = DeriveKey(constants, password);
        }
        int written = 0;
        int last = 0;
        EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(),
                           reinterpret_cast<const unsigned char*>(constants.initVector.data()));
        EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_EncryptUpdate(context, cipher.data(), &written, padded.data(),
                          static_cast<int>(padded.size()));
        EVP_EncryptFinal_ex(context, cipher.data() + written, &last);
        benchmark::DoNotOptimize(EVP_EncodeBlock(text.data(), cipher.data(), written + last));
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(padded.size()));
}

class BenchRecord : public engine::Trackable, public game::ISaveableComponent {
public:
    BenchRecord(std::string key, std::string text)
        : m_key(std::move(key)), m_text(std::move(text)) {}
    std::string SaveKey() const override { return m_key; }
    std::string Serialize() override { return m_text; }
    bool IsDirty() const override { return m_dirty; }
    void SetDirty(bool dirty) override { m_dirty = dirty; }

private:
    std::string m_key;
    std::string m_text;
    bool m_dirty = true;
};

std::string TemporaryFolder() {
    std::string folder = (std::filesystem::temp_directory_path() / "save_bench_XXXXXX").string();
    return ::mkdtemp(folder.data()) == nullptr ? std::string() : folder;
}

// Page faults of the calling thread so far that needed no disk (fresh or returned memory).
long ThreadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The calling thread's context switches so far: waits (it blocked) and preemptions.
std::pair<long, long> ThreadSwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A runtime with the save system and range(0) registered records of 2 KB each.
struct SaveGame {
    explicit SaveGame(std::size_t count)
        : folder(TemporaryFolder()), runtime(engine::RuntimeOptions{"", folder, 0}) {
        manager = runtime.CreateObject("SaveLoadManager")->AddComponent<game::SaveLoadManager>();
        manager->Init();
        // The game's boot reads the records through the store before any autosave.
        game::SecureFileStorage::Instance();
        for (std::size_t i = 0; i < count; ++i) {
            records.push_back(
                std::make_unique<BenchRecord>("record_" + std::to_string(i), TypicalRecord()));
            manager->GetCommonComponentSaver().Register(records.back().get());
        }
    }
    ~SaveGame() {
        runtime.Workers().WaitIdle();
        records.clear();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    engine::Runtime runtime;
    game::SaveLoadManager* manager = nullptr;
    std::vector<std::unique_ptr<BenchRecord>> records;
};

// One autosave pass over range(0) dirty records, frame by frame until every record is written:
// the pass starts inside the first frame, right after the timed routines (where the autosave
// routine starts it), captures in that frame and the next ones, and the frames after it take the
// outcomes. Between frames the main thread waits a millisecond, as it would for the display.
void BM_AutosavePass(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    const auto count = static_cast<std::size_t>(state.range(0));
    SaveGame game(count);
    bool passDue = false;
    game.runtime.AddPhaseHook(engine::FramePhase::Tweens, [&](float) {
        if (std::exchange(passDue, false)) {
            game.manager->SaveAllAsync();
        }
    });
    double longest = 0;
    double longestCpu = 0;
    double passCpu = 0;
    double firstPassCpu = -1;
    double longestLater = 0;
    std::size_t frames = 0;
    std::size_t captureFrames = 0;
    long captureFaults = 0;
    std::pair<long, long> longestSwitches{0, 0};
    for (auto _ : state) {
        for (auto& record : game.records) {
            record->SetDirty(true);
        }
        bool pass = true;
        bool first = true;
        do {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadSeconds();
            passDue = std::exchange(pass, false);
            const bool capturing = passDue || game.manager->IsSavePassRunning();
            const long faultsStart = ThreadPageFaults();
            const std::pair<long, long> switchesStart = ThreadSwitches();
            game.runtime.Step(1.0f / 60.0f);
            if (capturing) {
                ++captureFrames;
                captureFaults += ThreadPageFaults() - faultsStart;
            }
            const double cpu = ThreadSeconds() - cpuStart;
            const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
            if (wall.count() > longest) {
                const std::pair<long, long> switches = ThreadSwitches();
                longestSwitches = {switches.first - switchesStart.first,
                                   switches.second - switchesStart.second};
            }
            longest = std::max(longest, wall.count());
            longestCpu = std::max(longestCpu, cpu);
            if (first && firstPassCpu < 0) {
                firstPassCpu = cpu;
                first = false;
            } else if (first) {
                passCpu = std::max(passCpu, cpu);
                first = false;
            } else {
                longestLater = std::max(longestLater, wall.count());
            }
            ++frames;
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state.ResumeTiming();
        } while (game.runtime.Workers().PendingCount() > 0 || game.manager->IsSavePassRunning());
        for (const auto& record : game.records) {
            if (record->IsDirty()) {
                state.SkipWithError("a record was not captured");
            }
        }
    }
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["longest_frame_cpu_ms"] = longestCpu * 1e3;
    // How often the main thread blocked, and was preempted, in the longest frame.
    state.counters["longest_frame_waits"] = static_cast<double>(longestSwitches.first);
    state.counters["longest_frame_preemptions"] = static_cast<double>(longestSwitches.second);
    state.counters["first_pass_frame_cpu_ms"] = firstPassCpu * 1e3;
    state.counters["later_pass_frame_cpu_ms"] = passCpu * 1e3;
    state.counters["longest_later_frame_ms"] = longestLater * 1e3;
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["capture_frames"] =
        benchmark::Counter(static_cast<double>(captureFrames), benchmark::Counter::kAvgIterations);
    state.counters["capture_page_faults"] =
        benchmark::Counter(static_cast<double>(captureFaults), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
    engine::Log::SetSinkEnabled(true);
}

// What a capture of every record in one frame costs at least: every record's Serialize into a
// kept list, in the same frames and with the same sleeps as BM_AutosavePass; workers free the
// texts, as they do after writing.
void BM_CaptureTexts(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    SaveGame game(count);
    bool captureDue = false;
    game.runtime.AddPhaseHook(engine::FramePhase::Tweens, [&](float) {
        if (!std::exchange(captureDue, false)) {
            return;
        }
        auto texts = std::make_shared<std::vector<std::string>>();
        texts->reserve(count);
        for (auto& record : game.records) {
            texts->push_back(record->Serialize());
        }
        game.runtime.Workers().Run(
            [texts = std::move(texts)](const engine::CancelToken&) mutable { texts.reset(); });
    });
    double longest = 0;
    double longestCpu = 0;
    double firstCpu = -1;
    double laterCpu = 0;
    long faults = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        const long faultsStart = ThreadPageFaults();
        captureDue = true;
        game.runtime.Step(1.0f / 60.0f);
        faults += ThreadPageFaults() - faultsStart;
        const double cpu = ThreadSeconds() - cpuStart;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        longest = std::max(longest, wall.count());
        longestCpu = std::max(longestCpu, cpu);
        if (firstCpu < 0) {
            firstCpu = cpu;
        } else {
            laterCpu = std::max(laterCpu, cpu);
        }
        state.PauseTiming();
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            game.runtime.Step(1.0f / 60.0f);
        } while (game.runtime.Workers().PendingCount() > 0);
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["longest_frame_cpu_ms"] = longestCpu * 1e3;
    state.counters["first_pass_frame_cpu_ms"] = firstCpu * 1e3;
    state.counters["later_pass_frame_cpu_ms"] = laterCpu * 1e3;
    state.counters["capture_page_faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// The synchronous pass over range(0) dirty records (the save at quit).
void BM_SyncSavePass(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    const auto count = static_cast<std::size_t>(state.range(0));
    SaveGame game(count);
    for (auto _ : state) {
        for (auto& record : game.records) {
            record->SetDirty(true);
        }
        game.manager->SaveAllSync();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
    engine::Log::SetSinkEnabled(true);
}

// Reading and deciphering 2,000 records of 2 KB.
void BM_Load2000Records(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    constexpr std::size_t kRecords = 2000;
    SaveGame game(0);
    game::SecureFileStorage& store = game::SecureFileStorage::Instance();
    const std::string& password = game::GameSecrets::Current().componentPassword;
    const std::string record = TypicalRecord();
    for (std::size_t i = 0; i < kRecords; ++i) {
        store.SaveSync("record_" + std::to_string(i), record, password);
    }
    for (auto _ : state) {
        std::size_t read = 0;
        for (std::size_t i = 0; i < kRecords; ++i) {
            read += store.LoadRecord("record_" + std::to_string(i), password).text.size();
        }
        if (read != kRecords * record.size()) {
            state.SkipWithError("a record did not read back");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRecords));
    engine::Log::SetSinkEnabled(true);
}

}  // namespace

BENCHMARK(BM_StoredValueCipher)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareOpenSsl)->ArgName("deriveEachTime")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutosavePass)
    ->ArgName("records")
    ->Arg(20)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureTexts)
    ->ArgName("records")
    ->Arg(20)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncSavePass)->ArgName("records")->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load2000Records)->Unit(benchmark::kMillisecond);
