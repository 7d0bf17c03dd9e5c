#pragma once
// Where the engine finds things: objects by name and by tag, and components by their exact
// type. Templates are never in it. The engine adds each object as it is made and takes it
// out as it is destroyed; an object's new name or tag is filed under it at once. A lookup
// answers the first object in creation order that is active in its hierarchy.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/SceneObject.h"

namespace lap {

class ObjectIndex {
public:
    // Names and tags of a (non-template) object.
    void addName(SceneObject& o) { add(byName_, o.name(), o); }
    void removeName(SceneObject& o) { remove(byName_, o.name(), o); }
    void addTag(SceneObject& o) { add(byTag_, o.tag(), o); }
    void removeTag(SceneObject& o) { remove(byTag_, o.tag(), o); }

    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;

    // Components by exact type, in creation order. A destroyed component leaves an empty
    // slot (forget) until compact().
    void addComponent(Component& c) { byType_[std::type_index(typeid(c))].push_back(&c); }
    void forget(const std::unordered_set<Component*>& dying);
    void compact();

    // The first component of exactly this type on an active object.
    template <class T>
    T* findFirst() const {
        auto it = byType_.find(std::type_index(typeid(T)));
        if (it == byType_.end()) return nullptr;
        for (Component* c : it->second)
            if (c && c->object().activeInHierarchy()) return static_cast<T*>(c);
        return nullptr;
    }
    // Every live component of exactly this type (active or not), in creation order.
    template <class T>
    void forEach(const std::function<void(T&)>& fn) const {
        auto it = byType_.find(std::type_index(typeid(T)));
        if (it == byType_.end()) return;
        for (size_t i = 0; i < it->second.size(); ++i)
            if (Component* c = it->second[i]) fn(*static_cast<T*>(c));
    }

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Entries are never erased (an object leaving empties its list), so pointers to them
    // stay valid for the index's life.
    using NameIndex =
        std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>>;
    // Recent lookups by the address of the text asked for: game code asks for the same few
    // names from the same few places many times a frame, and hashing each one costs more
    // than the rest of the lookup. A hit is checked against the entry's own text.
    struct RecentLookup {
        const char* data = nullptr;
        size_t size = 0;
        const NameIndex::value_type* entry = nullptr;
    };
    using RecentLookups = std::array<RecentLookup, 64>;

    static void add(NameIndex& index, const std::string& key, SceneObject& o);
    static void remove(NameIndex& index, const std::string& key, SceneObject& o);
    static const std::vector<SceneObject*>* indexed(const NameIndex& index, RecentLookups& recent,
                                                    std::string_view key);
    static SceneObject* firstActive(const NameIndex& index, RecentLookups& recent,
                                    std::string_view key);

    NameIndex byName_, byTag_;
    mutable RecentLookups recentNames_{}, recentTags_{};
    std::unordered_map<std::type_index, std::vector<Component*>> byType_;
};

}  // namespace lap
