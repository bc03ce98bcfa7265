#pragma once

#include <memory>

#include "core/io/InputReaders.h"
#include "engine/Services.h"

namespace game {

// Owns the raw input readers; ticked by the game manager once per frame.
class InputManager {
public:
    // A second manager logs "Attempt of creating second InputManager" and stays empty.
    explicit InputManager(const engine::Input* input);
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // The input manager of the current runtime.
    static InputManager* Instance() { return engine::CurrentService<InputManager>(); }

    // Reads touches while the touch reader has a listener.
    void Tick(float dt);

    TouchInput* GetTouchInput() const { return m_touch.get(); }
    KeyboardInput* GetKeyboardInput() const { return m_keyboard.get(); }
    PointerDragInput* GetPointerDragInput() const { return m_drag.get(); }
    // No gamepad is driven in this build.
    GamepadInput* GetGamepadInput() const { return nullptr; }

private:
    // Its registration in the runtime current when it was made; undone by its destructor.
    engine::ScopedService<InputManager> m_registration;

    std::unique_ptr<PointerDragInput> m_drag;
    std::unique_ptr<KeyboardInput> m_keyboard;
    std::unique_ptr<TouchInput> m_touch;
};

}  // namespace game
