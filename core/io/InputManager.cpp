#include "core/io/InputManager.h"

#include "engine/Log.h"

namespace game {

InputManager::InputManager(const engine::Input* input) {
    if (s_instance != nullptr) {
        engine::Log::Error("Attempt of creating second InputManager");
        return;
    }
    s_instance = this;
    m_drag = std::make_unique<PointerDragInput>(input);
    m_keyboard = std::make_unique<KeyboardInput>(input);
    m_touch = std::make_unique<TouchInput>(input);
}

InputManager::~InputManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void InputManager::Tick(float) {
    if (m_touch && m_touch->HasListener()) {
        m_touch->Tick();
    }
}

}  // namespace game
