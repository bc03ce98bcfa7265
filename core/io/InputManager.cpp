/*
 * Creates the drag, keyboard and touch readers over the same input, unless the current runtime
 * already has a manager; Tick drives the touch reader alone.
 */
#include "core/io/InputManager.h"

#include "engine/Log.h"

namespace game {

InputManager::InputManager(const engine::Input* input) {
    engine::ServiceRegistry* services = engine::ServiceRegistry::OfCurrentRuntime();
    if (services != nullptr && services->Find<InputManager>() != nullptr) {
        engine::Log::Error("Attempt of creating second InputManager");
        return;
    }
    m_registration.Register(services, *this);
    m_drag = std::make_unique<PointerDragInput>(input);
    m_keyboard = std::make_unique<KeyboardInput>(input);
    m_touch = std::make_unique<TouchInput>(input);
}

InputManager::~InputManager() = default;

void InputManager::Tick(float) {
    // The null test covers a refused manager, whose constructor returned before making the
    // readers.
    if (m_touch && m_touch->HasListener()) {
        m_touch->Tick();
    }
}

}  // namespace game
