#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

// Shared between an object and every weak handle to it; the object's identity for handles.
struct LifeToken {
    bool alive = true;   // Cleared when the object dies (or its destruction is requested).
    bool freed = false;  // Set when its memory is gone.
};

// Base of everything that weak handles can point at. The token is cleared when the object is
// destroyed (for scene objects and components: as soon as destruction is requested).
class Trackable {
public:
    Trackable() : m_life(std::make_shared<LifeToken>()) {}
    Trackable(const Trackable&) : m_life(std::make_shared<LifeToken>()) {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() {
        m_life->alive = false;
        m_life->freed = true;
    }

    bool IsAlive() const { return m_life->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return m_life; }

protected:
    void MarkDead() { m_life->alive = false; }

private:
    std::shared_ptr<LifeToken> m_life;
};

// Thrown, in builds without assertions, by * and -> on an empty handle (after an error is
// logged); with assertions the process stops there.
class EmptyHandleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace detail {
[[noreturn]] void FailEmptyHandle(const std::type_info& type);
}

// A weak reference that reads empty once its target is destroyed. T may be an interface that a
// Trackable implements.
//
// Handles are equal when they were made from the same object, alive or not: they compare the
// object's token, so a new object built where a freed one was is not equal to the old handle.
// * and -> on an empty handle are a checked failure, never a null dereference; use Get() or
// the bool test where the target may be gone.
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
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return Get() != nullptr; }

    bool operator==(const Handle& other) const { return m_life == other.m_life; }
    // Whether the handle was made from target, alive or not. Once the handle's target is freed
    // nothing matches, so a new object at its address does not.
    bool SameAs(const T* target) const {
        if (target == nullptr) {
            return m_target == nullptr;
        }
        return m_target == target && m_life && !m_life->freed;
    }

    const std::shared_ptr<LifeToken>& LifeOf() const { return m_life; }
    T* RawTarget() const { return m_target; }

private:
    T& Checked() const {
        T* target = Get();
        if (target == nullptr) {
            detail::FailEmptyHandle(typeid(T));
        }
        return *target;
    }

    std::shared_ptr<LifeToken> m_life;
    T* m_target = nullptr;
};

}  // namespace engine
