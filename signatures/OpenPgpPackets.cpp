#include "OpenPgpPackets.h"

#include "AsciiText.h"
#include "Hex.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace jiaoyan {
namespace {

constexpr int kSignatureTag = 2;
constexpr int kMarkerTag = 10;
// A detached signature is armored as a signature, by some tools as a message. gpg
// decodes the packets of every kind of armored block it knows, and takes a line as
// its start when it is "-----", one of these, anything, "-----": each is read here
// too, lest a signature in one of them go uncounted.
constexpr std::string_view kArmorKinds[] = {"BEGIN PGP MESSAGE",           "BEGIN PGP PUBLIC KEY BLOCK",
                                            "BEGIN PGP SIGNATURE",         "BEGIN PGP ARMORED FILE",
                                            "BEGIN PGP PRIVATE KEY BLOCK", "BEGIN PGP SECRET KEY BLOCK"};
constexpr std::string_view kDashes = "-----";

bool framedByDashes(std::string_view line) {
    return line.size() >= 2 * kDashes.size() && line.substr(0, kDashes.size()) == kDashes &&
           line.substr(line.size() - kDashes.size()) == kDashes;
}

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

bool closesArmor(std::string_view line) {
    return framedByDashes(line) && line.substr(kDashes.size(), 8) == "END PGP ";
}

} // namespace

bool opensArmor(std::string_view line) {
    line = withoutLineEnd(line);
    if (!framedByDashes(line))
        return false;
    const std::string_view inner = line.substr(kDashes.size());
    return std::any_of(std::begin(kArmorKinds), std::end(kArmorKinds),
                       [&](std::string_view kind) { return inner.substr(0, kind.size()) == kind; });
}

namespace {

std::uint8_t byteAt(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }

// The length of a new-format packet's body part at `at`, moving `at` past its octets;
// `partial` when more parts follow. False when the frame runs past the end.
bool newLength(std::string_view bytes, std::size_t& at, std::uint64_t& length, bool& partial) {
    if (at >= bytes.size())
        return false;
    const std::uint8_t first = byteAt(bytes, at++);
    partial = false;
    if (first < 192) {
        length = first;
    } else if (first < 224) {
        if (at >= bytes.size())
            return false;
        length = ((first - 192u) << 8) + byteAt(bytes, at++) + 192u;
    } else if (first == 255) {
        if (bytes.size() - at < 4)
            return false;
        length = 0;
        for (int k = 0; k < 4; ++k)
            length = (length << 8) | byteAt(bytes, at++);
    } else {
        length = std::uint64_t{1} << (first & 0x1F);
        partial = true;
    }
    return true;
}

// Counts the packets of binary `bytes`, keeping each in `kept` when given; false when
// they are not OpenPGP packets of a signature.
bool countBinary(std::string_view bytes, std::size_t& count, std::vector<std::string>* kept) {
    if (bytes.empty())
        return false;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t start = at;
        const std::uint8_t header = byteAt(bytes, at++);
        if (!(header & 0x80))
            return false;
        int tag = 0;
        std::uint64_t length = 0;
        if (header & 0x40) {
            tag = header & 0x3F;
            for (bool partial = true; partial;) {
                if (!newLength(bytes, at, length, partial) || bytes.size() - at < length)
                    return false;
                at += static_cast<std::size_t>(length);
            }
        } else {
            tag = (header >> 2) & 0x0F;
            const int lengthType = header & 0x03;
            if (lengthType == 3) {
                length = bytes.size() - at; // to the end
            } else {
                const std::size_t octets = std::size_t{1} << lengthType;
                if (bytes.size() - at < octets)
                    return false;
                for (std::size_t k = 0; k < octets; ++k)
                    length = (length << 8) | byteAt(bytes, at++);
            }
            if (bytes.size() - at < length)
                return false;
            at += static_cast<std::size_t>(length);
        }
        if (tag == kSignatureTag) {
            ++count;
            if (kept)
                kept->emplace_back(bytes.substr(start, at - start));
        } else if (tag != kMarkerTag)
            return false; // compressed data and the like could hide any number of signatures
    }
    return true;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// The next line of `rest`, without its line break; false at the end.
bool nextLine(std::string_view& rest, std::string_view& line) {
    if (!takeLine(rest, line))
        return false;
    line = withoutLineEnd(line);
    return true;
}

// Counts the packets of every armored block of `text`; false when a block is broken,
// or there is none.
bool countArmored(std::string_view text, std::size_t& count, std::vector<std::string>* kept) {
    std::string_view rest = text, line;
    bool anyBlock = false;
    while (nextLine(rest, line)) {
        if (!opensArmor(line))
            continue;
        anyBlock = true;
        // Armor headers ("Comment: ...") up to a blank line, then base64 up to the
        // checksum line ("=abcd") or the end line.
        bool inHeaders = true, ended = false;
        std::string packets;
        std::uint32_t bits = 0;
        int held = 0;
        while (!ended && nextLine(rest, line)) {
            if (closesArmor(line)) {
                ended = true;
                break;
            }
            if (inHeaders) {
                if (line.empty() || line.find(": ") == std::string_view::npos)
                    inHeaders = false;
                if (line.empty() || inHeaders)
                    continue;
            }
            if (!line.empty() && line.front() == '=') {
                while (nextLine(rest, line) && !closesArmor(line)) {
                    if (!line.empty())
                        return false;
                }
                ended = closesArmor(line);
                break;
            }
            for (char c : line) {
                if (c == ' ' || c == '\t')
                    continue;
                if (c == '=')
                    break; // padding
                const int v = base64Value(c);
                if (v < 0)
                    return false;
                bits = (bits << 6) | static_cast<std::uint32_t>(v);
                if ((held += 6) >= 8) {
                    held -= 8;
                    packets += static_cast<char>((bits >> held) & 0xFF);
                }
            }
        }
        if (!ended || !countBinary(packets, count, kept))
            return false;
    }
    return anyBlock;
}

bool readPackets(std::string_view bytes, std::size_t& count, std::vector<std::string>* kept) {
    const bool binary = !bytes.empty() && (byteAt(bytes, 0) & 0x80);
    return binary ? countBinary(bytes, count, kept) : countArmored(bytes, count, kept);
}

} // namespace

