#pragma once

// Runs `routine` on a thread this shared library starts, as Qt and glib start theirs (the
// library's own call of pthread_create, bound by the dynamic linker), and waits for it to end.
void RunOnThreadOfALibrary(void (*routine)());
