// Parameters written through the commands and read back by the sqlite3 shell; rows read through
// the commands from values the shell or SQLite itself produced.
#include "db/commands/commands.hpp"
#include "db/connection/codec.hpp"
#include "db_support.hpp"

#include <gtest/gtest.h>

namespace kova::db {
namespace {

using testing::hex_of;
using testing::sqlite_cli;

// Builds the three-member object that the commands decode into text before binding. The cases
// below show that a different encoding, a non-text value or unacceptable base64 makes it an
// ordinary object, stored as its JSON text.
Json wrapper(std::string value) {
    return Json{{"__kovaDbParam", "string"}, {"encoding", "base64"}, {"value", std::move(value)}};
}

struct ParamCase {
    const char* name;
    Json param;
    const char* type;     // typeof() of the stored value
    std::string text;     // the stored bytes (hex() of them is compared)
};

// An accepted wrapper is stored as its decoded bytes: w6k= gives C3 A9, which is é. In w6l= the
// last letter carries 37 instead of 36, so its two unused low bits are 01 and not 00, and the
// object stays JSON. /w== decodes to FF and 7aCA to ED A0 80, a surrogate; neither is valid UTF-8,
// so both stay JSON too. 9223372036854775808 is one past the largest integer and becomes a real.
std::vector<ParamCase> param_cases() {
    // The length is given because building from the pointer alone would stop at the NUL.
    const std::string nul("a\0b", 3);
    return {
        {"wrapped e-acute", wrapper("w6k="), "text", "é"},
        {"wrapped NUL", wrapper("YQBi"), "text", nul},
        {"wrapped line breaks", wrapper("YQ0KYgo="), "text", "a\r\nb\n"},
        {"wrapped empty text", wrapper(""), "text", ""},
        {"wrapper with extra member", Json{{"value", "w6k="}, {"x", 1}, {"encoding", "base64"}, {"__kovaDbParam", "string"}},
         "text", "é"},
        {"plain text with NUL", Json(nul), "text", nul},
        {"plain e-acute", Json("é"), "text", "é"},
        {"unpadded base64", wrapper("w6k"), "text", R"({"__kovaDbParam":"string","encoding":"base64","value":"w6k"})"},
        {"foreign character", wrapper("w6k*"), "text", R"({"__kovaDbParam":"string","encoding":"base64","value":"w6k*"})"},
        {"white space inside", wrapper("w6 k="), "text", R"({"__kovaDbParam":"string","encoding":"base64","value":"w6 k="})"},
        {"extra bits in last character", wrapper("w6l="), "text",
         R"({"__kovaDbParam":"string","encoding":"base64","value":"w6l="})"},
        {"padding inside", wrapper("w6k=w6k="), "text",
         R"({"__kovaDbParam":"string","encoding":"base64","value":"w6k=w6k="})"},
        {"decodes to invalid UTF-8", wrapper("/w=="), "text",
         R"({"__kovaDbParam":"string","encoding":"base64","value":"/w=="})"},
        {"decodes to a surrogate", wrapper("7aCA"), "text",
         R"({"__kovaDbParam":"string","encoding":"base64","value":"7aCA"})"},
        {"wrong encoding", Json{{"__kovaDbParam", "string"}, {"encoding", "hex"}, {"value", "c3a9"}}, "text",
         R"({"__kovaDbParam":"string","encoding":"hex","value":"c3a9"})"},
        {"value not a text", Json{{"__kovaDbParam", "string"}, {"encoding", "base64"}, {"value", 5}}, "text",
         R"({"__kovaDbParam":"string","encoding":"base64","value":5})"},
        {"largest integer", Json::parse("9223372036854775807"), "integer", "9223372036854775807"},
        {"above the integer range", Json::parse("9223372036854775808"), "real", "9.22337203685478e+18"},
        {"smallest integer", Json::parse("-9223372036854775808"), "integer", "-9223372036854775808"},
        {"integer 2", Json::parse("2"), "integer", "2"},
        {"2.0", Json::parse("2.0"), "real", "2.0"},
        {"exponent", Json::parse("1e3"), "real", "1000.0"},
        {"true", Json(true), "integer", "1"},
        {"false", Json(false), "integer", "0"},
        {"null", Json(nullptr), "null", ""},
        {"array", Json::parse(R"([1, "a"])"), "text", R"([1,"a"])"},
        {"object keys in byte order", Json::parse(R"({"b": 1, "a": {"é": 2, "c": [3, {"z": 0, "Z": 1}]}})"), "text",
         R"({"a":{"c":[3,{"Z":1,"z":0}],"é":2},"b":1})"},
    };
}

class Parameters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db_init(std::nullopt).ok());
        // v has no declared type, so SQLite applies no conversion and typeof() reports what was
        // bound; a TEXT column would turn the integer 2 into text.
        ASSERT_TRUE(db_execute("CREATE TABLE t (k TEXT, v)", Json::array()).ok());
    }
    testing::TempDataHome home_;
};

