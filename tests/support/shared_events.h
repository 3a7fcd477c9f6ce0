#pragma once
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

// A T placed in memory shared across fork(): what a child does there its parent sees.
template <typename T>
T* SharedObject() {
    void* memory = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return new (memory) T;
}
template <typename T>
void FreeShared(T* object) {
    object->~T();
    munmap(object, sizeof(T));
}

// What a kernel saw, the latest `Kept` kept: register writes ('D' data, 'C' control, with their
// byte) and other events, a letter each.
template <int Kept>
struct EventRing {
    static constexpr int kKept = Kept;
    int count = 0;
    char what[kKept] = {};
    uint8_t value[kKept] = {};

    void Add(char kind, uint8_t byte = 0) {
        what[count % kKept] = kind;
        value[count % kKept] = byte;
        ++count;
    }
    // The last `n`, oldest first, as "C0B D02 R".
    std::string Last(int n) const {
        std::string text;
        for (int i = count - n; i < count; ++i) {
            const char kind = what[i % kKept];
            char item[8];
            if (kind == 'D' || kind == 'C') {
                std::snprintf(item, sizeof item, "%c%02X", kind, unsigned{value[i % kKept]});
            } else {
                std::snprintf(item, sizeof item, "%c", kind);
            }
            text += (text.empty() ? "" : " ") + std::string(item);
        }
        return text;
    }
};
