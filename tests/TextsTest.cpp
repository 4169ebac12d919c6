// The texts' catalogs: which one the environment chooses, and that every row of every
// language file says its source's text with the same placeholders and line breaks.
#include "Catalog.h"
#include "MessageLanguage.h"
#include "NoteLine.h"
#include "Phrase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

using namespace jiaoyan;

namespace {

// One environment and the catalog choose must return for it; any variable missing from the map
// reads as unset.
struct LanguageCase {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* catalog; // "" for the source texts
};

// Only "en" and "zh_CN" exist, so the table shows the rules: C, POSIX and unset or empty variables
// give the source texts, LC_ALL outranks LC_MESSAGES, which outranks LANG, LANGUAGE is read only
// when the locale is not C, its first entry with a catalog wins and empty entries are skipped, any
// zh region maps to zh_CN, and a language without a catalog falls back to en.
TEST(MessageLanguage, FollowsGettextsRuleWithoutInstalledLocales) {
    const std::vector<std::string> available{"en", "zh_CN"};
    const std::vector<LanguageCase> cases{
        {"nothing set", {}, ""},
        {"C", {{"LANG", "C"}}, ""},
        {"C.UTF-8", {{"LANG", "C.UTF-8"}}, ""},
        {"C.utf8", {{"LANG", "C.utf8"}}, ""},
        {"POSIX", {{"LANG", "POSIX"}}, ""},
        {"empty LANG", {{"LANG", ""}}, ""},
        {"English", {{"LANG", "en_US.UTF-8"}}, "en"},
        {"British English", {{"LANG", "en_GB.UTF-8"}}, "en"},
        {"German: no catalog yet", {{"LANG", "de_DE.UTF-8"}}, "en"},
        {"German with a modifier", {{"LANG", "de_DE.UTF-8@euro"}}, "en"},
        {"Chinese", {{"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
        {"Chinese in GB18030", {{"LANG", "zh_CN.GB18030"}}, "zh_CN"},
        {"Chinese of Taiwan", {{"LANG", "zh_TW.UTF-8"}}, "zh_CN"},
        {"Chinese of Singapore, no codeset", {{"LANG", "zh_SG"}}, "zh_CN"},
        {"bare zh", {{"LANG", "zh"}}, "zh_CN"},
        {"LC_MESSAGES over LANG", {{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "en"},
        {"LC_ALL over LC_MESSAGES", {{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "zh_CN"},
        {"LC_ALL C over a Chinese LANG", {{"LC_ALL", "C"}, {"LANG", "zh_CN.UTF-8"}}, ""},
        {"empty LC_ALL is not set", {{"LC_ALL", ""}, {"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
        {"LANGUAGE ignored under C", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, ""},
        {"LANGUAGE ignored with nothing set", {{"LANGUAGE", "zh_CN"}}, ""},
        {"LANGUAGE over the locale", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_CN"}}, "zh_CN"},
        {"LANGUAGE's first with a catalog",
         {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:fr:zh_TW:en"}},
         "zh_CN"},
        {"LANGUAGE without a catalog: the locale", {{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "de:fr"}}, "zh_CN"},
        {"LANGUAGE and locale without one: English", {{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "de"}}, "en"},
        {"LANGUAGE with empty entries", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "::zh"}}, "zh_CN"},
        {"LANGUAGE naming C", {{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "C"}}, ""},
    };
    for (const LanguageCase& c : cases) {
        // Stands in for getenv: a name missing from the case gives nullptr.
        const auto environment = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(MessageLanguage::choose(environment, available), c.catalog) << c.name;
    }
}

// With a de catalog in the list, de_AT picks it by its language part, so the choice follows the
// available list rather than a fixed set.
TEST(MessageLanguage, ANewLanguageFileIsTakenForItsLocale) {
    const std::vector<std::string> available{"de", "en", "zh_CN"};
    const auto german = [](const char* name) -> const char* {
        return std::string(name) == "LANG" ? "de_AT.UTF-8" : nullptr;
    };
    EXPECT_EQ(MessageLanguage::choose(german, available), "de");
}

// One row of a .po file.
struct Row {
    // The msgid, joined from all its quoted lines; text is the msgstr, joined the same way.
    std::string source;
    std::string text;
};

// Takes what lies between the line's first and last double quote and undoes backslash escapes: \n,
// \r and \t become their control characters and any other escaped character stands for itself, so
// "a\"b\n" gives a, a quote, b and a line feed.
std::string unquoted(const std::string& line) {
    std::string out;
    const std::size_t first = line.find('"'), last = line.rfind('"');
    for (std::size_t i = first + 1; i < last; ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        const char e = line[++i];
        out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    }
    return out;
}

// A msgid line opens a new row, a msgstr line switches to that row's text, and each following line
// that starts with a quote is appended to whichever string is open, which is how msgid "" followed
// by quoted lines is read as one string.
std::vector<Row> rowsOf(const std::filesystem::path& po) {
    std::ifstream in(po);
    std::vector<Row> rows;
    std::string line;
    std::string* into = nullptr;
    while (std::getline(in, line)) {
        if (line.starts_with("msgid ")) {
            rows.push_back({});
            into = &rows.back().source;
        } else if (line.starts_with("msgstr ")) {
            into = &rows.back().text;
        } else if (!line.starts_with("\"")) {
            // Comments and blank lines close the open string, so a quoted line after them is not
            // appended to anything.
            into = nullptr;
            continue;
        }
        if (into)
            *into += unquoted(line);
    }
    // The header entry is the one with an empty msgid; dropping it leaves only real texts to
    // compare.
    if (!rows.empty() && rows.front().source.empty())
        rows.erase(rows.begin()); // the header
    return rows;
}

// A multiset, so a placeholder used twice must be used twice in the translation, while their order
// may differ; "{file}: {reason}" gives {file} and {reason}. Only lowercase letters and digits form
// a name.
std::multiset<std::string> placeholdersIn(const std::string& text) {
    static const std::regex placeholder(R"(\{[a-z0-9]+\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
         ++it)
        found.insert(it->str());
    return found;
}

// The line breaks in order: "\r\n" and a lone "\n" told apart.
std::string breaksIn(const std::string& text) {
    // For "a\r\nb\nc\r\n" this gives "RNR".
    std::string breaks;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            breaks += i > 0 && text[i - 1] == '\r' ? "R" : "N";
    return breaks;
}

// Chinese script or its full-width punctuation: in UTF-8 these start with a byte from
// E3 to E9, or with EF BC or EF BD. English's own marks (… “ ”) start with E2.
bool holdsChinese(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end reads 0 as its follower, which matches neither EF case.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((b >= 0xE3 && b <= 0xE9) || (b == 0xEF && (next == 0xBC || next == 0xBD)))
            return true;
    }
    return false;
}

std::map<std::string, std::vector<Row>> languageFiles() {
    std::map<std::string, std::vector<Row>> files;
    // Keyed by stem, so zh_CN.po becomes "zh_CN"; std::map keeps the names sorted, which the
    // comparison with Catalog::languages relies on.
    for (const auto& entry : std::filesystem::directory_iterator(JIAOYAN_PO_DIR))
        if (entry.path().extension() == ".po")
            files[entry.path().stem().string()] = rowsOf(entry.path());
    return files;
}

// English is the reference: every file must list the same msgids in the same order, and each text
// must be non-empty and keep its source's placeholders and break pattern.
TEST(Catalog, EveryRowHasItsChineseAndEnglishFormsWithTheSamePlaceholdersAndBreaks) {
    const auto files = languageFiles();
    ASSERT_TRUE(files.count("en") && files.count("zh_CN"));
    const std::vector<Row>& english = files.at("en");
    ASSERT_FALSE(english.empty());
    for (const auto& [language, rows] : files) {
        // Fatal, since a missing row would misalign every index after it.
        ASSERT_EQ(rows.size(), english.size()) << language << ": every language has every row";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            EXPECT_EQ(row.source, english[i].source) << language << ": rows in the same order";
            EXPECT_FALSE(row.text.empty()) << language << ": " << row.source;
            EXPECT_EQ(placeholdersIn(row.text), placeholdersIn(row.source)) << language << ": " << row.source;
            EXPECT_EQ(breaksIn(row.text), breaksIn(row.source)) << language << ": " << row.source;
        }
    }
    // The zh_CN texts must all contain Chinese and the English texts none, which catches a row
    // left untranslated in either file.
    for (const Row& row : files.at("zh_CN"))
        EXPECT_TRUE(holdsChinese(row.text)) << "no Chinese form: " << row.source;
    for (const Row& row : english)
        EXPECT_FALSE(holdsChinese(row.text)) << "Chinese in the English form: " << row.text;
}

// Two known-value notes join into one by cutting the second's start: every note's
// row begins, in every language, with what the start's own row says.
TEST(Catalog, EveryNoteBeginsWithTheNoteStartInEveryLanguage) {
    const std::string start = "说明：";
    for (const auto& [language, rows] : languageFiles()) {
        // The row whose msgid is exactly the start gives that language's wording of it.
        const auto own = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.source == start; });
        ASSERT_NE(own, rows.end()) << language;
        for (const Row& row : rows)
            if (row.source.starts_with(start)) {
                // Every row built on the start must open with that wording, so noteLine can cut
                // the start from a later part in any language.
                EXPECT_TRUE(row.text.starts_with(own->text)) << language << ": " << row.text;
            }
    }
}

// A known-value note says its start once: each later part loses its own, whether it
// has one (a row of the catalog) or not (a signature's line).
TEST(NoteLine, PartsJoinUnderOneStart) {
    // An empty list gives an empty line; a part without the start gets it put in front; each later
    // part loses its own start, and parts are joined with a full-width semicolon.
    const struct {
        std::vector<std::string> parts;
        std::string line;
    } cases[] = {
        {{}, ""},
        {{"说明：校验值从第 1 个字符起不同"}, "说明：校验值从第 1 个字符起不同"},
        {{"说明：又读了一遍文件，算出 SHA3-256、SM3",
          "说明：这是 SHA3-256 校验值，与文件相符，不是 SHA256 校验值"},
         "说明：又读了一遍文件，算出 SHA3-256、SM3；这是 SHA3-256 校验值，与文件相符，不是 SHA256 校验值"},
        {{"签名无效：清单可能被篡改过!"}, "说明：签名无效：清单可能被篡改过!"},
        {{"签名有效：由 密钥指纹 AB 签名（GnuPG 认定此密钥的有效性：完全）", "签名块之外粘贴的内容没有读",
          "说明：这一行写的文件名是 a.iso，不是 abc.txt"},
         "说明：签名有效：由 密钥指纹 AB 签名（GnuPG 认定此密钥的有效性：完全）；签名块之外粘贴的内容没有读；"
         "这一行写的文件名是 a.iso，不是 abc.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jiaoyan::noteLine(c.parts), c.line);
}

// A Chinese locale shows the Chinese texts exactly as the C locale does: only the
// command line's own English texts change.
TEST(Catalog, ChineseKeepsEveryChineseSourceByteForByte) {
    const auto files = languageFiles();
    for (const Row& row : files.at("zh_CN")) {
        // Only rows whose source holds Chinese are compared; English sources may be translated.
        if (holdsChinese(row.source)) {
            EXPECT_EQ(row.text, row.source);
        }
    }
}

TEST(Catalog, TheBuiltCatalogsSayWhatTheirFilesSay) {
    const auto files = languageFiles();
    std::vector<std::string> names;
    for (const auto& [language, rows] : files)
        names.push_back(language);
    // The built list of languages must equal the file stems in sorted order.
    EXPECT_EQ(Catalog::languages(), names);
    for (const auto& [language, rows] : files) {
        const Catalog catalog = Catalog::named(language);
        for (const Row& row : rows) {
            const char* found = catalog.find(row.source);
            // Fatal, since building a std::string from nullptr below is undefined.
            ASSERT_NE(found, nullptr) << language << ": " << row.source;
            EXPECT_EQ(std::string(found), row.text) << language;
        }
        // An unknown source gives nullptr, not the source itself.
        EXPECT_EQ(catalog.find("no such row"), nullptr);
    }
}

TEST(Catalog, BrokenCompiledCatalogsHoldNoRows) {
    // Empty, too short, all zeros, and a header whose row count runs far past the data: each must
    // construct without throwing and then find nothing.
    const std::vector<std::string> broken{
        "", "short", std::string(28, '\0'),
        // The right magic, a count of rows far past the end.
        std::string("\xde\x12\x04\x95\0\0\0\0\xff\xff\0\0\x1c\0\0\0\x1c\0\0\0", 20) + std::string(8, '\0')};
    for (const std::string& bytes : broken)
        EXPECT_EQ(Catalog(bytes).find("校验"), nullptr) << bytes.size();
}

TEST(Catalog, FillPutsEachFieldInOnce) {
    // Substitution is a single pass: the {b} put in for {a} is not expanded again.
    EXPECT_EQ(fill("{a} and {b}", {{"a", "{b}"}, {"b", "x"}}), "{b} and x");
    // Unknown names and an unclosed brace are left as written.
    EXPECT_EQ(fill("{unknown} {a", {{"a", "x"}}), "{unknown} {a");
}

// A message made of rows: under C as composed, words from outside never read as
// placeholders; the system's error words are rows in every language, whatever locale is set.
TEST(Phrase, SaysItsRowsAsComposedAndTheSystemsWordsAreRows) {
    // The verbatim file name holds placeholder syntax yet goes in as plain text, and under the C
    // locale ENOENT reads as the system's English words.
    const Phrase phrase = Phrase::row("{file}: {reason}", {{"file", Phrase::verbatim("{reason} {file}")},
                                                           {"reason", Phrase::systemError(ENOENT)}});
    EXPECT_EQ(phrase.plain(), "{reason} {file}: No such file or directory");
    EXPECT_EQ(phrase.shown(), phrase.plain()) << "the test runs under C";
    EXPECT_TRUE(Phrase().empty());
    // Each errno's C-locale wording must be a msgid in every catalog, so the system's words can be
    // translated in any language.
    for (const int code : {EPERM, ENOENT, EIO, ENXIO, ENOMEM, EACCES, EBUSY, ENOTDIR, EISDIR, EINVAL, ENFILE, EMFILE,
                           EFBIG, ENOSPC, EROFS, ENAMETOOLONG, ELOOP, EOVERFLOW, ESTALE, EDQUOT})
        for (const std::string& language : Catalog::languages())
            EXPECT_NE(Catalog::named(language).find(Phrase::systemError(code).plain()), nullptr)
                << language << ": " << Phrase::systemError(code).plain();
}

// Parts said one after another, and a whole made safe after it is said: the change
// sees the words the row's fields put in, in the language they are said in.
TEST(Phrase, JoinsPartsAndChangesAWholeAsSaid) {
    const auto shouted = [](const std::string& words) {
        std::string loud = words;
        // Cast to unsigned char, since toupper on a negative char, as UTF-8 bytes are, is
        // undefined.
        for (char& c : loud)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return loud;
    };
    // changed runs on the filled row, so the words of its fields are uppercased too; the unary
    // plus turns the captureless lambda into a function pointer.
    const Phrase reason =
        Phrase::changed(Phrase::row("{file}: {reason}", {{"file", Phrase::verbatim("list")},
                                                         {"reason", Phrase::systemError(ENOENT)}}),
                        +shouted);
    const Phrase joined = Phrase::joined({Phrase::verbatim("a: "), reason, Phrase::verbatim(" {b}")});
    EXPECT_EQ(joined.plain(), "a: LIST: NO SUCH FILE OR DIRECTORY {b}");
    EXPECT_EQ(joined.shown(), joined.plain()) << "the test runs under C";
    // Joining nothing or only empty phrases, or changing an empty phrase, gives an empty phrase;
    // one non-empty part makes the whole non-empty.
    EXPECT_TRUE(Phrase::joined({}).empty());
    EXPECT_TRUE(Phrase::joined({Phrase(), Phrase()}).empty());
    EXPECT_TRUE(Phrase::changed(Phrase(), +shouted).empty());
    EXPECT_FALSE(Phrase::joined({Phrase(), Phrase::verbatim("x")}).empty());
}

} // namespace
