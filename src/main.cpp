// Process entry.
#include "lib/app.hpp"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int code = kova::lib::run(argc, argv);
    // Worker threads may still be parked in their pools; end without running their destructors.
    std::fflush(nullptr);
    std::_Exit(code);
}
