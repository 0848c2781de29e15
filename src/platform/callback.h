#pragma once
// A copyable callable with inline storage: callbacks that capture a few handles never touch the
// heap (std::function only keeps trivially copyable captures inline, and handles are not).

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace hh {

template <class Sig, std::size_t N = 48>
class InplaceFunction;

template <class R, class... A, std::size_t N>
class InplaceFunction<R(A...), N> {
 public:
  InplaceFunction() = default;
  InplaceFunction(std::nullptr_t) {}
  template <class F, class D = std::decay_t<F>>
  requires(!std::is_same_v<D, InplaceFunction> && std::is_invocable_r_v<R, D&, A...>)
      InplaceFunction(F&& f) {
    if constexpr (sizeof(D) <= N && alignof(D) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<D>) {
      ::new (buf_) D(std::forward<F>(f));
      vt_ = &kInline<D>;
    } else {
      *reinterpret_cast<D**>(buf_) = new D(std::forward<F>(f));
      vt_ = &kHeap<D>;
    }
  }
  InplaceFunction(const InplaceFunction& o) : vt_(o.vt_) {
    if (vt_) vt_->copy(o.buf_, buf_);
  }
  InplaceFunction(InplaceFunction&& o) noexcept : vt_(o.vt_) {
    if (vt_) {
      vt_->move(o.buf_, buf_);
      o.vt_ = nullptr;
    }
  }
  InplaceFunction& operator=(const InplaceFunction& o) {
    if (this != &o) {
      InplaceFunction tmp(o);
      *this = std::move(tmp);
    }
    return *this;
  }
  InplaceFunction& operator=(InplaceFunction&& o) noexcept {
    if (this != &o) {
      reset();
      vt_ = o.vt_;
      if (vt_) {
        vt_->move(o.buf_, buf_);
        o.vt_ = nullptr;
      }
    }
    return *this;
  }
  InplaceFunction& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  ~InplaceFunction() { reset(); }

  explicit operator bool() const { return vt_ != nullptr; }
  R operator()(A... args) const {
    return vt_->call(const_cast<unsigned char*>(buf_), std::forward<A>(args)...);
  }

 private:
  struct VTable {
    R (*call)(void*, A&&...);
    void (*copy)(const void*, void*);
    void (*move)(void*, void*);
    void (*destroy)(void*);
  };
  template <class D>
  static constexpr VTable kInline = {
      [](void* p, A&&... a) -> R { return (*static_cast<D*>(p))(std::forward<A>(a)...); },
      [](const void* from, void* to) { ::new (to) D(*static_cast<const D*>(from)); },
      [](void* from, void* to) {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
      },
      [](void* p) { static_cast<D*>(p)->~D(); },
  };
  template <class D>
  static constexpr VTable kHeap = {
      [](void* p, A&&... a) -> R { return (**static_cast<D**>(p))(std::forward<A>(a)...); },
      [](const void* from, void* to) {
        *static_cast<D**>(to) = new D(**static_cast<D* const*>(from));
      },
      [](void* from, void* to) { *static_cast<D**>(to) = *static_cast<D**>(from); },
      [](void* p) { delete *static_cast<D**>(p); },
  };
  void reset() {
    if (vt_) vt_->destroy(buf_);
    vt_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char buf_[N];
  const VTable* vt_ = nullptr;
};

// Completion and delayed-call callbacks.
using Callback = InplaceFunction<void()>;

}  // namespace hh