std::optional<std::size_t> countSignaturePackets(std::string_view bytes) {
    std::size_t count = 0;
    if (readPackets(bytes, count, nullptr))
        return count;
    return std::nullopt;
}

namespace {

// Where the body of one binary packet starts; nothing when its header is cut short.
std::optional<std::size_t> bodyStart(std::string_view packet) {
    if (packet.empty() || !(byteAt(packet, 0) & 0x80))
        return std::nullopt;
    std::size_t at = 1;
    if (byteAt(packet, 0) & 0x40) {
        std::uint64_t length = 0;
        bool partial = false;
        if (!newLength(packet, at, length, partial))
            return std::nullopt;
    } else {
        const int lengthType = byteAt(packet, 0) & 0x03;
        at += lengthType == 3 ? 0 : std::size_t{1} << lengthType; // 3: to the end, no length octets
    }
    return at;
}

std::uint32_t fourOctets(std::string_view bytes, std::size_t at) {
    return (std::uint32_t{byteAt(bytes, at)} << 24) | (std::uint32_t{byteAt(bytes, at + 1)} << 16) |
           (std::uint32_t{byteAt(bytes, at + 2)} << 8) | byteAt(bytes, at + 3);
}

} // namespace

SignatureSays signatureSaysOf(std::string_view packet) {
    SignatureSays says;
    const std::optional<std::size_t> body = bodyStart(packet);
    // Version 4: version, type, public-key and hash algorithms, two octets of hashed
    // subpackets' length, the subpackets (RFC 4880 section 5.2.3).
    if (!body || packet.size() < *body + 6 || byteAt(packet, *body) != 4)
        return says;
    const std::size_t hashedLength = (std::size_t{byteAt(packet, *body + 4)} << 8) | byteAt(packet, *body + 5);
    std::size_t at = *body + 6;
    const std::size_t end = at + hashedLength;
    if (end > packet.size())
        return says;
    std::optional<std::uint32_t> created, lasts;
    std::string issuer;
    while (at < end) {
        std::size_t length = byteAt(packet, at++);
        if (length >= 192 && length < 255) {
            if (at >= end)
                return says;
            length = ((length - 192) << 8) + byteAt(packet, at++) + 192;
        } else if (length == 255) {
            if (end - at < 4)
                return says;
            length = fourOctets(packet, at);
            at += 4;
        }
        if (length == 0 || length > end - at)
            return says;
        const int type = byteAt(packet, at) & 0x7F;
        if ((type == 2 || type == 3) && length == 5)
            (type == 2 ? created : lasts) = fourOctets(packet, at + 1);
        if (type == 33 && length > 2) // issuer fingerprint: a key version, then the fingerprint
            issuer = hexWithDigits(asBytes(packet.substr(at + 2, length - 2)), "0123456789ABCDEF");
        at += length;
    }
    says.issuer = issuer;
    if (created && lasts && *lasts != 0)
        says.expiry = std::uint64_t{*created} + *lasts;
    return says;
}

std::optional<int> signatureClassOf(std::string_view packet) {
    const std::optional<std::size_t> start = bodyStart(packet);
    if (!start)
        return std::nullopt;
    const std::size_t at = *start;
    // The body: its version, then (version 3) the length of the hashed part and the
    // type, or (version 4 and later) the type.
    const std::size_t typeAt = at + (at < packet.size() && byteAt(packet, at) == 3 ? 2 : 1);
    if (typeAt >= packet.size())
        return std::nullopt;
    return byteAt(packet, typeAt);
}

std::optional<std::vector<std::string>> signaturePackets(std::string_view bytes) {
    std::size_t count = 0;
    std::vector<std::string> packets;
    if (readPackets(bytes, count, &packets))
        return packets;
    return std::nullopt;
}

} // namespace jiaoyan
