// scandeck-nofile: runs a program with a low limit on open files, as someone who wants a
// privileged program to misjudge what it cannot open would; with --signals the limit is on
// queued signals instead, which a timer that signals needs one of. For the emulated-drive test.
//
//   scandeck-nofile [--signals] LIMIT PROGRAM [ARG...]

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    int resource = RLIMIT_NOFILE;
    if (argc > 1 && std::strcmp(argv[1], "--signals") == 0) {
        resource = RLIMIT_SIGPENDING;
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: scandeck-nofile [--signals] LIMIT PROGRAM [ARG...]\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long limit = std::strtoul(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0') {
        std::fprintf(stderr, "scandeck-nofile: %s is no number\n", argv[1]);
        return 2;
    }
    const rlimit limited{limit, limit};
    if (::setrlimit(resource, &limited) != 0) {
        std::fprintf(stderr, "scandeck-nofile: setrlimit: %s\n", std::strerror(errno));
        return 2;
    }
    ::execv(argv[2], argv + 2);
    std::fprintf(stderr, "scandeck-nofile: %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
