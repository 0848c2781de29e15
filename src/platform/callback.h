#pragma once
// A copyable callable with inline storage: callbacks that capture a few handles never touch the
// heap (std::function only keeps trivially copyable captures inline, and handles are not).

#include <cstddef>
#include <cstring>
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
  InplaceFunction(InplaceFunction&& o) noexcept : vt_(o.vt_) { take(o); }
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
      take(o);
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
  // A null `move` moves by copying the bytes and a null `destroy` needs no call: most
  // callbacks capture only `this`, handles and numbers, and then a move is a plain copy.
  struct VTable {
    R (*call)(void*, A&&...);
    void (*copy)(const void*, void*);
    void (*move)(void*, void*);
    void (*destroy)(void*);
  };
  template <class D>
  static constexpr bool kBytewise =
      std::is_trivially_move_constructible_v<D>&& std::is_trivially_destructible_v<D>;
  template <class D>
  static constexpr VTable kInline = {
      [](void* p, A&&... a) -> R { return (*static_cast<D*>(p))(std::forward<A>(a)...); },
      [](const void* from, void* to) { ::new (to) D(*static_cast<const D*>(from)); },
      kBytewise<D> ? nullptr
                   : +[](void* from, void* to) {
                       ::new (to) D(std::move(*static_cast<D*>(from)));
                       static_cast<D*>(from)->~D();
                     },
      std::is_trivially_destructible_v<D> ? nullptr
                                          : +[](void* p) { static_cast<D*>(p)->~D(); },
  };
  template <class D>
  static constexpr VTable kHeap = {
      [](void* p, A&&... a) -> R { return (**static_cast<D**>(p))(std::forward<A>(a)...); },
      [](const void* from, void* to) {
        *static_cast<D**>(to) = new D(**static_cast<D* const*>(from));
      },
      // The pointer moves as bytes.
      nullptr,
      [](void* p) { delete *static_cast<D**>(p); },
  };
  void reset() {
    if (vt_ && vt_->destroy) vt_->destroy(buf_);
    vt_ = nullptr;
  }
  // Takes what `o` holds (vt_ is already o's); `o` is left empty.
  void take(InplaceFunction& o) {
    if (!vt_) return;
    if (vt_->move) {
      vt_->move(o.buf_, buf_);
    } else {
      std::memcpy(buf_, o.buf_, N);
    }
    o.vt_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char buf_[N];
  const VTable* vt_ = nullptr;
};

// Completion and delayed-call callbacks.
using Callback = InplaceFunction<void()>;

}  // namespace hh
