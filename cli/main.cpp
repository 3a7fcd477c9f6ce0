#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>

#include "cli/promtool.h"
#include "cli/standard_streams.h"
#include "driver/claimed_ports.h"

namespace {

// A full disk or a closed pipe behind standard output fails a run that would otherwise succeed
// (a command that failed has said why already).
int Flushed(std::ostream& out, int status) {
    if (out.flush() || status != 0) {
        return status;
    }
    std::cerr << "error: standard output could not be written\n";
    return 1;
}

int Run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool showProgress = isatty(STDERR_FILENO) == 1;
    if (!cli::ReservesStandardOutput(args)) {
        return Flushed(std::cout, RunPromtool(args, std::cin, std::cout, std::cerr, showProgress));
    }
    // Standard output carries JSON or a file's data. The engine prints its own diagnostics there,
    // so they are sent to standard error, and promtool writes to a copy of the descriptor.
    std::fflush(stdout);
    const int reserved = dup(STDOUT_FILENO);
    if (reserved < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("promtool: standard output");
        return 1;
    }
    __gnu_cxx::stdio_filebuf<char> buffer(reserved, std::ios::out | std::ios::binary, 1 << 16);
    std::ostream out(&buffer);
    return Flushed(out, RunPromtool(args, std::cin, out, std::cerr, showProgress));
}

}  // namespace

int main(int argc, char** argv) {
    // A crash still leaves the socket off; a closed pipe is an error of the write that meets it.
    driver::PowerOffOnCrash();
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Unwound: the port given back with the socket off. Nothing here may allocate.
        std::fputs("error: not enough memory\n", stderr);
        return 1;
    }
}
