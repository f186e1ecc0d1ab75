// Entry point of the quillorax executable.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quillorax %s\n", QX_VERSION);
        return 0;
    }
    std::printf("usage: quillorax [--input FILE] | --analyze FILE [--a4 HZ] [--singing]\n");
    return argc > 1 && std::strcmp(argv[1], "--help") != 0 ? 2 : 0;
}
