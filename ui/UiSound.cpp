#include "ui/UiSound.h"

#include "core/io/SoundManager.h"
#include "engine/Handle.h"

namespace game {

namespace {
engine::Handle<IUiSoundPlayer>& Player() {
    static engine::Handle<IUiSoundPlayer> player;
    return player;
}
}  // namespace

void UiSound::Play(const std::string& name, float volume) {
    if (IUiSoundPlayer* player = Player().Get()) {
        player->PlayUiSound(name, volume);
    } else if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlayUiSound(name, 0.0f, volume, false);
    }
}

void UiSound::SetPlayer(IUiSoundPlayer* player) {
    Player().Reset(player);
}

}  // namespace game
