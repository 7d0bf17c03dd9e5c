/*
 * Files objects under name and tag and answers lookups from those lists, going through a small
 * table of recent lookups before hashing the text. Lists grow at the end and removal keeps their
 * order, which is what makes the first active object the earliest one filed.
 */
#include "platform/core/ObjectIndex.h"

#include <algorithm>

namespace lap {

void ObjectIndex::add(NameIndex& index, const std::string& key, SceneObject& o) {
    index[key].push_back(&o);
}

// The key must be the one the object was filed under, so a rename has to remove before the name
// changes. The emptied list stays, because remembered lookups point to its entry.
void ObjectIndex::remove(NameIndex& index, const std::string& key, SceneObject& o) {
    auto& v = index[key];
    v.erase(std::remove(v.begin(), v.end(), &o), v.end());
}

const std::vector<SceneObject*>* ObjectIndex::indexed(const NameIndex& index, RecentLookups& recent,
                                                      std::string_view key) {
    // The table size must be a power of two for this mask. Text at address 0x1000 with 6
    // characters gives (512 ^ 6) & 63, slot 6.
    size_t slot =
        ((reinterpret_cast<uintptr_t>(key.data()) >> 3) ^ key.size()) & (recent.size() - 1);
    RecentLookup& r = recent[slot];
    // The same address and length may hold different text by now, so the characters are compared
    // as well.
    if (r.data == key.data() && r.size == key.size() && r.entry &&
        std::string_view(r.entry->first) == key)
        return &r.entry->second;
    auto it = index.find(key);
    if (it == index.end()) return nullptr;  // not remembered: the name may appear later
    r.data = key.data();
    r.size = key.size();
    r.entry = &*it;
    return &it->second;
}

SceneObject* ObjectIndex::firstActive(const NameIndex& index, RecentLookups& recent,
                                      std::string_view key) {
    const std::vector<SceneObject*>* objects = indexed(index, recent, key);
    if (!objects) return nullptr;
    for (SceneObject* o : *objects)
        if (o->activeInHierarchy()) return o;
    return nullptr;
}

SceneObject* ObjectIndex::find(std::string_view name) const {
    return firstActive(byName_, recentNames_, name);
}

SceneObject* ObjectIndex::findWithTag(std::string_view tag) const {
    return firstActive(byTag_, recentTags_, tag);
}

std::vector<SceneObject*> ObjectIndex::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    const std::vector<SceneObject*>* objects = indexed(byTag_, recentTags_, tag);
    if (!objects) return out;
    for (SceneObject* o : *objects)
        if (o->activeInHierarchy()) out.push_back(o);
    return out;
}

void ObjectIndex::forget(const std::unordered_set<Component*>& dying) {
    // Slots are emptied, not erased, so a forEach under way keeps its position.
    for (auto& [type, v] : byType_)
        for (auto& c : v)
            if (c && dying.count(c)) c = nullptr;
}

// Shifts the lists and drops types left with none, so it must not run from inside a forEach
// callback.
void ObjectIndex::compact() {
    for (auto it = byType_.begin(); it != byType_.end();) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
        it = v.empty() ? byType_.erase(it) : std::next(it);
    }
}

}  // namespace lap
