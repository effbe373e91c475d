// Process entry. The application assembly is being built; until then the program only
// reports its version.
#include <cstdio>

int main() {
    std::printf("KovaDesktop %s\n", KOVA_VERSION);
    return 0;
}
