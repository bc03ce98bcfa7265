#pragma once

#include <string>

namespace game {

// Plays the UI's sounds. By default through the sound manager's UI sources; a host or a test
// may put another player in (it must be a component or another trackable object).
class IUiSoundPlayer {
public:
    virtual ~IUiSoundPlayer() = default;
    virtual void PlayUiSound(const std::string& name, float volume) = 0;
};

class UiSound {
public:
    // Fade time 0, not looped.
    static void Play(const std::string& name, float volume = 1.0f);
    // The current runtime's player (kept weakly); without one, its sound manager plays.
    static void SetPlayer(IUiSoundPlayer* player);
};

}  // namespace game
