// The parts of the C++ runtime that the toolkit replaces to stay small. The
// toolkit is linked with a static copy of the GNU C++ library, and two of its
// defaults bring in far more than the toolkit uses:
//
// - its throw helpers (std::__throw_length_error and the rest) live in one
//   object that builds every standard exception class, and with them a whole
//   second string implementation (some 50 KB). Here each helper throws the
//   library's own exception where that is a small one (std::bad_alloc,
//   std::bad_cast ...), else a small fault that carries the library's text
//   without copying it. Nothing in the toolkit tells them apart: every export
//   turns any exception into its failure result (mssetup/core/boundary.h).
// - its terminate handler names the uncaught exception's type on stderr,
//   which pulls in the C++ name demangler (some 45 KB); a GUI process has no
//   stderr to show it on. The plain handler aborts as the verbose one does
//   after its message.
//
// Every helper of the library's set is defined here, so the library's own
// object is never linked: a helper left out would bring it back and its
// definitions would clash with these, which the linker reports.
//
// The uninstaller is built without exceptions: there each helper ends the
// program, as an uncaught exception would, and operator new is its own, so
// that neither brings in the library's throwing one and with it the unwinder
// (some 25 KB).
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

#ifdef __cpp_exceptions
#define RUNTIME_FAULT(fault) throw fault
#else
#define RUNTIME_FAULT(fault) ((void)(fault), std::abort())
#endif

namespace {

// A length or an index out of range, reported by the library.
class LibraryFault : public std::exception {
 public:
  explicit LibraryFault(const char* text) noexcept : text_(text) {}
  const char* what() const noexcept override { return text_ != nullptr ? text_ : "library fault"; }

 private:
  const char* text_;  // the library's texts are literals
};

}  // namespace

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The library's own helpers, declared by its headers, defined here instead.
namespace std {  // NOLINT(cert-dcl58-cpp)
void __throw_bad_alloc() { RUNTIME_FAULT(bad_alloc()); }
void __throw_bad_array_new_length() { RUNTIME_FAULT(bad_array_new_length()); }
void __throw_bad_cast() { RUNTIME_FAULT(bad_cast()); }
void __throw_bad_typeid() { RUNTIME_FAULT(bad_typeid()); }
void __throw_bad_exception() { RUNTIME_FAULT(bad_exception()); }
void __throw_logic_error(const char* text) { RUNTIME_FAULT(LibraryFault(text)); }
void __throw_domain_error(const char* text) { RUNTIME_FAULT(LibraryFault(text)); }
void __throw_invalid_argument(const char* text) { RUNTIME_FAULT(LibraryFault(text)); }
void __throw_length_error(const char* text) { RUNTIME_FAULT(LibraryFault(text)); }
void __throw_out_of_range(const char* text) { RUNTIME_FAULT(LibraryFault(text)); }
void __throw_out_of_range_fmt(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): its signature
  RUNTIME_FAULT(LibraryFault(format));
}
void __throw_runtime_error(const char* text) { RUNTIME_FAULT(LibraryFault(text)); }
void __throw_range_error(const char* text) { RUNTIME_FAULT(LibraryFault(text)); }
void __throw_overflow_error(const char* text) { RUNTIME_FAULT(LibraryFault(text)); }
void __throw_underflow_error(const char* text) { RUNTIME_FAULT(LibraryFault(text)); }
}  // namespace std

#ifndef __cpp_exceptions
// Memory that cannot be had ends the program (std::bad_alloc, uncaught).
void* operator new(std::size_t size) {
  void* memory = std::malloc(size != 0 ? size : 1);
  if (memory == nullptr) std::abort();
  return memory;
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
#endif
