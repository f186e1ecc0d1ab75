// QX_VECTOR_CLONES: a function built for AVX-512, AVX2 and the baseline, chosen at load time.
#pragma once

// On x86-64 with GCC, a function marked so gets copies for AVX-512 and
// AVX2 beside the baseline one, and the best the processor runs is chosen
// at load time. Only code whose results do not depend on the copy may use
// it: integer loops, or float sums whose order is fixed (the build forbids
// contracting a product and a sum into one rounding). The copies are
// chosen by an ifunc resolver that runs before the sanitizer runtimes are
// ready, so sanitized builds keep the baseline only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define QX_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QX_VECTOR_CLONES
#endif
