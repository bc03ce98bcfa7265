#include "engine/Services.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

std::string ServiceTypeName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}

ServiceRegistry::~ServiceRegistry() {
    Clear();
}

void ServiceRegistry::Clear() {
    // The last made goes first: a service made while making another is still there while the
    // other goes. A destructor may reach for services that are gone: they read as missing.
    while (!m_entries.empty()) {
        Entry entry = std::move(m_entries.back());
        m_entries.pop_back();
        if (entry.owned != nullptr) {
            entry.destroy(entry.owned);
        }
    }
}

ServiceRegistry* ServiceRegistry::OfCurrentRuntime() {
    Runtime* runtime = Runtime::Current();
    return runtime != nullptr ? &runtime->Services() : nullptr;
}

ServiceRegistry& ServiceRegistry::OfCurrentRuntimeOrDetached(const char* service) {
    if (ServiceRegistry* registry = OfCurrentRuntime()) {
        return *registry;
    }
    Log::Error(std::string(service) + " used without a running game runtime");
    // Never destroyed: code outside any runtime may run during the process's own teardown.
    static ServiceRegistry* detached = new ServiceRegistry;
    return *detached;
}

void* ServiceRegistry::Live(std::type_index type) const {
    for (const Entry& entry : m_entries) {
        if (entry.type == type) {
            return entry.life && !entry.life->alive ? nullptr : entry.object;
        }
    }
    return nullptr;
}

bool ServiceRegistry::Holds(std::type_index type, const void* object) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.type == type && entry.object == object;
    });
}

void ServiceRegistry::Put(Entry entry) {
    // A dead registration of the same type makes room.
    std::erase_if(m_entries, [&](const Entry& old) { return old.type == entry.type; });
    m_entries.push_back(std::move(entry));
}

void ServiceRegistry::Drop(std::type_index type, const void* object) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.type == type &&
               (object != nullptr ? entry.object == object && entry.owned == nullptr
                                  : entry.owned != nullptr);
    });
    if (it == m_entries.end()) {
        return;
    }
    Entry entry = std::move(*it);
    m_entries.erase(it);
    if (entry.owned != nullptr) {
        entry.destroy(entry.owned);
    }
}

void ServiceRegistry::LogTwice(std::type_index type) {
    Log::Error("Service " + ServiceTypeName(type) +
               " is registered already; the second one is refused");
}

}  // namespace engine