TEST_F(Parameters, AreStoredAsTheTableSays) {
    const auto cases = param_cases();
    for (const auto& c : cases) {
        auto written = db_execute("INSERT INTO t (k, v) VALUES (?, ?)", Json::array({c.name, c.param}));
        ASSERT_TRUE(written.ok()) << c.name << ": " << written.error();
        EXPECT_EQ(*written, 1);
    }
    std::string expected;
    // Hex keeps NULs and line breaks from upsetting the shell's line format: é gives the line
    // "plain e-acute|text|C3A9". NULL and empty text both give empty hex, so the type column tells
    // them apart.
    for (const auto& c : cases) expected += std::string(c.name) + "|" + c.type + "|" + hex_of(c.text) + "\n";
    EXPECT_EQ(sqlite_cli(home_.data_dir() / "kova.db", "SELECT k, typeof(v), hex(v) FROM t ORDER BY rowid;"), expected);
}

TEST_F(Parameters, WrappedTextComesBackUnchanged) {
    const char raw[] = "line one\nline two\r\n\0tail é";
    // sizeof counts the literal's closing NUL, so one is taken off; the NUL before "tail" stays
    // part of the text.
    const std::string text(raw, sizeof raw - 1);
    ASSERT_TRUE(db_execute("INSERT INTO t (k, v) VALUES ('x', ?)", Json::array({wrapper(encode_base64(text))})).ok());
    auto row = db_query_one("SELECT v FROM t WHERE k = 'x'", Json::array());
    ASSERT_TRUE(row.ok()) << row.error();
    EXPECT_EQ((*row)["v"].get<std::string>(), text);
}

TEST_F(Parameters, MustMatchThePlaceholderCount) {
    struct Case {
        const char* sql;
        Json params;
    };
    // SQLite counts placeholders by the highest index, so ?3 with ?1 needs three values although
    // only two are written. Both too many and too few values must be refused.
    const Case cases[] = {
        {"INSERT INTO t (k, v) VALUES (?, ?)", Json::array({1, 2, 3})},
        {"INSERT INTO t (k, v) VALUES (?, ?)", Json::array({1})},
        {"INSERT INTO t (k, v) VALUES (?1, ?2)", Json::array()},
        {"INSERT INTO t (k, v) VALUES (?3, ?1)", Json::array({1, 2})},
        {"INSERT INTO t (k, v) VALUES (:a, :b)", Json::array({1, 2, 3})},
    };
    for (const auto& c : cases) {
        auto executed = db_execute(c.sql, c.params);
        ASSERT_FALSE(executed.ok()) << c.sql;
        EXPECT_EQ(executed.error().rfind("Execute failed: ", 0), 0u) << executed.error();
        auto queried = db_query(c.sql, c.params);
        ASSERT_FALSE(queried.ok()) << c.sql;
        EXPECT_EQ(queried.error().rfind("Query failed: ", 0), 0u) << queried.error();
    }
    // The shell confirms that no refused statement, through either command, left a row.
    EXPECT_EQ(sqlite_cli(home_.data_dir() / "kova.db", "SELECT count(*) FROM t;"), "0\n");
    // Numbered and named placeholders bind by the index SQLite gives them.
    ASSERT_TRUE(db_execute("INSERT INTO t (v, k) VALUES (?2, ?1)", Json::array({"named", 7})).ok());
    ASSERT_TRUE(db_execute("INSERT INTO t (k, v) VALUES (:k, :v)", Json::array({"colon", 8})).ok());
    // In the first insert v takes the second value and k the first, giving named|7 although v is
    // listed first.
    EXPECT_EQ(sqlite_cli(home_.data_dir() / "kova.db", "SELECT k, v FROM t ORDER BY rowid;"), "named|7\ncolon|8\n");
}

struct RowCase {
    const char* sql;
    const char* expected;  // the answer of db_query, compact
};

// The test framework finds this by argument type and shows the SQL as the parameter; without it
// the struct would be printed as raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.sql; }

class Rows : public ::testing::TestWithParam<RowCase> {
protected:
    void SetUp() override { ASSERT_TRUE(db_init(std::nullopt).ok()); }
    testing::TempDataHome home_;
};

TEST_P(Rows, AreObjectsKeyedInByteOrder) {
    auto rows = db_query(GetParam().sql, Json::array());
    ASSERT_TRUE(rows.ok()) << rows.error();
    // Compares serialized text instead of parsed values, so key order and the difference between 2
    // and 2.0 count.
    EXPECT_EQ(rows->dump(), GetParam().expected);
}

