// Process entry.
#include "db/connection/sqlite.hpp"
#include "lib/app.hpp"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Large blocks (decoded icons, a batch's text, a big answer) get pages of their own that go
    // back to the system when freed. glibc would otherwise raise this bound to the largest block
    // freed so far, and the next ones would stay in the heap of the thread that used them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (!kova::db::use_small_page_caches()) std::fputs("[kova-db] SQLite was in use before its page caches could be set\n", stderr);
    int code = kova::lib::run(argc, argv);
    // Worker threads may still be parked in their pools; end without running their destructors.
    std::fflush(nullptr);
    std::_Exit(code);
}
