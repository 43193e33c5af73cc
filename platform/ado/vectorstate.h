#pragma once

namespace ado {

namespace detail {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__AVX__)
// Whether the processor and the system keep the wide vector registers (AVX).
inline const bool kWideVectors = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
#endif

}  // namespace detail

// Marks the upper halves of the vector registers unused. The C library's copies (SQLite's
// reading of a row, a text copied) may use the widest registers and leave them so; while they
// stay so, every SSE instruction the program runs next waits on them, which made storing a
// row's values cost several times what the values themselves do. Called where a loop of many
// rows comes back from such a library, it costs one instruction.
inline void settleVectorRegisters() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__AVX__)
    // Code built for AVX uses only its own encodings, which pay nothing, and keeps values in
    // the upper halves this would clear.
    if (detail::kWideVectors) asm volatile("vzeroupper");
#endif
}

}  // namespace ado
