#include "settings/TextValues.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "settings/TextLineSource.h"
#include "support/CommaLocale.h"

using namespace brennot::settings;

namespace {

// A text settings fragment as the program writes it, one value per line with
// a comment after it.
const char* const kSettings =
    "HZN_1039\n"
    "1.5\t// scale\n"
    "640x480\t// frame size\n"
    "12,34,300\t// colour\n"
    "1;2;3;4\t// rectangle\n"
    "-7\t// integer\n"
    "0.125\t// double\n"
    "  word rest\n"
    "Arena one/ comment\n"
    "Plain name\n"
    "0.5;0.75\n";

std::string withCrLf(const std::string& lf)
{
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

TEST(TextValues, LfAndCrLfLinesReadAlikeUnderACommaLocale)
{
    brennot::test::CommaLocale comma;
    if (!comma.usesCLibrary()) std::printf("note: de_DE.UTF-8 missing, C library locale not switched\n");
    for (const std::string& text : {std::string(kSettings), withCrLf(kSettings)}) {
        SCOPED_TRACE(text.find('\r') != std::string::npos ? "CRLF" : "LF");
        TextLineSource in(text);
        std::string line;
        auto next = [&]() -> const std::string& {
            EXPECT_TRUE(in.Next(line));
            return line;
        };
        short tag = 0;
        EXPECT_TRUE(ParseSectionTag(next(), tag));
        EXPECT_EQ(tag, 1039);
        EXPECT_EQ(ParseFloat(next()), 1.5f);
        int w = -1, h = -1;
        ParsePair(next(), w, h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_EQ(ParseColour(next()), (RgbValue{12, 34, 300 & 0xFF}));
        int q[4] = {};
        ParseQuad(next(), q[0], q[1], q[2], q[3]);
        EXPECT_EQ(q[0], 1);
        EXPECT_EQ(q[3], 4);
        EXPECT_EQ(ParseInt(next()), -7);
        EXPECT_EQ(ParseDouble(next()), 0.125);
        EXPECT_EQ(ParseWord(next()), "word");
        EXPECT_EQ(ParseName(next()), "Arena one");
        EXPECT_EQ(ParseName(next()), "Plain name");  // no line break, no CR
        float x = 0, y = 0;
        ParseFloatPair(next(), x, y);
        EXPECT_EQ(x, 0.5f);
        EXPECT_EQ(y, 0.75f);
        EXPECT_FALSE(in.Next(line));
        EXPECT_TRUE(in.AtEnd());
        EXPECT_FALSE(in.Failed());
    }
}

TEST(TextValues, MissingValuesAndOddLines)
{
    EXPECT_EQ(ParseInt("abc"), 0);
    EXPECT_EQ(ParseInt(""), 0);
    int a = -1, b = -1;
    ParsePair("12", a, b);  // the reader's pair gives 0 for a missing value
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(ParseColour("7"), (RgbValue{7, 0, 0}));
    EXPECT_EQ(ParseWord("   "), "");
    EXPECT_EQ(ParseDouble("1,5"), 1.0);  // a comma is never a decimal separator in these files
    EXPECT_EQ(ParseFloat("inf"), 0.0f);  // nor is a value that is not finite a value
    EXPECT_EQ(ParseDouble("nan"), 0.0);
    EXPECT_EQ(ParseName("Name\tcomment"), "Name");
    EXPECT_EQ(ParseName("a/b"), "a");
    float x = 3, y = 4;
    ParseFloatPair("x", x, y);  // a freehand point the line does not hold stays as it was
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);

    struct Case {
        const char* line;
        bool ok;
        short id;
    } tags[] = {{"HZN_10000 // arena", true, 10000},
                {"HZN_-2", true, -2},
                {"HZN_", false, 0},
                {"AB", false, 0},
                {"", false, 0},
                {"HZN_x", false, 0}};
    for (const Case& c : tags) {
        short id = 0;
        EXPECT_EQ(ParseSectionTag(c.line, id), c.ok) << c.line;
        EXPECT_EQ(id, c.id) << c.line;
    }
}

// A line longer than the format's value buffer is not read in pieces: the
// source fails and stays at its end, so the file is refused in place of being
// read out of step. The line break (LF or CR LF) does not count.
TEST(TextValues, ALineLongerThanTheFormatFailsTheSource)
{
    const std::string longest(TextLineSource::kMaxLineLength, '7');
    const std::string text = longest + "\r\n5\n";
    TextLineSource fits(text);
    std::string line;
    ASSERT_TRUE(fits.Next(line));
    EXPECT_EQ(line.size(), TextLineSource::kMaxLineLength);
    ASSERT_TRUE(fits.Next(line));
    EXPECT_EQ(ParseInt(line), 5);

    const std::string tooLongText = "1\n" + longest + "7\n5\n";
    TextLineSource tooLong(tooLongText);
    ASSERT_TRUE(tooLong.Next(line));
    EXPECT_FALSE(tooLong.Next(line));
    EXPECT_TRUE(tooLong.Failed());
    EXPECT_EQ(tooLong.LineNumber(), 2);
    EXPECT_TRUE(tooLong.AtEnd());
    EXPECT_FALSE(tooLong.Next(line));  // nothing after the failure
    EXPECT_EQ(line, "");
}
