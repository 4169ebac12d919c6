#include "SignatureLines.h"

#include "ChecksumLine.h"
#include "FilePaths.h"

#include <algorithm>
#include <array>
#include <utility>

namespace jiaoyan {
namespace {

// A voice's words, each the source of a catalog row. "{key}" is the signing key as
// `keyOfSigner` or `keyAlone` give it; "{why}" is `why` when there is a reason to give, else nothing.
struct Voice {
    const char* notSigned;
    const char* malformed;
    const char* cannotCheck;
    const char* good;
    const char* bad;
    const char* unknownKey;
    const char* expiredKey;
    const char* revokedKey;
    const char* keyOfSigner;
    const char* keyAlone;
    const char* why;
    const char* ofFile; // before a signature's words, when a list has several signature files
    std::array<std::pair<const char*, const char*>, 6> validities; // as GnuPG says it -> as the voice does
};

constexpr Voice kEnglish{
    "not signed",
    "not a well-formed signed list",
    "cannot check the signature: {reason}",
    "good signature by {key} (validity: {validity})",
    "BAD signature{why}: the list may have been tampered with",
    "signed by a key not in the keyring: {fpr}",
    "signed by an expired key: {key}",
    "signed by a REVOKED key: {key}",
    "{signer}, key {fpr}",
    "{fpr}",
    " ({reason})",
    "{file}: ",
    {{{"ultimate", "ultimate"},
      {"full", "full"},
      {"marginal", "marginal"},
      {"never", "never"},
      {"undefined", "undefined"},
      {"unknown", "unknown"}}},
};

constexpr Voice kChinese{
    "清单没有签名：无法确认清单本身是否真实",
    "清单不是格式完好的签名清单：签名之外另有内容，不予校验!",
    "无法检查清单的签名：{reason}",
    "签名有效：由 {key} 签名（GnuPG 认定此密钥的有效性：{validity}）",
    "签名无效：清单可能被篡改过!",
    "清单的签名密钥不在钥匙环中（{fpr}）：无法确认清单本身是否真实",
    "清单由已过期的密钥签名：{key}",
    "清单由已吊销的密钥签名：{key}，清单不可信!",
    "{signer}，密钥指纹 {fpr}",
    "密钥指纹 {fpr}",
    "",
    "签名文件 {file}：",
    {{{"ultimate", "绝对"},
      {"full", "完全"},
      {"marginal", "勉强"},
      {"never", "从不"},
      {"undefined", "未定"},
      {"unknown", "未知"}}},
};

const char* wordsFor(const Voice& voice, Signature::Status status) {
    switch (status) {
    case Signature::Status::Good: return voice.good;
    case Signature::Status::Bad: return voice.bad;
    case Signature::Status::UnknownKey: return voice.unknownKey;
    case Signature::Status::ExpiredKey: return voice.expiredKey;
    case Signature::Status::RevokedKey: return voice.revokedKey;
    case Signature::Status::CannotCheck: break;
    }
    return voice.cannotCheck;
}

// Text a key or a download brings (a user ID, a file's name), as a reader can safely
// see it: a line break must not start a line of ours, a bidirectional override must
// not turn an address around, a zero-width mark must not hide in it.
std::string shown(const std::string& text) {
    bool escaped = false;
    return escapedName(text, escaped, NameEscapes::ControlsAndFormats);
}

Phrase outside(const std::string& text) { return Phrase::verbatim(shown(text)); }

Phrase lineOf(const Voice& voice, const Signature& s, bool namingFile) {
    const char* validity = voice.validities.back().second;
    for (const auto& [gnupg, words] : voice.validities)
        if (s.validity == gnupg)
            validity = words;
    const Phrase fingerprint = Phrase::verbatim(s.fingerprint);
    const Phrase key = s.signer.empty() ? Phrase::row(voice.keyAlone, {{"fpr", fingerprint}})
                                        : Phrase::row(voice.keyOfSigner,
                                                      {{"signer", outside(s.signer)}, {"fpr", fingerprint}});
    // A reason holds the words of a path or of GnuPG: it is made safe as a whole, as said.
    const Phrase reason = Phrase::changed(s.reason, shown);
    const Phrase why = s.reason.empty() ? Phrase() : Phrase::row(voice.why, {{"reason", reason}});
    const Phrase words = Phrase::row(wordsFor(voice, s.status), {{"validity", Phrase::row(validity)},
                                                                 {"fpr", fingerprint},
                                                                 {"why", why},
                                                                 {"key", key},
                                                                 {"reason", reason}});
    if (!namingFile)
        return words;
    return Phrase::joined({Phrase::row(voice.ofFile, {{"file", outside(fileNameOf(s.file))}}), words});
}

std::vector<Phrase> linesIn(const Voice& voice, const ListSignature& signature) {
    if (signature.form == ListSignature::Form::Malformed)
        return {Phrase::row(voice.malformed)};
    if (signature.form == ListSignature::Form::Unsigned)
        return {Phrase::row(voice.notSigned)};
    // With several signature files, each line says whose it is: a bad one is named.
    const bool namingFiles = signature.files().size() > 1;
    std::vector<Phrase> lines;
    for (const Signature& s : signature.signatures)
        lines.push_back(lineOf(voice, s, namingFiles));
    return lines;
}

} // namespace

std::vector<Phrase> signatureLines(const ListSignature& signature, SignatureVoice voice) {
    return linesIn(voice == SignatureVoice::Window ? kChinese : kEnglish, signature);
}

} // namespace jiaoyan
