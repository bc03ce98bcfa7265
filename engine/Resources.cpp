/*
 * Finds text, bytes and blueprints by relative path and turns blueprint nodes into object trees. A
 * lookup tries the resources held in memory and then the roots in order; LoadBlueprint reads
 * through LoadText and keeps the parse, so later calls share one node. Instantiate fetches that
 * node, has BuildObject assemble the whole tree outside the world, and then hands it to the
 * runtime to attach. Component types come from one process-wide table of factories, which has to
 * be filled before a build, because an entry with an unregistered type is logged and left out.
 */
#include "engine/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/Fields.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

namespace {
// A local static is built on the first call, so types can be registered from static initialisers
// of other files whatever order those run in. The transparent comparison lets Create search with a
// string_view without making a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
    return factories;
}

// Relative paths inside the roots only: no absolute paths, no "..", no empty names.
bool IsSafeRelativePath(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    const std::filesystem::path candidate(path);
    // Joining an absolute path to a root with the / operator drops the root and gives the absolute
    // path alone.
    if (candidate.is_absolute() || candidate.has_root_name() || candidate.has_root_directory()) {
        return false;
    }
    // Whole path parts are compared, so "a..b" passes, while "a/../b" is refused even though it
    // would end inside the root.
    for (const auto& part : candidate) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// True only when out was written. An absent key returns false quietly and a malformed one logs;
// both leave out as it was, so BuildObject keeps the transform's own value.
bool ReadVector3(const Json& node, const char* key, Vector3& out, std::string_view origin) {
    const auto it = node.find(key);
    if (it == node.end()) {
        return false;
    }
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
        !(*it)[2].is_number()) {
        Log::Error(std::string("Expected three numbers in \"") + key + "\" of " +
                   std::string(origin));
        return false;
    }
    out = Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
    return true;
}

enum class FileRead { Read, NotThere, Failed };

// Reads the regular file at path whole with one open, one fstat and reads to its end. A path that
// names nothing, or something other than a regular file, is NotThere (the next root is tried);
// a regular file that can't be opened or read is Failed. The open does not wait on a pipe.
template <class Buffer>
FileRead ReadRegularFile(const std::filesystem::path& path, Buffer& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return FileRead::NotThere;
        }
        std::error_code error;
        // Something may be there that can't be opened, for lack of permission for example. The
        // error_code overload reports false rather than throwing, so a path that can't even be
        // examined counts as NotThere.
        return std::filesystem::is_regular_file(path, error) ? FileRead::Failed
                                                             : FileRead::NotThere;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileRead::NotThere;
    }
    // Sized by the file's length and one byte more, so the end is seen in the same pass; a file
    // that grows meanwhile still reads whole.
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t size = 0;
    // A 10-byte file gets 11 bytes: once a read has returned the 10, the next has one byte of
    // room, returns 0 and ends the loop without growing the buffer. A file that reports length 0
    // may still have content, as under /proc, and starts with 64 KiB.
    content.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : kChunk);
    for (;;) {
        // A read with no room left would return 0 and be taken for the end, cutting the file
        // short.
        if (size == content.size()) {
            content.resize(size + kChunk);
        }
        const ssize_t got = ::read(fd, content.data() + size, content.size() - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return FileRead::Failed;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    content.resize(size);
    return FileRead::Read;
}

}  // namespace

void ComponentRegistry::Add(const std::string& typeName, Factory factory) {
    Factories()[typeName] = std::move(factory);
}

bool ComponentRegistry::Has(const std::string& typeName) {
    return Factories().contains(typeName);
}

Component* ComponentRegistry::Create(std::string_view typeName, SceneObject& object) {
    const auto it = Factories().find(typeName);
    if (it == Factories().end()) {
        Log::Error("Unknown component type: " + std::string(typeName));
        return nullptr;
    }
    return it->second(object);
}

Resources::Resources(std::vector<std::filesystem::path> roots) : m_roots(std::move(roots)) {}

Resources::~Resources() = default;

void Resources::AddRoot(std::filesystem::path root) {
    m_roots.push_back(std::move(root));
}

