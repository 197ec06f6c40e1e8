// Whether the SSE2 fast paths are built beside their plain C++ forms: on
// x86-64, unless VELTRIX_PLAIN_CXX asks for the plain forms alone. The
// sanitizer build asks for them, so that make test runs the unit tests over
// both (the plain forms are what arm64 and every other machine run).
#pragma once

#if defined(__SSE2__) && !defined(VELTRIX_PLAIN_CXX)
#define VELTRIX_SSE2 1
#else
#define VELTRIX_SSE2 0
#endif
