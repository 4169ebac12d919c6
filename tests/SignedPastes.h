/*
 * Builds the pasted-list cases for the signature check: each list is written into dir, clearsigned
 * with the key of one of two homes and read back, then varied by editing, re-ending lines,
 * wrapping, joining or cutting the signed text. Each case gives a name, the paste, an algorithm
 * name, a flag and the text expected in the report.
 */
#pragma once
// Clearsigned lists pasted whole, as a publisher's web page shows them, for a file
// "abc.txt" holding "abc". They are checked against the keyring of `keys.user`
// (GNUPGHOME must name it), which holds the Tester's key and not the Stranger's.
#include "Gnupg.h"
#include "PastedCases.h"

#include <fstream>
#include <iterator>

inline std::vector<PastedCase> signedPastes(Gnupg& keys, const TempDir& dir) {
    using namespace pasted;
    // Writes text as name in dir, clearsigns it with home's key into a .clear sibling and returns
    // that file's bytes, read in binary so gpg's line ends reach the case unchanged.
    const auto clearsigned = [&](const TempDir& home, const std::string& name, const std::string& text) {
        const std::string path = dir.write(name, text);
        keys.sign(home, path, "clear", path + ".clear");
        std::ifstream in(path + ".clear", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string good = clearsigned(keys.user, "SHA256SUMS", otherSha256 + "  other.iso\n" + sha256 + "  abc.txt\n");
    // Validly signed, but the two sums are swapped, so abc.txt's line holds the other file's sum.
    const std::string wrong = clearsigned(keys.user, "WRONG", sha256 + "  other.iso\n" + otherSha256 + "  abc.txt\n");
    const std::string stranger = clearsigned(keys.stranger, "STRANGER", sha256 + "  abc.txt\n");
    std::string changed = good;
    // Overwrites one character inside a signed line, so the text no longer matches its signature.
    changed.replace(changed.find(otherSha256), 1, "f");
    std::string webCopy;
    // Every line feed becomes a blank plus CRLF, as a copy from a web page gives.
    for (char c : good)
        webCopy += c == '\n' ? std::string(" \r\n") : std::string(1, c);
    const std::string tester = "签名有效：由 Tester <tester@example.invalid>，密钥指纹 " + keys.fingerprintOf(keys.user);
    // Everything before the signature armour: the header and the list, but no signature.
    const std::string cut = good.substr(0, good.find("-----BEGIN PGP SIGNATURE-----"));
    return {
        {"a clearsigned list", good, "SHA256", true, tester},
        {"a heading and a line around it", "SHA256SUMS of abc\n\n" + good + "\nthanks for downloading\n", "SHA256", true,
         "签名块之外粘贴的内容没有读"},
        {"a wrong line for the file before it, not read", otherSha256 + "  abc.txt\n" + good, "SHA256", true,
         "签名块之外粘贴的内容没有读"},
        {"blanks and CRLF a web page left", webCopy, "SHA256", true, tester},
        {"a signed list whose line for the file is wrong", wrong, "SHA256", false, "校验值从第 1 个字符起不同"},
        {"two signed blocks", good + "\n" + stranger, "SHA256", false, "不止一个签名块"},
        {"a signed line changed", changed, "SHA256", false, "签名无效"},
        {"a key the keyring lacks", stranger, "SHA256", true,
         "清单的签名密钥不在钥匙环中（" + keys.fingerprintOf(keys.stranger) + "）"},
        {"a block without its signature", cut, "MD5", false, "签名块不完整或格式不对"},
    };
}
