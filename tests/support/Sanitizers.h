#pragma once

// Defines VELLICOR_SANITIZED when this build runs under a sanitizer (address or thread), which
// brings its own allocator and intercepts the thread functions: the counting helpers then
// replace nothing and count nothing.

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define VELLICOR_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
  #define VELLICOR_SANITIZED 1
 #endif
#endif
