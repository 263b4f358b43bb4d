// Whole-row loops are compiled twice, for AVX2 and for the baseline, and the loader picks
// the one the processor runs; both give the same bytes, only the vector width differs.
#pragma once

// The thread sanitizer instruments the clones' resolvers, which the loader runs before the
// sanitizer is up; those builds take the portable loops alone.
#if defined(__SANITIZE_THREAD__)
#define LUMBRISK_CLONES
#else
#define LUMBRISK_CLONES __attribute__((target_clones("avx2", "default")))
#endif
