/*
 * Keeps running byte totals in atomics that allocations and releases update through added() and
 * removed(). The calls come either from two hooks handed to the sanitizer or from wrappers that
 * take over the C allocation functions and pass the work to the __libc_ entry points. start()
 * marks a baseline that current() and peak() subtract, so it goes before the work to measure.
 */
#include "HeapPeak.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<std::ptrdiff_t> g_held {0};
std::atomic<std::ptrdiff_t> g_peak {0};
std::atomic<std::ptrdiff_t> g_base {0};
std::atomic<std::ptrdiff_t> g_allocated {0};

// Runs inside malloc itself, so it must not allocate: it touches only the atomics.
void added(std::ptrdiff_t bytes)
{
    g_allocated.fetch_add(bytes, std::memory_order_relaxed);
    const std::ptrdiff_t held = g_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::ptrdiff_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) { }
}

void removed(std::ptrdiff_t bytes)
{
    g_held.fetch_sub(bytes, std::memory_order_relaxed);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define HEAPPEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAPPEAK_SANITIZER 1
#endif
#endif

#if defined(HEAPPEAK_SANITIZER)

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}

namespace {

void onMalloc(const volatile void*, std::size_t size)
{
    added(std::ptrdiff_t(size));
}

void onFree(const volatile void* pointer)
{
    removed(std::ptrdiff_t(__sanitizer_get_allocated_size(pointer)));
}

// The hooks stay for the life of the process; the sanitizer offers no way to remove them.
void installHooks()
{
    // The function-local static installs the hooks once, so a second start() does not count each
    // byte twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    (void)installed;
}

} // namespace

#else

#include <malloc.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);

void* malloc(std::size_t size)
{
    void* pointer = __libc_malloc(size);
    if (pointer)
        added(std::ptrdiff_t(malloc_usable_size(pointer)));
    return pointer;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* pointer = __libc_calloc(count, size);
    if (pointer)
        added(std::ptrdiff_t(malloc_usable_size(pointer)));
    return pointer;
}

void* realloc(void* old, std::size_t size)
{
    // Read before the call, since old may be gone after it. Growing from 24 to 40 usable bytes
    // adds 16 to the held total but 40 to the allocated one.
    const std::ptrdiff_t before = old ? std::ptrdiff_t(malloc_usable_size(old)) : 0;
    void* pointer = __libc_realloc(old, size);
    if (pointer) {
        removed(before);
        added(std::ptrdiff_t(malloc_usable_size(pointer)));
    } else if (size == 0) {
        // Null for size 0 means the block was freed; for another size the old block is still held
        // and the totals stay.
        removed(before);
    }
    return pointer;
}

void* reallocarray(void* old, std::size_t count, std::size_t size)
{
    // The division finds an overflow without multiplying: with 64-bit sizes, 2^61 items of 8 bytes
    // would wrap to 0.
    if (size != 0 && count > std::size_t(-1) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(old, count * size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* pointer = __libc_memalign(alignment, size);
    if (pointer)
        added(std::ptrdiff_t(malloc_usable_size(pointer)));
    return pointer;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* pointer = memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *out = pointer;
    return 0;
}

void free(void* pointer)
{
    if (!pointer)
        return;
    // The size can be read only while the block is still held.
    removed(std::ptrdiff_t(malloc_usable_size(pointer)));
    __libc_free(pointer);
}
}

namespace {

void installHooks() { }

} // namespace

#endif

namespace HeapPeak {

void start()
{
    installHooks();
    const std::ptrdiff_t held = g_held.load(std::memory_order_relaxed);
    g_base.store(held, std::memory_order_relaxed);
    g_peak.store(held, std::memory_order_relaxed);
    g_allocated.store(0, std::memory_order_relaxed);
}

// Negative when blocks held at start() have been freed since: 1000 bytes then and 800 now give
// -200.
std::ptrdiff_t current()
{
    return g_held.load(std::memory_order_relaxed) - g_base.load(std::memory_order_relaxed);
}

std::ptrdiff_t peak()
{
    return g_peak.load(std::memory_order_relaxed) - g_base.load(std::memory_order_relaxed);
}

std::ptrdiff_t allocated()
{
    return g_allocated.load(std::memory_order_relaxed);
}

} // namespace HeapPeak
