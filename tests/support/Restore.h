#pragma once
// Puts a global back as it was when the scope ends, also when a failed assertion ends the
// test early, so that a value set for one test never leaks into the next:
//
//   testpaths::Restore keep(clovo::scale, 1.0); // scale is 1 until the end of the scope

#include <utility>

namespace testpaths {

template <class T> class Restore {
public:
    explicit Restore(T& global) : global_(global), saved_(global) {}
    template <class V> Restore(T& global, V&& value) : Restore(global) { global_ = std::forward<V>(value); }
    ~Restore() { global_ = std::move(saved_); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& global_;
    T saved_;
};

template <class T> Restore(T&) -> Restore<T>;
template <class T, class V> Restore(T&, V&&) -> Restore<T>;

} // namespace testpaths
