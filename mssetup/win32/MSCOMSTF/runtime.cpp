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
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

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
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_logic_error(const char* text) { throw LibraryFault(text); }
void __throw_domain_error(const char* text) { throw LibraryFault(text); }
void __throw_invalid_argument(const char* text) { throw LibraryFault(text); }
void __throw_length_error(const char* text) { throw LibraryFault(text); }
void __throw_out_of_range(const char* text) { throw LibraryFault(text); }
void __throw_out_of_range_fmt(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): its signature
  throw LibraryFault(format);
}
void __throw_runtime_error(const char* text) { throw LibraryFault(text); }
void __throw_range_error(const char* text) { throw LibraryFault(text); }
void __throw_overflow_error(const char* text) { throw LibraryFault(text); }
void __throw_underflow_error(const char* text) { throw LibraryFault(text); }
}  // namespace std
