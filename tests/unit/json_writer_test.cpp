// The JSON writer both tools write through: its one rule for a string's
// bytes, valid UTF-8 or not, and the separators of its two layouts.
#include <gtest/gtest.h>

#include <string_view>

#include "json/json_writer.h"

namespace align::json {
namespace {

using namespace std::literals;

TEST(JsonString, EveryKindOfByteSequence) {
    // (what, the bytes, the literal written). A byte that is not part of a
    // valid UTF-8 character is \udcXX, each one of a sequence that fails.
    const struct {
        const char* what;
        std::string_view bytes;
        std::string_view literal;
    } cases[] = {
        {"empty", ""sv, R"("")"sv},
        {"ASCII, DEL included", "a~\x7f"sv, "\"a~\x7f\""sv},
        {"2 bytes, lowest and highest", "\xc2\x80\xdf\xbf"sv, "\"\xc2\x80\xdf\xbf\""sv},
        {"3 bytes: U+0800, the euro sign, U+D7FF, U+E000, U+FFFF",
         "\xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"sv,
         "\"\xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\""sv},
        {"4 bytes: U+10000, an emoji, U+10FFFF", "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"sv,
         "\"\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\""sv},
        {"a lone continuation byte", "a\x80" "b\xbf"sv, R"("a\udc80b\udcbf")"sv},
        {"overlong 2 bytes (C0, C1)", "\xc0\xaf\xc1\xbf"sv, R"("\udcc0\udcaf\udcc1\udcbf")"sv},
        {"overlong 3 bytes", "\xe0\x80\xaf\xe0\x9f\xbf"sv, R"("\udce0\udc80\udcaf\udce0\udc9f\udcbf")"sv},
        {"overlong 4 bytes", "\xf0\x8f\xbf\xbf"sv, R"("\udcf0\udc8f\udcbf\udcbf")"sv},
        {"surrogates U+D800 and U+DFFF", "\xed\xa0\x80\xed\xbf\xbf"sv,
         R"("\udced\udca0\udc80\udced\udcbf\udcbf")"sv},
        {"past U+10FFFF", "\xf4\x90\x80\x80"sv, R"("\udcf4\udc90\udc80\udc80")"sv},
        {"lead bytes F5 to FF", "\xf5\x80\x80\x80\xfe\xff"sv, R"("\udcf5\udc80\udc80\udc80\udcfe\udcff")"sv},
        {"cut short at the end, 2 bytes", "\xc3"sv, R"("\udcc3")"sv},
        {"cut short at the end, 3 bytes", "x\xe2\x82"sv, R"("x\udce2\udc82")"sv},
        {"cut short at the end, 4 bytes", "\xf0\x9f\x98"sv, R"("\udcf0\udc9f\udc98")"sv},
        {"cut short by ASCII, then valid", "\xe2\x82" "A\xc3\xa9"sv, "\"\\udce2\\udc82A\xc3\xa9\""sv},
        {"cut short by a lead byte", "\xe2\xe2\x82\xac"sv, "\"\\udce2\xe2\x82\xac\""sv},
        {"control characters", "\x00\x01\t\n\r\x1b\x1f"sv, R"("\u0000\u0001\u0009\u000a\u000d\u001b\u001f")"sv},
        {"quotes and backslashes", R"(a"b\c\")"sv, R"("a\"b\\c\\\"")"sv},
        {"what could end a page's script, on its own", "</script>&"sv, R"("</script>&")"sv},
    };
    for (const auto& c : cases) {
        std::string out = "[";  // appended to, not replaced
        appendString(out, c.bytes);
        EXPECT_EQ(out.front(), '[') << c.what;
        EXPECT_EQ(std::string_view(out).substr(1), c.literal) << c.what;
    }
}

TEST(JsonString, InAPageWhatCouldEndItsScriptIsEscaped) {
    std::string out;
    appendString(out, "</script><!--&\xff"sv, Place::htmlScript);
    EXPECT_EQ(out, R"("\u003c/script\u003e\u003c!--\u0026\udcff")");
}

TEST(JsonWriter, TheTwoLayouts) {
    for (const bool spaced : {false, true}) {
        std::string text = "x";
        Writer json{text, spaced ? SPACED : COMPACT};
        json.open('{');
        json.field("name", "a\xff"sv);
        json.field("answer", int64_t{-9223372036854775807 - 1});
        json.key("list");
        json.open('[');
        json.null();
        json.open('[');
        json.close(']');
        json.number(0);
        json.close(']');
        json.key("none");
        json.open('{');
        json.close('}');
        json.close('}');
        EXPECT_EQ(text, spaced ? R"(x{"name": "a\udcff", "answer": -9223372036854775808, "list": [null, [], 0], "none": {}})"
                               : R"(x{"name":"a\udcff","answer":-9223372036854775808,"list":[null,[],0],"none":{}})");
    }
}

}  // namespace
}  // namespace align::json
