// The edge between the toolkit's C++ inside and its C exports. A C++
// exception must never unwind through a WINAPI export into a caller that
// knows nothing of it (setup.exe, the dialog library, a window procedure of
// the system): the standard library reports an exhausted heap with
// std::bad_alloc, and an exception through foreign frames ends the process.
// Every export runs its body through NoThrow, which turns any exception into
// the export's failure result.
#pragma once

#include <utility>

namespace mssetup {

template <typename Result, typename Body>
Result NoThrow(Result failed, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failed;
  }
}

// For exports without a result: the body's work is dropped on an exception.
template <typename Body>
void NoThrow(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

// For exports that must also tidy up after an exception (clear the caller's
// buffer, forget a showing): onFailure gives the result and must not throw.
template <typename Body, typename Failure>
auto NoThrowElse(Body&& body, Failure&& onFailure) noexcept -> decltype(body()) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return std::forward<Failure>(onFailure)();
  }
}

}  // namespace mssetup
