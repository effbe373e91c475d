#include "framework/answer_packing.hpp"

#include <zlib.h>

namespace kova::framework::answer_packing {

std::optional<std::string> pack(std::string_view answer, std::string_view accepted) {
    if (accepted != kFormat || answer.size() < kSmallestPacked) return std::nullopt;
    std::string packed(compressBound(uLong(answer.size())), '\0');
    uLongf size = packed.size();
    // The fastest level: these answers are JSON with every row's keys again, which even that
    // level shrinks to a tenth or less.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(answer.data()),
                  uLong(answer.size()), Z_BEST_SPEED) != Z_OK)
        return std::nullopt;
    packed.resize(size);
    return packed;
}

}  // namespace kova::framework::answer_packing
