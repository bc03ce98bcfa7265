/*
 * Sends a UI sound to the player set for the current runtime, or to the sound manager when there
 * is none. With neither, the call is silent.
 */
#include "ui/UiSound.h"

#include "core/io/SoundManager.h"
#include "engine/Handle.h"
#include "engine/Services.h"

namespace game {

namespace {
// The UI sound player of a runtime.
struct UiSoundPlayerSlot {
    engine::Handle<IUiSoundPlayer> player;
};

IUiSoundPlayer* Player() {
    const auto* slot = engine::CurrentService<UiSoundPlayerSlot>();
    return slot != nullptr ? slot->player.Get() : nullptr;
}
}  // namespace

void UiSound::Play(const std::string& name, float volume) {
    if (IUiSoundPlayer* player = Player()) {
        player->PlayUiSound(name, volume);
    } else if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlayUiSound(name, 0.0f, volume, false);
    }
}

void UiSound::SetPlayer(IUiSoundPlayer* player) {
    if (auto* slot = engine::CurrentOwnedService<UiSoundPlayerSlot>()) {
        // Passing nullptr empties the slot, which gives playback back to the sound manager.
        slot->player.Reset(player);
    }
}

}  // namespace game
