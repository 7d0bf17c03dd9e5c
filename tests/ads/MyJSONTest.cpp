/*
 * Checks parseMyJSON with two tables: texts it accepts, each with the full record expected, and
 * texts it refuses, each with a fragment of the error. Together they fix the contract that a
 * missing key is no error, while a key of the wrong type is one and changes nothing in the
 * caller's record.
 */
#include <gtest/gtest.h>

#include "ads/MyJSON.h"

using namespace lap;

TEST(MyJSON, ReadsTheKeysItKnowsAndKeepsDefaultsForMissingOnes) {
    struct Case {
        const char* text;
        MyJSON expected;
    };
    // In the third text ShowAds: 1 follows showAds: 2, so a reader that ignored case and took the
    // last value would give 1.
    const Case cases[] = {
        {R"({"image": "https://x/p.png", "google_play": "https://store/app", "showAds": 1})",
         {"https://x/p.png", "https://store/app", 1}},
        {R"({"showAds": 0})", {"", "", 0}},
        {R"({"showAds": 2, "other": [1, 2], "ShowAds": 1})", {"", "", 2}},  // names match exactly
        {R"({"image": "a"})", {"a", "", 0}},
        {R"({"showAds": 1.0})", {"", "", 1}},  // a whole number written with a decimal point
        {R"({})", {"", "", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MyJSON out;
        std::string error;
        ASSERT_TRUE(parseMyJSON(c.text, out, error)) << error;
        EXPECT_EQ(out.image, c.expected.image);
        EXPECT_EQ(out.google_play, c.expected.google_play);
        EXPECT_EQ(out.showAds, c.expected.showAds);
    }
}

TEST(MyJSON, InvalidDocumentsAreReportedAndLeaveTheRecordAlone) {
    struct Case {
        const char* text;
        const char* errorPart;
    };
    // 1.5 has a fraction and 99999999999 exceeds a 32-bit int's 2147483647, so both are refused,
    // unlike the whole 1.0 above.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"<html>502 Bad Gateway</html>", "not valid JSON"},
        {R"({"showAds": 1)", "not valid JSON"},
        {R"([{"showAds": 1}])", "not a JSON object"},
        {R"("showAds")", "not a JSON object"},
        {R"({"showAds": "1"})", "\"showAds\" should be an int, not string"},
        {R"({"showAds": 1.5})", "\"showAds\""},
        {R"({"showAds": 99999999999})", "\"showAds\""},
        {R"({"showAds": true})", "\"showAds\""},
        {R"({"image": 5})", "\"image\" should be a string, not number"},
        {R"({"google_play": null})", "\"google_play\" should be a string, not null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from values that none of the texts contain, so a write before the error was found
        // would show.
        MyJSON out{"kept", "kept too", 7};
        std::string error;
        EXPECT_FALSE(parseMyJSON(c.text, out, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(out.image, "kept");
        EXPECT_EQ(out.google_play, "kept too");
        EXPECT_EQ(out.showAds, 7);
    }
}
