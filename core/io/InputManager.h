#pragma once

#include <memory>

#include "core/io/InputReaders.h"

namespace game {

// Owns the raw input readers; ticked by the game manager once per frame.
class InputManager {
public:
    // A second manager logs "Attempt of creating second InputManager" and stays empty.
    explicit InputManager(const engine::Input* input);
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    static InputManager* Instance() { return s_instance; }

    // Reads touches while the touch reader has a listener.
    void Tick(float dt);

    TouchInput* GetTouchInput() const { return m_touch.get(); }
    KeyboardInput* GetKeyboardInput() const { return m_keyboard.get(); }
    PointerDragInput* GetPointerDragInput() const { return m_drag.get(); }
    // No gamepad is driven in this build.
    GamepadInput* GetGamepadInput() const { return nullptr; }

private:
    // The live manager; cleared by its destructor.
    static inline InputManager* s_instance = nullptr;

    std::unique_ptr<PointerDragInput> m_drag;
    std::unique_ptr<KeyboardInput> m_keyboard;
    std::unique_ptr<TouchInput> m_touch;
};

}  // namespace game
