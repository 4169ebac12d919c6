#include "SignatureFile.h"

#include "CappedReader.h"
#include "OpenPgpPackets.h"
#include "PathReason.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

// A detached signature is a few hundred bytes, a few kilobytes with many signers:
// one larger than this is not read, so that a hostile one cannot fill the memory.
constexpr std::size_t kMaxSignatureBytes = 1u << 20;

// The bytes of a detached signature, read once; nothing when it cannot be read as a
// regular file of at most kMaxSignatureBytes, `error` saying why.
std::optional<std::string> signatureBytes(const std::string& path, Phrase& error) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        error = Phrase::systemError(errno);
        return std::nullopt;
    }
    if (!S_ISREG(target.st_mode)) {
        error = noRegularFile(); // never opened: a device may act on being opened
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = Phrase::systemError(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (const bool statted = ::fstat(fd, &st) == 0; !statted || !S_ISREG(st.st_mode)) {
        error = statted ? noRegularFile() : Phrase::systemError(errno);
        ::close(fd);
        return std::nullopt;
    }
    if (CappedReader::onKernelFilesystem(fd)) {
        error = Phrase::row(kKernelFileText);
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    CappedReader reader(fd, kMaxSignatureBytes);
    const bool whole = reader.readAll(bytes);
    ::close(fd);
    if (!whole) {
        error =
            reader.tooLarge() ? Phrase::row("signature file too large") : Phrase::systemError(reader.error());
        return std::nullopt;
    }
    return bytes;
}

SignatureFile::Packet packetOf(std::string bytes) {
    const std::optional<std::uint64_t> expiry = signatureSaysOf(bytes).expiry;
    const bool expired = expiry && *expiry <= static_cast<std::uint64_t>(std::time(nullptr));
    const std::optional<int> type = signatureClassOf(bytes);
    return {std::move(bytes), type, expired};
}

Phrase hostileCount(std::size_t count) {
    return Phrase::row("{count} signatures, refused as hostile",
                       {{"count", Phrase::verbatim(std::to_string(count))}});
}

} // namespace

Signature refusedSignature(Signature::Status status, const std::string& file, Phrase reason) {
    Signature s;
    s.status = status;
    s.file = file;
    s.reason = std::move(reason);
    return s;
}

SignatureFile SignatureFile::detached(const std::string& path) {
    SignatureFile f;
    f.path = path;
    Phrase error;
    const std::optional<std::string> bytes = signatureBytes(path, error);
    if (!bytes) {
        // A signature that cannot be read is one that cannot be checked: the list
        // fails rather than pass as an unsigned one would.
        f.judged.push_back(refusedSignature(Signature::Status::CannotCheck, path, error));
        return f;
    }
    const std::optional<std::size_t> count = countSignaturePackets(*bytes);
    if (!count || *count == 0) {
        f.judged.push_back(
            refusedSignature(Signature::Status::Bad, path, Phrase::row("not an OpenPGP signature")));
        return f;
    }
    if (*count > kMostSignatures) {
        f.judged.push_back(refusedSignature(Signature::Status::Bad, path, hostileCount(*count)));
        return f;
    }
    f.count = *count;
    for (std::string& packet : signaturePackets(*bytes).value_or(std::vector<std::string>{}))
        f.packets.push_back(packetOf(std::move(packet)));
    f.toVerify = true;
    return f;
}

SignatureFile SignatureFile::clearsignedList(const std::string& path, std::size_t count) {
    SignatureFile f;
    f.path = path;
    f.clearsigned = true;
    f.count = count;
    f.toVerify = count <= kMostSignatures;
    if (!f.toVerify)
        f.judged.push_back(refusedSignature(Signature::Status::Bad, path, hostileCount(count)));
    return f;
}

bool SignatureFile::holdsClass(int wanted) const {
    return std::any_of(packets.begin(), packets.end(), [&](const Packet& p) { return p.type == wanted; });
}

void SignatureFile::refuse(const Phrase& reason) {
    if (!toVerify)
        return;
    judged.push_back(refusedSignature(Signature::Status::CannotCheck, path, reason));
    toVerify = false;
}

} // namespace jiaoyan
