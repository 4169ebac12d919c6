#pragma once
// What people paste as the known value of a file "abc.txt" holding "abc", and
// what must come of it: the algorithm selected, the verdict, a word of the note.
#include <string>
#include <vector>

struct PastedCase {
    const char* what;
    std::string text;
    const char* selected; // the drop-down after the text is typed, from MD5
    bool passes;
    std::string note; // a part of the note line; "" for no note
};

namespace pasted {

inline const std::string md2 = "da853b0d3f88d99b30283a69e6ded6bb";
inline const std::string md5 = "900150983cd24fb0d6963f7d28e17f72";
inline const std::string sha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
inline const std::string sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
inline const std::string sha512 = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c2"
                                  "3a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
// Of "abc" as b2sum, openssl dgst -sha3-256, -sha3-512 and -sm3, and xxhsum -H2 and -H3 give them.
inline const std::string blake2b = "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc25"
                                   "2d5de4533cc9518d38aa8dbf1925ab92386edd4009923";
inline const std::string sha3_256 = "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532";
inline const std::string sha3_512 = "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7e"
                                    "c57647e3934057340b4cf408d5a56592f8274eec53f0";
inline const std::string sm3 = "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0";
inline const std::string xxh128 = "06b05ab6733a618578af5f94892f3950";
inline const std::string xxh3 = "78af5f94892f3950";
inline const std::string otherSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// Of the empty file, as b2sum and xxhsum -H2 give them.
inline const std::string otherBlake2b = "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee58"
                                        "5313896444934eb04b903a685b1448b755d56f701afe9be2ce";
inline const std::string otherXxh128 = "99aa06d3014798d86001c324468d497f";

inline std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

inline std::vector<PastedCase> cases() {
    return {
        {"a bare MD5", md5, "MD5", true, ""},
        {"an upper-case SHA-256 among blanks", "  " + upper(sha256) + " \r\n", "SHA256", true, ""},
        {"a coreutils text line", sha256 + "  abc.txt", "SHA256", true, ""},
        {"a coreutils binary line", sha1 + " *abc.txt\n", "SHA1", true, ""},
        {"an escaped name", "\\" + sha256 + "  a\\\\bc.txt", "SHA256", true, "a\\bc.txt"},
        {"a BSD line", "SHA256 (abc.txt) = " + sha256, "SHA256", true, ""},
        {"a BSD line, SHA-256", "SHA-256 (abc.txt) = " + sha256, "SHA256", true, ""},
        {"a BSD line, SHA-1", "SHA-1 (abc.txt) = " + sha1, "SHA1", true, ""},
        {"a BSD line, SHA-512", "SHA-512 (abc.txt) = " + sha512, "SHA512", true, ""},
        {"a BSD line, SHA512", "SHA512 (abc.txt) = " + upper(sha512), "SHA512", true, ""},
        {"a BSD line, MD5", "MD5 (abc.txt) = " + md5, "MD5", true, ""},
        {"a BSD line, MD2", "MD2 (abc.txt) = " + md2, "MD2", true, ""},
        {"a BSD line, CRC32", "CRC32 (abc.txt) = 352441c2", "CRC32", true, ""},
        {"a SUMS file with this file's line, CRLF",
         "# SHA256SUMS\r\n" + otherSha256 + "  other.iso\r\n\r\n" + sha256 + "  ./abc.txt\r\n", "SHA256", true, ""},
        {"a SUMS file naming this file with a wrong digest",
         sha256 + "  other.iso\n" + otherSha256 + "  dir/abc.txt\n", "SHA256", false, "第 1 个字符"},
        {"a SUMS file without this file, its digest under another name",
         otherSha256 + "  one.iso\n" + sha256 + "  renamed.txt\n", "SHA256", true, "renamed.txt"},
        {"a SUMS file without this file or its digest", otherSha256 + "  one.iso\n" + otherSha256 + "  two.iso\n",
         "SHA256", false, "没有一行写的是 abc.txt"},
        {"a line for another name, right digest", sha256 + "  download(1).txt", "SHA256", true, "download(1).txt"},
        {"a line for another name, wrong digest", otherSha256 + "  other.iso", "SHA256", false, "other.iso"},
        {"a truncated value", sha256.substr(0, 63), "MD5", false, "63 位"},
        // One blank after 32 digits makes a line, as sha256sum -c reads it, naming the rest.
        {"hex with an inner blank", sha256.substr(0, 32) + " " + sha256.substr(32), "MD5", false,
         "这一行写的文件名是 b00361a396177a9cb410ff61f20015ad"},
        {"a value of no digest length", "9001509", "MD5", false, "7 位"},
        {"an SHA-1 whose digits differ late", sha1.substr(0, 39) + "e", "SHA1", false, "第 40 个字符"},
        {"a bare SHA-512", sha512, "SHA512", true, ""},
        {"a bare BLAKE2b, SHA-512's length", blake2b, "SHA512", true, "这是 BLAKE2b 校验值"},
        {"a bare SHA3-256, SHA-256's length", sha3_256, "SHA256", true,
         "又读了一遍文件，算出 SHA3-256、SM3；这是 SHA3-256 校验值"},
        {"a bare SM3, SHA-256's length", upper(sm3), "SHA256", true, "这是 SM3 校验值"},
        {"a bare SHA3-512 is no value tried by its length", sha3_512, "SHA512", false, "第 1 个字符"},
        {"a bare XXH128 is MD5's length and nothing more", xxh128, "MD5", false, "第 1 个字符"},
        {"a BLAKE2b line", "BLAKE2b (abc.txt) = " + blake2b, "MD5", true, "按 BLAKE2b 校验"},
        {"a BLAKE2b-512 line", "BLAKE2b-512 (abc.txt) = " + blake2b, "MD5", true, "按 BLAKE2b 校验"},
        {"an SHA3-512 line", "SHA3-512 (abc.txt) = " + sha3_512, "MD5", true, "按 SHA3-512 校验"},
        {"an SM3 line naming another file", "SM3 (abc.iso) = " + sm3, "MD5", true,
         "这一行写的文件名是 abc.iso，不是 abc.txt；这一行是 SM3 校验值，按 SM3 校验"},
        {"a wrong XXH128 line naming another file", "XXH128 (abc.iso) = " + xxh128.substr(1) + "0", "MD5", false,
         "这一行写的文件名是 abc.iso，不是 abc.txt；这一行是 XXH128 校验值，按 XXH128 校验；校验值从第 1 个字符起不同"},
        {"an XXH128 line", "XXH128 (abc.txt) = " + xxh128, "MD5", true, "按 XXH128 校验"},
        {"a wrong XXH3 line", "XXH3 (abc.txt) = " + xxh3.substr(0, 15) + "1", "MD5", false,
         "按 XXH3 校验；校验值从第 16 个字符起不同"},
        {"a BLAKE2b list naming this file", sha512 + "  other.iso\n" + blake2b + "  ./abc.txt\n", "SHA512", true,
         "这是 BLAKE2b 校验值"},
        // Lists that do not name this file: a line with its very digest matches, with
        // every algorithm a line of its own naming the file would be checked with.
        {"a b2sum list without this file, its digest under another name",
         otherBlake2b + "  one.iso\n" + blake2b + "  renamed.txt\n", "SHA512", true,
         "相符的一行写的是 renamed.txt；这是 BLAKE2b 校验值，与文件相符，不是 SHA512 校验值"},
        {"a b2sum list without this file or its digest", otherBlake2b + "  one.iso\n" + otherBlake2b + "  two.iso\n",
         "SHA512", false, "没有一行写的是 abc.txt"},
        {"a b2sum --tag list without this file, its digest under another name",
         "BLAKE2b (one.iso) = " + otherBlake2b + "\nBLAKE2b (renamed.txt) = " + blake2b + "\n", "MD5", true,
         "相符的一行写的是 renamed.txt；这一行是 BLAKE2b 校验值，按 BLAKE2b 校验"},
        {"an SHA3-256 list without this file, its digest under another name",
         otherSha256 + "  one.iso\n" + sha3_256 + "  renamed.txt\n", "SHA256", true, "这是 SHA3-256 校验值"},
        {"an XXH128 list without this file, its digest under another name",
         "XXH128 (one.iso) = " + otherXxh128 + "\nXXH128 (renamed.txt) = " + xxh128 + "\n", "MD5", true,
         "这一行是 XXH128 校验值，按 XXH128 校验"},
        {"an SM3 list without this file, its SHA3-256 under an SM3 tag",
         "SM3 (one.iso) = " + otherSha256 + "\nSM3 (renamed.txt) = " + sha3_256 + "\n", "MD5", false,
         "没有一行写的是 abc.txt"},
        {"an XXH128 list without this file, its MD5 under an XXH128 tag",
         "XXH128 (one.iso) = " + otherXxh128 + "\nXXH128 (renamed.txt) = " + md5 + "\n", "MD5", false,
         "没有一行写的是 abc.txt"},
        // openssl dgst's lines, as OpenSSL 3 writes them: the tag names the algorithm.
        {"openssl dgst -sha256's line", "SHA2-256(abc.txt)= " + sha256, "SHA256", true, ""},
        {"openssl dgst -sha512's line", "SHA2-512(abc.txt)= " + sha512, "SHA512", true, ""},
        {"openssl dgst -md5's line", "MD5(abc.txt)= " + md5, "MD5", true, ""},
        {"openssl dgst -sha1's line, a renamed download", "SHA1(a b(1).txt)= " + sha1, "SHA1", true,
         "这一行写的文件名是 a b(1).txt，不是 abc.txt"},
        {"openssl dgst -sha3-256's line", "SHA3-256(abc.txt)= " + sha3_256, "MD5", true, "按 SHA3-256 校验"},
        {"openssl dgst -sha3-512's line", "SHA3-512(abc.txt)= " + sha3_512, "MD5", true, "按 SHA3-512 校验"},
        {"openssl dgst -sm3's line", "SM3(abc.txt)= " + sm3, "MD5", true, "按 SM3 校验"},
        {"openssl dgst -blake2b512's line", "BLAKE2B-512(abc.txt)= " + blake2b, "MD5", true, "按 BLAKE2b 校验"},
        {"openssl dgst's SM3 line holding SHA3-256's value", "SM3(abc.txt)= " + sha3_256, "MD5", false,
         "按 SM3 校验；校验值从第 1 个字符起不同"},
        {"openssl dgst's SHA2-256 line with SHA-1's length", "SHA2-256(abc.txt)= " + sha1, "MD5", false, ""},
        {"openssl dgst's lines of other files, its digest under another name",
         "SM3(one.iso)= " + otherSha256 + "\nSM3(renamed.txt)= " + sm3 + "\n", "MD5", true,
         "相符的一行写的是 renamed.txt；这一行是 SM3 校验值"},
        // Blanks after a line are a paste's: the line reads as without them.
        {"a BSD line and a blank", "SHA256 (abc.txt) = " + sha256 + " ", "SHA256", true, ""},
        {"an SM3 line and a tab", "SM3 (abc.txt) = " + sm3 + "\t", "MD5", true, "按 SM3 校验"},
        {"an XXH3 line, blanks and CRLF", "XXH3 (abc.txt) = " + xxh3 + "  \r\n\r\n", "MD5", true, "按 XXH3 校验"},
        {"openssl dgst's line and a blank", "SHA3-256(abc.txt)= " + sha3_256 + " \n", "MD5", true, "按 SHA3-256 校验"},
        // After a name too, blanks are the copy's: the name is compared without them.
        {"a coreutils line and a blank", sha256 + "  abc.txt ", "SHA256", true, ""},
        {"a coreutils line and a tab", sha256 + "  abc.txt\t\n", "SHA256", true, ""},
        {"lines for abc.txt and for \"abc.txt \", the first wrong", otherSha256 + "  abc.txt \n" + sha256 + "  abc.txt\n",
         "SHA256", false, "第 1 个字符"},
        {"a web page's lines of two releases, blanks after their names",
         sha256 + "  abc-1.0.txt \n" + otherSha256 + "  abc.txt \n", "SHA256", false, "第 1 个字符"},
        {"a web page's lines of two releases, columns aligned by blanks",
         sha256 + "    abc-1.0.txt\n" + otherSha256 + "\t  abc.txt\n", "SHA256", false, "第 1 个字符"},
        // A list made on Windows names files after folders and backslashes.
        {"two releases in a Windows folder", sha256 + "  dl\\abc-1.0.txt\r\n" + otherSha256 + "  dl\\abc.txt\r\n",
         "SHA256", false, "第 1 个字符"},
        {"a Windows folder's right line, a wrong one for abc.txt", sha256 + "  C:\\dl\\abc.txt\n" + otherSha256 +
         "  abc.txt\n", "SHA256", false, "第 1 个字符"},
        // A web page's no-break, ideographic or zero-width space after a name is the copy's as well.
        {"two releases, no-break spaces after their names",
         sha256 + "  abc-1.0.txt\xC2\xA0\n" + otherSha256 + "  abc.txt\xC2\xA0\n", "SHA256", false, "第 1 个字符"},
        {"two releases, ideographic spaces after their names",
         sha256 + "  abc-1.0.txt\xE3\x80\x80\n" + otherSha256 + "  abc.txt\xE3\x80\x80\n", "SHA256", false,
         "第 1 个字符"},
        {"two releases, zero-width spaces after their names",
         "SHA256 (abc-1.0.txt\xE2\x80\x8B) = " + sha256 + "\nSHA256 (abc.txt\xE2\x80\x8B) = " + otherSha256,
         "SHA256", false, "第 1 个字符"},
        // One blank or a tab between digest and name, as sha256sum -c takes them.
        {"a line with one blank", sha256 + " abc.txt", "SHA256", true, ""},
        {"a line with a tab", md5 + "\tabc.txt\n", "MD5", true, ""},
        {"a binary line with a tab", sha1 + "\t*abc.txt", "SHA1", true, ""},
        {"a line with one blank naming \"*abc.txt\" by a tab and a blank", sha1 + " \t*abc.txt", "SHA1", true,
         "这一行写的文件名是 \\t*abc.txt"},
        // A name may hold a line break, as coreutils escapes it; the note writes it escaped, on one line.
        {"an escaped name with a line break", "\\" + sha256 + "  a\\nbc.txt", "SHA256", true,
         "这一行写的文件名是 a\\nbc.txt，不是 abc.txt"},
        {"a list with one blank, this file's line wrong", sha256 + " other.iso\n" + otherSha256 + " abc.txt\n", "SHA256",
         false, "第 1 个字符"},
        // A byte-order mark copied from an editor is no part of the value.
        {"a byte-order mark and a bare SHA-256", "\xEF\xBB\xBF" + sha256, "SHA256", true, ""},
        {"a byte-order mark and a line", "\xEF\xBB\xBF" + md5 + "  abc.txt\n", "MD5", true, ""},
        {"a byte-order mark and a wrong SHA-1", "\xEF\xBB\xBF" + sha1.substr(0, 39) + "e", "SHA1", false, "第 40 个字符"},
        // Every line naming the file by the same name holds, whatever its algorithm or order.
        {"a right CRC-32 line, a wrong SHA-256 one", "CRC32 (abc.txt) = 352441c2\nSHA256 (abc.txt) = " + otherSha256,
         "CRC32", false, "另一行写的 abc.txt 的 SHA256 校验值与文件不符"},
        {"a right BLAKE2b line, a wrong SHA-256 one",
         "BLAKE2b (abc.txt) = " + blake2b + "\nSHA256 (abc.txt) = " + otherSha256, "MD5", false,
         "另一行写的 abc.txt 的 SHA256 校验值与文件不符"},
        {"a right MD5 line, a wrong BLAKE2b one", md5 + "  abc.txt\nBLAKE2b (abc.txt) = " + otherBlake2b, "MD5", false,
         "另一行写的 abc.txt 的 BLAKE2b 校验值与文件不符"},
        {"a right SHA-256 line, a wrong MD2 one", "SHA256 (abc.txt) = " + sha256 + "\nMD2 (abc.txt) = " + md5,
         "SHA256", false, "另一行写的 abc.txt 的 MD2 校验值与文件不符"},
        {"two SHA-256 lines, the second wrong", "SHA256 (abc.txt) = " + sha256 + "\nSHA256 (abc.txt) = " + otherSha256,
         "SHA256", false, "另一行写的 abc.txt 的 SHA256"},
        // The untagged SM3 line is read as SHA-256 first: a second read makes the others of its length.
        {"right lines of four algorithms", "SHA256 (abc.txt) = " + sha256 + "\n" + md5 + "  abc.txt\nBLAKE2b (abc.txt) = " +
         blake2b + "\nXXH3 (abc.txt) = " + xxh3 + "\n" + sm3 + "  abc.txt\n", "MD5", true, "算出 SHA3-256、SM3"},
        {"a wrong line for another file of its name", "SHA256 (abc.txt) = " + sha256 + "\nSHA256 (x/abc.txt) = " +
         otherSha256, "SHA256", true, ""},
        // A line naming the file without a folder speaks for it before one naming a
        // file of its name in a folder, whatever their order.
        {"a right line for x/abc.txt, a wrong one for abc.txt", "SHA256 (x/abc.txt) = " + sha256 +
         "\nSHA256 (abc.txt) = " + otherSha256, "SHA256", false, "第 1 个字符"},
        {"a SUMS file, right for x/abc.txt, wrong for ./abc.txt", sha256 + "  x/abc.txt\n" + otherSha256 +
         "  ./abc.txt\n", "SHA256", false, "第 1 个字符"},
        // Blanks inside a tag's brackets after the name are a copy's too.
        {"a right tagged line for abc.txt, a wrong one for \"abc.txt \"", "SHA256 (abc.txt) = " + sha256 +
         "\nSHA256 (abc.txt ) = " + otherSha256, "SHA256", false, "另一行写的 abc.txt"},
        {"a right tagged line for \"abc.txt \", a wrong one for abc.txt", "SHA256 (abc.txt ) = " + sha256 +
         "\nSHA256 (abc.txt) = " + otherSha256, "SHA256", false, "另一行写的 abc.txt 的 SHA256"},
        {"a wrong BLAKE2b line and a blank", "BLAKE2b (abc.txt) = " + otherBlake2b + " ", "MD5", false,
         "按 BLAKE2b 校验；校验值从第 1 个字符起不同"},
        {"empty", "", "MD5", false, ""},
        {"words", "checksum please", "MD5", false, ""},
    };
}

} // namespace pasted
