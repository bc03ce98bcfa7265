#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "SaveTestSupport.h"
#include "core/save/GameSecrets.h"
#include "core/save/MoneyWallet.h"
#include "core/save/SecureFileStorage.h"
#include "engine/Runtime.h"
#include "engine/Storage.h"
#include "engine/Workers.h"

namespace game::testing {

// A headless runtime in a temporary private folder; its file store and wallet are its own.
class SaveRuntimeTest : public ::testing::Test {
protected:
    ~SaveRuntimeTest() override {
        engine::WriteFaults::afterOpen = nullptr;
        engine::ReadFaults::denied = nullptr;
        m_runtime->Workers().WaitIdle();
    }

    // Frames without game time until every background write has landed.
    void Settle() {
        do {
            m_runtime->Workers().WaitIdle();
            m_runtime->Step(0);
        } while (m_runtime->Workers().PendingCount() > 0);
    }
    // A new runtime in the same folder: a new store, and a wallet that reads its records anew.
    void RestartRuntime() {
        Settle();
        m_runtime.reset();
        m_runtime = MakeRuntime();
    }
    static SecureFileStorage& Store() { return SecureFileStorage::Instance(); }
    static std::optional<std::string> Record(
        const std::string& key,
        const std::string& password = GameSecrets::Current().componentPassword) {
        return Store().LoadSync(key, password);
    }
    static bool Exists(const std::string& key) {
        return std::filesystem::exists(Store().GetFilePath(key));
    }

    LogCapture m_log;
    TempFolder m_folder;
    std::unique_ptr<engine::Runtime> MakeRuntime() const {
        return std::make_unique<engine::Runtime>(
            engine::RuntimeOptions{"", m_folder.Path().string(), 2});
    }
    std::unique_ptr<engine::Runtime> m_runtime = MakeRuntime();
};

}  // namespace game::testing
