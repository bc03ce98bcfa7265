// The cost of saving: enciphering one typical record (2 KB of JSON) with the stored-value cipher
// next to a bare OpenSSL loop doing the same work (the reference), and a full save pass of 20
// dirty records through the save system.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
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

void BM_StoredValueCipher(benchmark::State& state) {
    const std::string record = TypicalRecord();
    const game::CipherConstants constants = game::CipherConstants::FromSecrets();
    const std::string& password = game::GameSecrets::Current().componentPassword;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            game::StoredValueCipher::EncryptString(record, password, constants));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()));
}

// The reference: the same derivation, cipher and encoding straight on OpenSSL.
void BM_BareOpenSsl(benchmark::State& state) {
    const std::string record = TypicalRecord();
    const game::CipherConstants constants = game::CipherConstants::FromSecrets();
    const std::string& password = game::GameSecrets::Current().componentPassword;
    std::vector<unsigned char> padded(record.begin(), record.end());
    padded.resize((padded.size() + 15) / 16 * 16, 0);
    std::vector<unsigned char> cipher(padded.size() + 16);
    std::vector<unsigned char> text(cipher.size() * 4 / 3 + 4);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        std::array<unsigned char, 16> key{};
        PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(constants.salt.data()), 16,
                          constants.iterations, EVP_sha1(), 16, key.data());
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
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()));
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

// One pass over 20 dirty records: range(0) 1 writes synchronously, 0 queues them on the workers
// and runs frames until every file is written.
void BM_SavePass20Records(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    std::string folder = (std::filesystem::temp_directory_path() / "save_bench_XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        engine::Runtime runtime(engine::RuntimeOptions{"", folder, 0});
        auto* manager =
            runtime.CreateObject("SaveLoadManager")->AddComponent<game::SaveLoadManager>();
        manager->Init();
        std::vector<std::unique_ptr<BenchRecord>> records;
        for (int i = 0; i < 20; ++i) {
            records.push_back(
                std::make_unique<BenchRecord>("record_" + std::to_string(i), TypicalRecord()));
            manager->GetCommonComponentSaver().Register(records.back().get());
        }
        const bool sync = state.range(0) == 1;
        for (auto _ : state) {
            for (auto& record : records) {
                record->SetDirty(true);
            }
            if (sync) {
                manager->SaveAllSync();
            } else {
                manager->SaveAllAsync();
                do {
                    runtime.Workers().WaitIdle();
                    runtime.Step(0);
                } while (runtime.Workers().PendingCount() > 0);
            }
        }
        state.SetItemsProcessed(state.iterations() * 20);
        runtime.Workers().WaitIdle();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_StoredValueCipher)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareOpenSsl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePass20Records)
    ->ArgName("sync")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
