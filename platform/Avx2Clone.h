#pragma once
// WITH_AVX2_CLONE before a function builds it twice, for AVX2 and for any x86-64; the loader
// picks the form the processor runs once, when the program starts. ThreadSanitizer builds keep
// the plain form alone: the loader's pick runs before the sanitizer's runtime is up, and faults.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VP_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VP_THREAD_SANITIZER 1
#endif

#if defined(__x86_64__) && !defined(VP_THREAD_SANITIZER)
#define WITH_AVX2_CLONE __attribute__((target_clones("avx2", "default")))
#else
#define WITH_AVX2_CLONE
#endif
