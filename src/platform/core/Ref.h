#pragma once
// Weak handles between scene objects and components. A handle to a destroyed object
// reads as empty, so "does the target still exist" is a plain test. Dereferencing an
// empty handle throws MissingReference, which the engine turns into one logged error
// and the end of the current call (see Require.h).
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Require.h"

namespace lap {

struct Life {
    bool alive = true;
};
using LifeToken = std::shared_ptr<Life>;

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->lifeToken() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.rawPtr()), life_(other.rawLife()) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    // True while the handle was given a target, even if the target is gone since.
    bool assigned() const { return ptr_ != nullptr; }
    void reset() { *this = Ref(); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    T* rawPtr() const { return ptr_; }
    const LifeToken& rawLife() const { return life_; }

private:
    T& deref() const {
        T* p = get();
        if (!p) throw MissingReference(typeName());
        return *p;
    }
    static const char* typeName();
    T* ptr_ = nullptr;
    LifeToken life_;
};

std::string demangle(const char* mangled);

template <class T>
const char* Ref<T>::typeName() {
    static const std::string name = demangle(typeid(T).name()) + " reference";
    return name.c_str();
}

template <class T>
using RefList = std::vector<Ref<T>>;

}  // namespace lap
