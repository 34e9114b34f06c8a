// The coroutine library's types under one name for every build: the standard header where the
// library has it, else the experimental one with the same types (libc++ before version 14, as in
// the WebAssembly toolchain), which the compiler accepts in its place.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>

namespace td {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace td
#else
#include <experimental/coroutine>

namespace td {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace td
#endif
