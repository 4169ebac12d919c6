// A downloaded signature file, counted before GnuPG sees it: never a crash, and no
// more packets than its bytes can frame (two bytes at least each, once decoded, but
// for one old-format packet of indeterminate length, whose header alone frames it).
#include "OpenPgpPackets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<std::size_t> count = jiaoyan::countSignaturePackets(bytes);
    if (count && *count > size / 2 + 1)
        std::abort();
    return 0;
}
