#include "library_thread.h"

#include <pthread.h>

void RunOnThreadOfALibrary(void (*routine)()) {
    pthread_t thread;
    auto run = [](void* given) -> void* {
        (*static_cast<void (**)()>(given))();
        return nullptr;
    };
    if (pthread_create(&thread, nullptr, run, &routine) == 0) {
        pthread_join(thread, nullptr);
    }
}
