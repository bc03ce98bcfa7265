#pragma once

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

// A headless runtime in a temporary private folder, with a fresh file store and wallet.
class SaveRuntimeTest : public ::testing::Test {
protected:
    SaveRuntimeTest() {
        SecureFileStorage::ResetInstance();
        MoneyWallet::ResetInstance();
    }
    ~SaveRuntimeTest() override {
        engine::WriteFaults::afterOpen = nullptr;
        engine::ReadFaults::denied = nullptr;
        m_runtime.Workers().WaitIdle();
        MoneyWallet::ResetInstance();
        SecureFileStorage::ResetInstance();
    }

    // Frames without game time until every background write has landed.
    void Settle() {
        do {
            m_runtime.Workers().WaitIdle();
            m_runtime.Step(0);
        } while (m_runtime.Workers().PendingCount() > 0);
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
    engine::Runtime m_runtime{engine::RuntimeOptions{"", m_folder.Path().string(), 2}};
};

}  // namespace game::testing
