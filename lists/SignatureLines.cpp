#include "SignatureLines.h"

#include "Catalog.h"
#include "ChecksumLine.h"
#include "FilePaths.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace jiaoyan {
namespace {

// A voice's words, each the source of a catalog row: the terminal's are English under
// C, the window's Chinese; both speak the user's language otherwise. "{key}" is the signing key as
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
    bool fixed = false; // the same words in every locale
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

// A voice's words as the user's language has them, or as written for a fixed voice.
const char* said(const Voice& voice, const char* words) { return voice.fixed ? words : Catalog::text(words); }

const char* wordsFor(const Voice& voice, Signature::Status status) {
    switch (status) {
    case Signature::Status::Good: return said(voice, voice.good);
    case Signature::Status::Bad: return said(voice, voice.bad);
    case Signature::Status::UnknownKey: return said(voice, voice.unknownKey);
    case Signature::Status::ExpiredKey: return said(voice, voice.expiredKey);
    case Signature::Status::RevokedKey: return said(voice, voice.revokedKey);
    case Signature::Status::CannotCheck: break;
    }
    return said(voice, voice.cannotCheck);
}

// Text a key or a download brings (a user ID, a file's name), as a reader can safely
// see it: a line break must not start a line of ours, a bidirectional override must
// not turn an address around, a zero-width mark must not hide in it.
std::string shown(std::string_view text) {
    bool escaped = false;
    return escapedName(text, escaped, NameEscapes::ControlsAndFormats);
}

std::string lineOf(const Voice& voice, const Signature& s, bool namingFile) {
    std::string validity = said(voice, voice.validities.back().second);
    for (const auto& [gnupg, words] : voice.validities)
        if (s.validity == gnupg)
            validity = said(voice, words);
    const Fields names{{"signer", shown(s.signer)}, {"fpr", s.fingerprint}};
    const std::string key = fill(said(voice, s.signer.empty() ? voice.keyAlone : voice.keyOfSigner), names);
    // A reason is the catalog's words in a voice that follows the locale, as under C in a fixed one.
    const std::string reason = shown(voice.fixed ? s.reason.plain() : s.reason.shown());
    const std::string why =
        s.reason.empty() ? std::string() : fill(said(voice, voice.why), {{"reason", reason}});
    const std::string file =
        namingFile ? fill(said(voice, voice.ofFile), {{"file", shown(fileNameOf(s.file))}}) : std::string();
    return file + fill(wordsFor(voice, s.status), {{"validity", validity},
                                                   {"fpr", s.fingerprint},
                                                   {"why", why},
                                                   {"key", key},
                                                   {"reason", reason}});
}

std::vector<std::string> linesIn(const Voice& voice, const ListSignature& signature) {
    if (signature.form == ListSignature::Form::Malformed)
        return {said(voice, voice.malformed)};
    if (signature.form == ListSignature::Form::Unsigned)
        return {said(voice, voice.notSigned)};
    // With several signature files, each line says whose it is: a bad one is named.
    const bool namingFiles = signature.files().size() > 1;
    std::vector<std::string> lines;
    for (const Signature& s : signature.signatures)
        lines.push_back(lineOf(voice, s, namingFiles));
    return lines;
}

} // namespace

std::vector<std::string> signatureLines(const ListSignature& signature) {
    return linesIn(kEnglish, signature);
}

std::vector<std::string> signatureLinesForScripts(const ListSignature& signature) {
    static constexpr Voice kScripts = [] {
        Voice voice = kEnglish;
        voice.fixed = true;
        return voice;
    }();
    return linesIn(kScripts, signature);
}

std::vector<std::string> signatureLinesChinese(const ListSignature& signature) {
    return linesIn(kChinese, signature);
}

} // namespace jiaoyan
