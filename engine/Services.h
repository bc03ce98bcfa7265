#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/Handle.h"

// The services of one runtime, found by their type. A service either registers itself (a
// component or an object owned elsewhere) or is owned by the registry (made on first use and
// destroyed with its runtime, the last made first).
//
// A registered trackable service is found while it is alive: destroying it (for a component:
// requesting its destruction) drops it at once. A registered service that is not trackable must
// unregister itself before it goes away. Registering a second live service of a type is refused
// with an error naming the type; the first one stays. Asking for a type nobody registered finds
// nothing (nullptr).
//
// Main thread only.

namespace engine {

class ServiceRegistry : public Trackable {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry() override;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // Destroys the owned services, the last made first, and forgets the registered ones.
    void Clear();

    // The registry of the current runtime; nullptr when no runtime is running.
    static ServiceRegistry* OfCurrentRuntime();
    // The registry of the current runtime. Without one, an error naming the service is logged and
    // a registry kept for code running outside any runtime is returned.
    static ServiceRegistry& OfCurrentRuntimeOrDetached(const char* service);

    // service is the T of this registry from now on (registering it again changes nothing).
    // False, with an error, when another live T is registered or owned already.
    template <class T>
    bool Register(T& service) {
        if (void* live = Live(typeid(T)); live == &service) {
            return true;
        } else if (live != nullptr) {
            LogTwice(typeid(T));
            return false;
        }
        Entry entry{typeid(T), &service, {}, nullptr, nullptr};
        if constexpr (std::is_base_of_v<Trackable, T>) {
            entry.life = static_cast<const Trackable&>(service).Life();
        }
        Put(std::move(entry));
        return true;
    }

    // Forgets service if it is the registered T; an owned T is never dropped this way.
    template <class T>
    void Unregister(const T& service) {
        Drop(typeid(T), &service);
    }

    // Whether service is the registered T, alive or not (a component being destroyed still is).
    template <class T>
    bool IsRegistered(const T& service) const {
        return Holds(typeid(T), &service);
    }

    // The live T, registered or owned; nullptr when there is none.
    template <class T>
    T* Find() const {
        return static_cast<T*>(Live(typeid(T)));
    }

    // The owned T, made by make() (returning std::unique_ptr<T>) on first use. A registered live T
    // is returned as it is.
    template <class T, class Make>
    T& GetOrCreate(Make&& make) {
        if (T* found = Find<T>()) {
            return *found;
        }
        std::unique_ptr<T> made = std::forward<Make>(make)();
        // make() may have made other services of this registry, which then outlive this one.
        return Adopt(std::move(made));
    }
    template <class T>
    T& GetOrCreate() {
        return GetOrCreate<T>([] { return std::make_unique<T>(); });
    }

    // Makes service the owned T, destroying an owned T there was. A live T registered by someone
    // else stays (error logged; service is destroyed) and is returned.
    template <class T>
    T& Replace(std::unique_ptr<T> service) {
        Drop(typeid(T), nullptr);
        return Adopt(std::move(service));
    }

    // Destroys the owned T, if there is one.
    template <class T>
    void Destroy() {
        Drop(typeid(T), nullptr);
    }

private:
    struct Entry {
        std::type_index type;
        void* object = nullptr;
        std::shared_ptr<LifeToken> life;  // A trackable service: found while alive.
        void* owned = nullptr;            // Set for an owned service; destroyed by destroy.
        void (*destroy)(void*) = nullptr;
    };

    template <class T>
    T& Adopt(std::unique_ptr<T> service) {
        T* raw = service.get();
        if (Live(typeid(T)) != nullptr) {
            // Made meanwhile by a nested call of make(): the first one stays.
            LogTwice(typeid(T));
            return *Find<T>();
        }
        Put({typeid(T), raw, {}, service.release(), [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }

    void* Live(std::type_index type) const;
    bool Holds(std::type_index type, const void* object) const;
    void Put(Entry entry);
    // Removes the entry of type if its object is object; object nullptr: an owned entry of type.
    void Drop(std::type_index type, const void* object);
    static void LogTwice(std::type_index type);

    std::vector<Entry> m_entries;
};

// The registration of a service that is not trackable, undone when this goes (or on Reset).
template <class T>
class ScopedService {
public:
    ScopedService() = default;
    ~ScopedService() { Reset(); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

    // Registers service in registry (nullptr: nowhere). False when the registry refused it.
    bool Register(ServiceRegistry* registry, T& service) {
        Reset();
        if (registry == nullptr || !registry->Register<T>(service)) {
            return false;
        }
        m_registry.Reset(registry);
        m_service = &service;
        return true;
    }
    void Reset() {
        if (ServiceRegistry* registry = m_registry.Get()) {
            registry->Unregister<T>(*m_service);
        }
        m_registry.Reset();
        m_service = nullptr;
    }

private:
    Handle<ServiceRegistry> m_registry;
    T* m_service = nullptr;
};

// The live T of the current runtime; nullptr without a runtime or without a T.
template <class T>
T* CurrentService() {
    ServiceRegistry* registry = ServiceRegistry::OfCurrentRuntime();
    return registry != nullptr ? registry->Find<T>() : nullptr;
}

// The current runtime's owned T, made on first use; nullptr without a runtime.
template <class T>
T* CurrentOwnedService() {
    ServiceRegistry* registry = ServiceRegistry::OfCurrentRuntime();
    return registry != nullptr ? &registry->GetOrCreate<T>() : nullptr;
}

// Names a service type in messages.
std::string ServiceTypeName(std::type_index type);

}  // namespace engine