void Resources::AddText(std::string path, std::string text) {
    // A blueprint is cached under its path without the folder and the extension. The old parse
    // is kept, not freed: callers may still hold the pointer LoadBlueprint gave them.
    constexpr std::string_view kFolder = "resources/";
    constexpr std::string_view kExtension = ".json";
    if (path.starts_with(kFolder) && path.ends_with(kExtension) &&
        path.size() > kFolder.size() + kExtension.size()) {
        // "resources/ui/door.json" has 22 characters; taking off 10 in front and 5 behind leaves
        // the 7 of "ui/door", the key LoadBlueprint uses.
        const auto cached = m_blueprints.find(std::string_view(path).substr(
            kFolder.size(), path.size() - kFolder.size() - kExtension.size()));
        if (cached != m_blueprints.end()) {
            // Moving the unique_ptr leaves the Json at its address, so a pointer given out before
            // keeps showing the old content, while the next LoadBlueprint parses the new text.
            m_retiredBlueprints.push_back(std::move(cached->second));
            m_blueprints.erase(cached);
        }
    }
    // Comes last because path is moved from here and the lookup above reads it.
    m_texts[std::move(path)] = std::move(text);
}

void Resources::AddBytes(std::string path, std::vector<std::uint8_t> bytes) {
    m_bytes[std::move(path)] = std::move(bytes);
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) const {
    if (!IsSafeRelativePath(path)) {
        Log::Error("Refused resource path: " + std::string(path));
        return std::nullopt;
    }
    for (const auto& root : m_roots) {
        std::filesystem::path candidate = root / std::filesystem::path(path);
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool Resources::Exists(std::string_view path) const {
    if (m_texts.find(path) != m_texts.end() || m_bytes.find(path) != m_bytes.end()) {
        return true;
    }
    // Checked here first because Resolve logs a refusal; merely asking about a refused path gives
    // false without a log line.
    return IsSafeRelativePath(path) && Resolve(path).has_value();
}

template <class Buffer>
std::optional<Buffer> Resources::ReadFromRoots(std::string_view path) const {
    if (!IsSafeRelativePath(path)) {
        Log::Error("Refused resource path: " + std::string(path));
        return std::nullopt;
    }
    // The first root that holds a regular file of that name gives it, as Resolve finds it.
    for (const auto& root : m_roots) {
        Buffer content;
        switch (ReadRegularFile(root / std::filesystem::path(path), content)) {
            case FileRead::Read:
                return content;
            // A file that is there but can't be read ends the search, so a later root's file of
            // the same name doesn't take its place unnoticed.
            case FileRead::Failed:
                return std::nullopt;
            case FileRead::NotThere:
                break;
        }
    }
    return std::nullopt;
}

// When a path was added both as text and as bytes, LoadText gives the text and LoadBytes the
// bytes; with only one of them, its content is copied byte for byte into the other type.
std::optional<std::string> Resources::LoadText(std::string_view path) const {
    if (const auto it = m_texts.find(path); it != m_texts.end()) {
        return it->second;
    }
    if (const auto it = m_bytes.find(path); it != m_bytes.end()) {
        return std::string(it->second.begin(), it->second.end());
    }
    return ReadFromRoots<std::string>(path);
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) const {
    if (const auto it = m_bytes.find(path); it != m_bytes.end()) {
        return it->second;
    }
    if (const auto it = m_texts.find(path); it != m_texts.end()) {
        return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
    }
    return ReadFromRoots<std::vector<std::uint8_t>>(path);
}

// A failure isn't cached, so a blueprint added later is found by the next call. The pointer lasts
// as long as this Resources, because AddText retires a replaced parse instead of freeing it.
const Json* Resources::LoadBlueprint(std::string_view path) {
    if (const auto it = m_blueprints.find(path); it != m_blueprints.end()) {
        return it->second.get();
    }
    const std::string file = "resources/" + std::string(path) + ".json";
    const auto text = LoadText(file);
    if (!text) {
        return nullptr;
    }
    auto parsed = std::make_unique<Json>(ParseJson(*text));
    if (parsed->is_discarded() || !parsed->is_object()) {
        Log::Error("Blueprint is not a valid object node: " + file);
        return nullptr;
    }
    const Json* result = parsed.get();
    m_blueprints.emplace(std::string(path), std::move(parsed));
    return result;
}

SceneObject* Resources::Instantiate(Runtime& runtime, std::string_view path, Transform* parent) {
    const Json* blueprint = LoadBlueprint(path);
    if (blueprint == nullptr) {
        Log::Error("Resource not found: " + std::string(path));
        return nullptr;
    }
    return runtime.AttachObject(BuildObject(runtime, *blueprint, path), parent);
}

SceneObject* Resources::Instantiate(Runtime& runtime, std::string_view path, Transform* parent,
                                    const std::function<void(Transform&)>& pose) {
    const Json* blueprint = LoadBlueprint(path);
    if (blueprint == nullptr) {
        Log::Error("Resource not found: " + std::string(path));
        return nullptr;
    }
    std::unique_ptr<SceneObject> object = BuildObject(runtime, *blueprint, path);
    if (object != nullptr && pose) {
        // Only the parent link is set for the setters; AttachObject makes it a child.
        Transform& transform = object->GetTransform();
        transform.m_parent = parent;
        // The object isn't in parent's list of children yet, so pose can use the parent link but
        // can't find the object through parent.
        pose(transform);
        transform.m_parent = nullptr;
    }
    return runtime.AttachObject(std::move(object), parent);
}

// Returns nullptr for a node that isn't an object; as a child such a node is skipped while its
// siblings are still built.
std::unique_ptr<SceneObject> Resources::BuildObject(Runtime& runtime, const Json& node,
                                                    std::string_view origin) {
    if (!node.is_object()) {
        Log::Error("Object node is not an object in " + std::string(origin));
        return nullptr;
    }
    auto object =
        runtime.CreateDetachedObject(fields::ValueOr<std::string>(node, "name", "Object"));
    object->m_activeSelf = fields::ValueOr<bool>(node, "active", true);
    object->SetLayer(fields::ValueOr<int>(node, "layer", 0));
    object->m_survivesLoads = fields::ValueOr<bool>(node, "survivesLoads", false);

    Transform& transform = object->GetTransform();
    Vector3 value;
    if (ReadVector3(node, "position", value, origin)) {
        transform.SetLocalPosition(value);
    }
    if (ReadVector3(node, "rotation", value, origin)) {
        transform.SetLocalEulerAngles(value);
    }
    if (ReadVector3(node, "scale", value, origin)) {
        transform.SetLocalScale(value);
    }

    if (const auto components = node.find("components");
        components != node.end() && components->is_array()) {
        // Entries are handled in file order, fields included, so a component's ReadFields can find
        // those listed before it, but neither those after it nor the node's children.
        for (const Json& entry : *components) {
            // Read in place, as fields::Read reads it: anything but text is no type (logged).
            std::string_view type;
            if (entry.is_object()) {
                if (const auto it = entry.find("type"); it != entry.end()) {
                    if (it->is_string()) {
                        type = it->get_ref<const Json::string_t&>();
                    } else {
                        Log::Warning("Field has the wrong type: type");
                    }
                }
            }
            Component* component = ComponentRegistry::Create(type, *object);
            if (component == nullptr) {
                continue;
            }
            component->m_enabled = fields::ValueOr<bool>(entry, "enabled", true);
            // Static, so the reference below stays valid and the empty object is made once;
            // ReadFields runs even for an entry without fields.
            static const Json kNoFields = Json::object();
            const auto fields = entry.find("fields");
            // Both branches are references, so the node's fields are read in place, not copied.
            const Json& fieldsNode = fields != entry.end() ? *fields : kNoFields;
            try {
                // If this throws a standard exception, the component stays on the object with
                // whatever it had read by then, and the build goes on.
                component->ReadFields(fieldsNode);
            } catch (const std::exception& error) {
                Log::Error("Bad fields for " + std::string(type) + " in " + std::string(origin) +
                           ": " + error.what());
            }
        }
    }

    if (const auto children = node.find("children");
        children != node.end() && children->is_array()) {
        for (const Json& childNode : *children) {
            if (auto child = BuildObject(runtime, childNode, origin)) {
                // A child is complete before it gets its parent, so its components' ReadFields run
                // while it is still unlinked. The address of transform holds because moving the
                // unique_ptr that owns an object doesn't relocate the object.
                child->m_transform.m_parent = &transform;
                transform.m_children.push_back(std::move(child));
            }
        }
    }
    return object;
}

}  // namespace engine
