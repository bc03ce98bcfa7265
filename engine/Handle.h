#pragma once

#include <memory>
#include <type_traits>

namespace engine {

// Shared between an object and every weak handle to it; cleared when the object dies.
struct LifeToken {
    bool alive = true;
};

// Base of everything that weak handles can point at. The token is cleared when the object is
// destroyed (for scene objects and components: as soon as destruction is requested).
class Trackable {
public:
    Trackable() : m_life(std::make_shared<LifeToken>()) {}
    Trackable(const Trackable&) : m_life(std::make_shared<LifeToken>()) {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() { m_life->alive = false; }

    bool IsAlive() const { return m_life->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return m_life; }

protected:
    void MarkDead() { m_life->alive = false; }

private:
    std::shared_ptr<LifeToken> m_life;
};

// A weak reference that reads empty once its target is destroyed. T may be an interface that a
// Trackable implements.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { Reset(target); }

    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : m_life(other.LifeOf()), m_target(other.RawTarget()) {}

    void Reset(T* target = nullptr) {
        m_target = target;
        m_life.reset();
        if (target == nullptr) {
            return;
        }
        const Trackable* tracked = nullptr;
        if constexpr (std::is_base_of_v<Trackable, T>) {
            tracked = target;
        } else {
            tracked = dynamic_cast<const Trackable*>(target);
        }
        if (tracked != nullptr) {
            m_life = tracked->Life();
        } else {
            m_target = nullptr;  // Only trackable objects can be held weakly.
        }
    }

    T* Get() const { return m_life && m_life->alive ? m_target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Two handles are equal when they were made from the same object, alive or not.
    bool operator==(const Handle& other) const { return m_target == other.m_target; }
    bool SameAs(const T* target) const { return m_target == target; }

    const std::shared_ptr<LifeToken>& LifeOf() const { return m_life; }
    T* RawTarget() const { return m_target; }

private:
    std::shared_ptr<LifeToken> m_life;
    T* m_target = nullptr;
};

}  // namespace engine