// When a column name repeats, the last value wins: x is 1, then 3, and 3 is returned. Blobs come
// back as base64, 00 FF 10 as AP8Q. Infinities, NaN and text that is not valid UTF-8 come back as
// null, while a NUL inside text is kept. Keys sort by byte: Z (5A), _ (5F), z (7A), then é (C3
// A9).
INSTANTIATE_TEST_SUITE_P(
    Table, Rows,
    ::testing::Values(
        RowCase{"SELECT 2 AS b, 1 AS a", R"([{"a":1,"b":2}])"},
        RowCase{"SELECT 1 AS x, 2 AS x", R"([{"x":2}])"},
        RowCase{"SELECT 1 AS x, 2 AS y, 3 AS x", R"([{"x":3,"y":2}])"},
        RowCase{"SELECT 'é' AS \"é\", 1 AS z, 2 AS Z, 3 AS _", R"([{"Z":2,"_":3,"z":1,"é":"é"}])"},
        RowCase{"SELECT x'00ff10' AS v", R"([{"v":"AP8Q"}])"},
        RowCase{"SELECT x'' AS v", R"([{"v":""}])"},
        RowCase{"SELECT 1e999 AS p, -1e999 AS n, 1e999 - 1e999 AS nan", R"([{"n":null,"nan":null,"p":null}])"},
        RowCase{"SELECT CAST(x'ff' AS TEXT) AS v", R"([{"v":null}])"},
        RowCase{"SELECT CAST(x'c3' AS TEXT) AS v", R"([{"v":null}])"},
        RowCase{"SELECT CAST(x'eda080' AS TEXT) AS v", R"([{"v":null}])"},
        RowCase{"SELECT CAST(x'610062' AS TEXT) AS v", R"([{"v":"a\u0000b"}])"},
        RowCase{"SELECT 2 AS i, 2.0 AS r, 9223372036854775807 AS m", R"([{"i":2,"m":9223372036854775807,"r":2.0}])"},
        RowCase{"SELECT NULL AS n", R"([{"n":null}])"},
        RowCase{"SELECT 1 + 1", R"([{"1 + 1":2}])"},
        RowCase{"SELECT 1 AS v UNION ALL SELECT 2 UNION ALL SELECT 3", R"([{"v":1},{"v":2},{"v":3}])"},
        RowCase{"SELECT 1 AS v WHERE 0", R"([])"}));

struct CodecCase {
    const char* text;
    bool canonical;
};

TEST(StrictBase64, AcceptsOnlyTheCanonicalForm) {
    // AB== is refused because B carries the value 1 in four bits that no byte uses; AAB= fails
    // likewise on its two spare bits. Missing padding, the alphabet with - and _, white space and
    // text after padding are refused as well.
    const CodecCase cases[] = {
        {"", true},       {"AA==", true},   {"AAA=", true},    {"AAAA", true},    {"w6k=", true},
        {"+/+/", true},   {"AA=", false},   {"AA", false},     {"A===", false},   {"====", false},
        {"AB==", false},  {"AAB=", false},  {"-_-_", false},   {"AA==AA==", false}, {"AA\n==", false},
        {" AA=", false},  {"AA=A", false},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_base64(c.text).has_value(), c.canonical) << c.text;
    // Lengths 0 to 6 cover each remainder of division by three, and with it no, one and two
    // padding characters. A refused decode is an empty optional, which never equals the bytes.
    for (std::string bytes : {"", "f", "fo", "foo", "foob", "fooba", "foobar"})
        EXPECT_EQ(decode_base64(encode_base64(bytes)), bytes);
    // Fixed answers catch an encoder and decoder that share the same mistake, which the round trip
    // would let pass.
    EXPECT_EQ(encode_base64("foobar"), "Zm9vYmFy");
    EXPECT_EQ(encode_base64("fo"), "Zm8=");
}

TEST(StrictUtf8, RejectsWhatIsNotWellFormed) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The accepted entries include the edges: ED 9F BF is U+D7FF, the last before the surrogates,
    // and F4 8F BF BF is U+10FFFF, the highest code point. E0 9F BF would be U+07FF, which fits in
    // two bytes, so the three-byte form is overlong.
    const Case cases[] = {
        {"", true},
        {std::string("a\0b", 3), true},
        {"\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xED\x9F\xBF", true},
        {"\xC0\xAF", false},          // overlong '/'
        {"\xC1\xBF", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong
        {"\xF0\x8F\xBF\xBF", false},  // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xC3", false},              // cut short
        {"\xE2\x82", false},
        {"\x80", false},              // lone continuation
        {"\xC3\x28", false},
        {"\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << hex_of(c.bytes);
}

}  // namespace
}  // namespace kova::db
