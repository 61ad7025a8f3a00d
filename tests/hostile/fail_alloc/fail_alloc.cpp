// An allocation-failure injector, loaded with LD_PRELOAD: counts every
// allocation the program makes through the C allocator (operator new goes
// through malloc) and refuses exactly one of them, the k-th, with ENOMEM.
//
//   MORVEL_FAIL_ALLOC_AT=k     refuse the k-th allocation (counting from 1);
//                              unset or 0, nothing is refused
//   MORVEL_FAIL_ALLOC_OF=new   count only the C++ library's allocations
//                              (operator new: the program's own texts, lists
//                              and records; FFmpeg's are C); otherwise all
//   MORVEL_FAIL_ALLOC_LOG=path append to the file at path, at the refusal,
//                              "refused in NAME\n", NAME being the library
//                              function the program had called (avformat_
//                              open_input, or _Znwm for its own operator new);
//                              and at exit "allocations N\n"
//
// Counting starts when the program's start-up begins: the constructors of
// the hundred-odd libraries FFmpeg pulls in run before, and they allocate a
// different number of times from run to run; from there on the count is the
// same for the same command line and environment. It forwards to glibc's own
// entry points, so allocating needs no dlsym, and it writes without stdio.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
std::uint64_t refused_at = 0;
const char* log_path = nullptr;
void* program_base = nullptr;    // where the program's own code is mapped
void* only_from_base = nullptr;  // where the C++ library is, in mode "new"

std::uint64_t decimal(const char* text) {
    std::uint64_t value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    }
    return value;
}

void append_to_log(const char* first, const char* second) {
    const int fd = open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!write(fd, first, std::strlen(first));
    (void)!write(fd, second, std::strlen(second));
    (void)!write(fd, "\n", 1);
    close(fd);
}

__attribute__((constructor)) void read_settings() {
    refused_at = decimal(std::getenv("MORVEL_FAIL_ALLOC_AT"));
    log_path = std::getenv("MORVEL_FAIL_ALLOC_LOG");
    const char* of = std::getenv("MORVEL_FAIL_ALLOC_OF");
    Dl_info info{};
    if (of != nullptr && std::strcmp(of, "new") == 0 &&
        dladdr(dlsym(RTLD_DEFAULT, "_Znwm"), &info) != 0) {
        only_from_base = info.dli_fbase;
    }
    // The first backtrace loads the unwinder, which allocates: not inside
    // malloc, and not counted.
    void* frame = nullptr;
    if (log_path != nullptr) (void)backtrace(&frame, 1);
}

__attribute__((destructor)) void log_count() {
    if (log_path == nullptr) return;
    char text[24];
    char* at = text + sizeof text;
    *--at = '\0';
    std::uint64_t value = made;
    do {
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    append_to_log("allocations ", at);
}

// The library function the program called that led to this allocation: the
// outermost frame before the first of the program's own.
void log_refusal() {
    void* frames[128];
    const int depth = backtrace(frames, 128);
    const char* called = "?";
    for (int i = 1; i < depth; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) == 0) continue;
        if (info.dli_fbase == program_base) break;
        if (info.dli_sname != nullptr) called = info.dli_sname;
    }
    append_to_log("refused in ", called);
}

bool counted(void* caller) {
    if (!__atomic_load_n(&counting, __ATOMIC_RELAXED)) return false;
    if (only_from_base == nullptr) return true;
    Dl_info info{};
    return dladdr(caller, &info) != 0 && info.dli_fbase == only_from_base;
}

// Whether this allocation, asked for by code at `caller`, is the one to
// refuse. Our code runs on one thread, but FFmpeg's may not: the count is
// atomic.
bool refuse_this_one(void* caller) {
    if (!counted(caller)) return false;
    const std::uint64_t number = __atomic_add_fetch(&made, 1, __ATOMIC_RELAXED);
    if (number != refused_at) return false;
    if (log_path != nullptr) log_refusal();
    errno = ENOMEM;
    return true;
}

// In each allocation function: whether to refuse this call, by its caller.
#define REFUSED refuse_this_one(__builtin_return_address(0))

using StartMain = int (*)(int (*)(int, char**, char**), int, char**, void (*)(), void (*)(),
                          void (*)(), void*);

}  // namespace

extern "C" {

// The program's start-up: its own constructors, main, and exit.
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(),
                      void (*fini)(), void (*rtld_fini)(), void* stack_end) {
    const auto real = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(main), &info) != 0) program_base = info.dli_fbase;
    __atomic_store_n(&counting, true, __ATOMIC_RELAXED);
    return real(main, argc, argv, init, fini, rtld_fini, stack_end);
}

void* malloc(std::size_t size) { return REFUSED ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) {
    return REFUSED ? nullptr : __libc_calloc(count, size);
}

// A refused realloc leaves the block as it was, as the real one does.
void* realloc(void* pointer, std::size_t size) {
    return REFUSED ? nullptr : __libc_realloc(pointer, size);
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
    return REFUSED ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return REFUSED ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (REFUSED) return ENOMEM;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(std::size_t size) { return REFUSED ? nullptr : __libc_valloc(size); }

void* pvalloc(std::size_t size) { return REFUSED ? nullptr : __libc_pvalloc(size); }

}  // extern "C"
