// A callback value: the object called back (context), the type of the
// parameter the callback expects (null when it takes none) and a function
// taking the context and a pointer to the parameter. Run loops, observers,
// timers, menus and views store their callbacks as delegates; two delegates
// are equal when they call the same function on the same context.
//
//   class View {
//     int on_event(nuv::task::Event& event);
//     void on_tick();
//   };
//   auto d = nuv::util::Delegate::bind<&View::on_event>(&view);  // parameter type Event
//   d.call(event);
//   nuv::util::Delegate::bind<&View::on_tick>(&view).call();
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace nuv::util {

class Delegate {
 public:
  typedef int (*Function)(void* context, void* param);

  Delegate() = default;
  Delegate(void* context, const std::type_info* param_type, Function function)
      : _context(context), _param_type(param_type), _function(function) {}
  virtual ~Delegate() = default;
  Delegate(const Delegate&) = default;
  Delegate& operator=(const Delegate&) = default;

  // A delegate that calls `Method` (a member function taking nothing, a
  // reference or a pointer, returning int or nothing) on `object`.
  template <auto Method, class C>
  static Delegate bind(C* object);

  void clear() { *this = Delegate(); }
  bool is_set() const { return _function != nullptr; }
  void* get_context() const { return _context; }
  const std::type_info* get_param_type() const { return _param_type; }
  Function get_function() const { return _function; }

  // The function's result, or 0 when the delegate is empty.
  int call() const { return _function ? _function(_context, nullptr) : 0; }
  int call(void* param) const { return _function ? _function(_context, param) : 0; }
  template <class P>
    requires(!std::is_pointer_v<P>)
  int call(P& param) const {
    return call(static_cast<void*>(const_cast<std::remove_const_t<P>*>(&param)));
  }

  bool operator==(const Delegate& other) const {
    return _context == other._context && _function == other._function;
  }
  bool operator!=(const Delegate& other) const { return !(*this == other); }
  bool operator<(const Delegate& other) const {
    auto context = reinterpret_cast<uintptr_t>(_context);
    auto other_context = reinterpret_cast<uintptr_t>(other._context);
    if (context != other_context) return context < other_context;
    return reinterpret_cast<uintptr_t>(_function) < reinterpret_cast<uintptr_t>(other._function);
  }

 private:
  template <class M>
  struct Member;
  template <class C, class R>
  struct Member<R (C::*)()> {
    using Class = C;
    using Param = void;
  };
  template <class C, class R>
  struct Member<R (C::*)() const> {
    using Class = const C;
    using Param = void;
  };
  template <class C, class R, class P>
  struct Member<R (C::*)(P)> {
    using Class = C;
    using Param = P;
  };
  template <class C, class R, class P>
  struct Member<R (C::*)(P) const> {
    using Class = const C;
    using Param = P;
  };

  template <class P>
  using ParamValue = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<P>>>;

  template <class F>
  static int result_of(F f) {
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      return 0;
    } else {
      return static_cast<int>(f());
    }
  }

  template <auto Method>
  static int thunk(void* context, void* param);

  void* _context = nullptr;
  const std::type_info* _param_type = nullptr;
  Function _function = nullptr;
};

template <auto Method>
int Delegate::thunk(void* context, void* param) {
  using M = Member<decltype(Method)>;
  auto* object = static_cast<typename M::Class*>(context);
  if constexpr (std::is_void_v<typename M::Param>) {
    return result_of([&] { return (object->*Method)(); });
  } else {
    using P = typename M::Param;
    // A callback that needs a parameter is not called without one.
    if (!param) return 0;
    auto* value = static_cast<ParamValue<P>*>(param);
    if constexpr (std::is_pointer_v<P>) return result_of([&] { return (object->*Method)(value); });
    else return result_of([&] { return (object->*Method)(*value); });
  }
}

template <auto Method, class C>
Delegate Delegate::bind(C* object) {
  using M = Member<decltype(Method)>;
  const std::type_info* type = nullptr;
  if constexpr (!std::is_void_v<typename M::Param>)
    type = &typeid(ParamValue<typename M::Param>);
  return Delegate(const_cast<void*>(static_cast<const void*>(static_cast<typename M::Class*>(object))), type,
                  &thunk<Method>);
}

}  // namespace nuv::util
