// A downloaded signature file, counted before GnuPG sees it: never a crash, and no
// more packets than its bytes can frame (two bytes at least each, once decoded, but
// for one old-format packet of indeterminate length, whose header alone frames it).
#include "CanonicalText.h"
#include "OpenPgpPackets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<std::size_t> count = jiaoyan::countSignaturePackets(bytes);
    if (count && *count > size / 2 + 1)
        std::abort();
    // Taken apart, as many signatures as counted, each framed in the bytes when they are binary.
    const std::optional<std::vector<std::string>> packets = jiaoyan::signaturePackets(bytes);
    if (packets.has_value() != count.has_value() || (packets && packets->size() != *count))
        std::abort();
    const bool binary = size > 0 && (data[0] & 0x80);
    for (const std::string& packet : packets ? *packets : std::vector<std::string>{}) {
        if (packet.empty() || (binary && bytes.find(packet) == std::string_view::npos))
            std::abort();
        // What a packet says of itself is read within it: a class is one octet, an
        // issuer's fingerprint hex of the packet's own octets.
        const std::optional<int> type = jiaoyan::signatureClassOf(packet);
        const jiaoyan::SignatureSays says = jiaoyan::signatureSaysOf(packet);
        if ((type && (*type < 0 || *type > 0xFF)) || says.issuer.size() > 2 * packet.size())
            std::abort();
    }
    // Any text read as a text-mode signature covers it: no return before a line feed
    // survives, and only a text without one inside a line has a form at all.
    std::size_t lineWithReturn = 0;
    if (const std::optional<std::string> canonical = jiaoyan::canonicalText(bytes, lineWithReturn)) {
        for (std::size_t at = canonical->find('\r'); at != std::string::npos; at = canonical->find('\r', at + 1))
            if (at + 1 >= canonical->size() || (*canonical)[at + 1] != '\n')
                std::abort();
    } else if (lineWithReturn == 0) {
        std::abort();
    }
    return 0;
}
