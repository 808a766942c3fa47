// scandeck-nofile: runs a program with a low limit on open files, as someone who wants a
// privileged program to misjudge what it cannot open would. For the emulated-drive test.
//
//   scandeck-nofile LIMIT PROGRAM [ARG...]

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: scandeck-nofile LIMIT PROGRAM [ARG...]\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long limit = std::strtoul(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0') {
        std::fprintf(stderr, "scandeck-nofile: %s is no number\n", argv[1]);
        return 2;
    }
    const rlimit files{limit, limit};
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) {
        std::fprintf(stderr, "scandeck-nofile: setrlimit: %s\n", std::strerror(errno));
        return 2;
    }
    ::execv(argv[2], argv + 2);
    std::fprintf(stderr, "scandeck-nofile: %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
