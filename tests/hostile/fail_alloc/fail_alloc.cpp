// An allocation-failure injector, loaded with LD_PRELOAD: counts every
// allocation the process makes through the C allocator (operator new goes
// through malloc) and refuses exactly one of them, the k-th, with ENOMEM.
//
//   MORVEL_FAIL_ALLOC_AT=k       refuse the k-th allocation (counting from 1)
//   MORVEL_FAIL_ALLOC_COUNT=fd   at exit, write the number of allocations
//                                made, in decimal, to descriptor fd
//
// Without MORVEL_FAIL_ALLOC_AT nothing is refused, which gives the count a
// sweep runs up to. Counting starts when the program's start-up begins:
// the constructors of the hundred-odd libraries FFmpeg pulls in run before,
// and they allocate a different number of times from run to run. It
// forwards to glibc's own entry points, so allocating needs no dlsym.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

bool counting = false;
std::uint64_t made = 0;
std::uint64_t refused_at = 0;  // 0: refuse nothing
int count_fd = -1;

std::uint64_t decimal(const char* text) {
    std::uint64_t value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    }
    return value;
}

__attribute__((constructor)) void read_settings() {
    refused_at = decimal(std::getenv("MORVEL_FAIL_ALLOC_AT"));
    const char* fd = std::getenv("MORVEL_FAIL_ALLOC_COUNT");
    if (fd != nullptr) count_fd = static_cast<int>(decimal(fd));
}

// At exit the count goes out without stdio, which would allocate.
__attribute__((destructor)) void report_count() {
    if (count_fd < 0) return;
    char text[24];
    char* end = text + sizeof text;
    char* at = end;
    std::uint64_t value = made;
    do {
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    (void)!write(count_fd, at, static_cast<std::size_t>(end - at));
}

// Whether this allocation is the one to refuse. The run is single-threaded
// in our code, but FFmpeg may start threads: the count is atomic.
bool refuse_this_one() {
    if (!__atomic_load_n(&counting, __ATOMIC_RELAXED)) return false;
    const std::uint64_t number = __atomic_add_fetch(&made, 1, __ATOMIC_RELAXED);
    if (number != refused_at) return false;
    errno = ENOMEM;
    return true;
}

using StartMain = int (*)(int (*)(int, char**, char**), int, char**, void (*)(), void (*)(),
                          void (*)(), void*);

}  // namespace

extern "C" {

// The program's start-up: its own constructors, main, and exit.
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(),
                      void (*fini)(), void (*rtld_fini)(), void* stack_end) {
    const auto real = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
    __atomic_store_n(&counting, true, __ATOMIC_RELAXED);
    return real(main, argc, argv, init, fini, rtld_fini, stack_end);
}

void* malloc(std::size_t size) { return refuse_this_one() ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) {
    return refuse_this_one() ? nullptr : __libc_calloc(count, size);
}

// A refused realloc leaves the block as it was, as the real one does.
void* realloc(void* pointer, std::size_t size) {
    return refuse_this_one() ? nullptr : __libc_realloc(pointer, size);
}

void* reallocarray(void* pointer, std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(pointer, bytes);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return refuse_this_one() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return refuse_this_one() ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (refuse_this_one()) return ENOMEM;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(std::size_t size) { return refuse_this_one() ? nullptr : __libc_valloc(size); }

void* pvalloc(std::size_t size) { return refuse_this_one() ? nullptr : __libc_pvalloc(size); }

}  // extern "C"
