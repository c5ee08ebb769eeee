// The JSON texts sent to the pages: their exact form for plain values, and escaping in one
// place for everything else, so that any device text still makes valid JSON.
#include <viewmodels/JsonArrayMember.h>
#include <viewmodels/JsonHelper.h>

#include <sim/Text.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using VMK::JsonHelper;

// Converts UTF-16 to UTF-8 and parses the result. nlohmann throws on malformed input, so any
// invalid JSON output fails the test.
nlohmann::json parsed(const std::wstring& text)
{
    return nlohmann::json::parse(sim::toUtf8(text));
}

TEST(JsonHelperTest, PlainValuesKeepTheirExactForm)
{
    JsonHelper zoom(L"this.zoom");
    zoom.addInt(L"value", 100);
    zoom.addInt(L"min", 20);
    zoom.addInt(L"max", 400);
    zoom.addInt(L"supported", 1);
    std::wstring text;
    EXPECT_TRUE(zoom.toString(text));
    // The name comes first, then the members in the order they were added, and integers are
    // written unquoted.
    EXPECT_EQ(text, LR"({"name":"this.zoom","value":100,"min":20,"max":400,"supported":1})");

    JsonHelper unnamed;
    unnamed.AddValue(L"value", L"no value");
    unnamed.addArray(L"list", {L"a", L"b"});
    unnamed.addArray(L"none", {});
    unnamed.addInt(L"negative", -5);
    EXPECT_TRUE(unnamed.toString(text));
    EXPECT_EQ(text, LR"({"value":"no value","list":["a","b"],"none":[],"negative":-5})");

    // After reset the helper holds no members, so toString answers false and clears the text.
    unnamed.reset(L"empty");
    EXPECT_FALSE(unnamed.toString(text));
    EXPECT_EQ(text, L"");
}

TEST(JsonHelperTest, DeviceTextsAreEscapedOnceAndParseBack)
{
    const std::wstring awkward[] = {
        L"DELL \"U2720Q\"", L"C:\\Users\\Anna", L"tab\there", L"line\nbreak\r", L"bell\x07", L"nul\x01\x1f",
        L"</script><script>alert(1)</script>", L"sep\u2028par\u2029", L"\u00e9\u4e2d",
    };
    for (const std::wstring& value : awkward) {
        // The name and the key also carry a quote or a backslash, so escaping must cover them as
        // well as the values.
        JsonHelper json(L"info.\"display\"");
        json.AddValue(L"key\\", value);
        json.addArray(L"list", {value, L"plain"});
        std::wstring text;
        ASSERT_TRUE(json.toString(text));
        // The output may contain neither "</" nor a raw U+2028, yet each value must parse back to
        // exactly what was added.
        EXPECT_EQ(text.find(L"</"), std::wstring::npos);
        EXPECT_EQ(text.find(L'\u2028'), std::wstring::npos);
        nlohmann::json object = parsed(text);
        EXPECT_EQ(object["name"], "info.\"display\"");
        EXPECT_EQ(sim::fromUtf8(object["key\\"].get<std::string>()), value);
        EXPECT_EQ(sim::fromUtf8(object["list"][0].get<std::string>()), value);
    }
}

TEST(JsonHelperTest, TheLengthLimitCountsTheTextBeforeEscaping)
{
    struct Case {
        std::wstring value;
        std::wstring kept;
    };
    // 999 quotes escape to 1998 characters and are still kept; 1000 plain letters are replaced by
    // the overflow message. So the limit lies between 999 and 1000 unescaped characters.
    const Case cases[] = {
        {std::wstring(999, L'"'), std::wstring(999, L'"')},
        {std::wstring(1000, L'a'), L"JsonHelper::AddValue() buffer overflow"},
    };
    for (const Case& c : cases) {
        JsonHelper json;
        json.AddValue(L"v", c.value);
        std::wstring text;
        json.toString(text);
        EXPECT_EQ(sim::fromUtf8(parsed(text)["v"].get<std::string>()), c.kept);
    }
}

TEST(JsonHelperTest, ANestedObjectIsNotEscapedAgain)
{
    JsonHelper inner;
    inner.AddValue(L"value", L"Ctrl+\\");
    inner.AddValue(L"supported", L"1");
    std::wstring innerText;
    inner.toString(innerText);

    JsonHelper outer(L"hotkey.combos");
    // AddValue2 inserts its text as raw JSON, so the inner object is read back as an object and
    // not as a string. The text of 1008 characters is replaced by an overflow string.
    outer.AddValue2(L"hotkeys", innerText);
    outer.AddValue2(L"big", L"{\"x\":\"" + std::wstring(1000, L'y') + L"\"}");
    std::wstring text;
    outer.toString(text);
    nlohmann::json object = parsed(text);
    EXPECT_EQ(object["hotkeys"]["value"], "Ctrl+\\");
    EXPECT_EQ(object["big"], "JsonHelper::AddValue2 buffer overflow");
}

TEST(JsonHelperTest, AListOfObjectsKeepsUpTo1999Characters)
{
    // Yields exactly length characters: 6 for {"x":", length minus 8 y's and 2 for "}. For 1999
    // that is 1991 y's, which the check below counts.
    const auto listOf = [](size_t length) { return L"{\"x\":\"" + std::wstring(length - 8, L'y') + L"\"}"; };
    JsonHelper outer(L"hotkey.combos");
    outer.AddValue22(L"kept", listOf(1999));
    outer.AddValue22(L"long", listOf(2000));
    std::wstring text;
    outer.toString(text);
    nlohmann::json object = parsed(text);
    EXPECT_EQ(object["kept"]["x"].get<std::string>().size(), 1991u);
    EXPECT_EQ(object["long"], "JsonHelper::AddValue22() buffer overflow");
}

TEST(JsonHelperTest, AnArrayMemberTakesOnlyObjectsAndArrays)
{
    std::list<std::wstring> members{LR"("first":1)"};
    // Only entries that begin with { and end with }, or begin with [ and end with ], are kept, in
    // order. "2", "{x" and "{}x" are dropped, and an empty list still adds an empty array.
    VMK::AppendJsonArrayMember(members, L"displays", {LR"({"a":1})", L"2", L"[3]", L"{x", L"{}x", L"[]"});
    VMK::AppendJsonArrayMember(members, L"none", {});
    EXPECT_EQ(members, (std::list<std::wstring>{LR"("first":1)", LR"("displays":[{"a":1},[3],[]])", LR"("none":[])"}));
}

} // namespace
