/*
 * Feeds one settings text to the line readers from memory, from a C file handle and from a path,
 * with LF and with CR LF breaks, while a comma locale is in scope, and expects the same values
 * each time. The shared checks sit in readAll; its reads follow the order of the lines in
 * kSettings, because each read takes the next piece of one LineInput. The other tests cover
 * missing values, lines longer than one read takes, and the record marks of binary files.
 */
#include "app/common/LineReaders.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/CommaLocale.h"
#include "support/TempDir.h"

using namespace brennot::common;

namespace {

// A text settings fragment as the program writes it, one value per line with
// a comment after it.
const char* const kSettings =
    "HZN_1039\n"
    "1.5\t// scale\n"
    "640x480\t// frame size\n"
    "12,34,300\t// colour\n"
    "1;2;3;4\t// rectangle\n"
    "1\t// flag\n"
    "-7\t// integer\n"
    "2.25\t// float\n"
    "0.125\t// double\n"
    "  word rest\n"
    "Arena one/ comment\n"
    "Plain name\n"
    "1.5\t2.5\t3.5\t4.5\n"
    "0.5;0.75\n";

// Puts a CR before each LF without looking at what precedes it, so the input must use bare LF; a
// text with CR LF would end up with two CRs.
std::string withCrLf(const std::string& lf)
{
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Consumes kSettings line by line and then reads on past its end. A line added to or moved in
// kSettings needs the matching read at the same place here, or the reads after it see the wrong
// lines.
void readAll(LineInput& in)
{
    EXPECT_EQ(ReadSectionTag(in), 1039);
    EXPECT_EQ(ReadLineFloat(in), 1.5f);
    int w = -1, h = -1;
    ReadLineIntPair(in, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    std::uint8_t r, g, b;
    ReadLineColour(in, r, g, b);
    EXPECT_EQ(r, 12);
    EXPECT_EQ(g, 34);
    // 300 does not fit a byte: the reader keeps the low eight bits, 300 - 256 = 44, and does not
    // clamp to 255.
    EXPECT_EQ(b, 300 & 0xFF);
    int q[4] = {};
    ReadLineIntQuad(in, q[0], q[1], q[2], q[3]);
    EXPECT_EQ(q[3], 4);
    EXPECT_TRUE(ReadLineFlag(in));
    EXPECT_EQ(ReadLineInt(in), -7);
    EXPECT_EQ(ReadLineFloat(in), 2.25f);
    EXPECT_EQ(ReadLineDouble(in), 0.125);
    std::string word;
    // Leading blanks are skipped and the word ends at the next blank, so "rest" is dropped. The
    // result 1 means a word was found; a blank line gives -1 and the end of input 0.
    EXPECT_EQ(ReadLineWord(in, word), 1);
    EXPECT_EQ(word, "word");
    std::string text;
    ReadLineText(in, text);
    // A single slash ends the text, just as a tab does.
    EXPECT_EQ(text, "Arena one");
    ReadLineText(in, text);
    EXPECT_EQ(text, "Plain name");  // no line break, no CR
    // The row length in memory (3) is larger than the number of columns read (2). The four values
    // must therefore land in columns 0 and 1 of each row, and the -1 in column 2 shows if one is
    // stored past the block.
    double m[2][3] = {{0, 0, -1}, {0, -1, -1}};
    ReadLineDoubleRow(in, &m[0][0], 2, 2, 3);
    EXPECT_EQ(m[0][0], 1.5);
    EXPECT_EQ(m[0][1], 2.5);
    EXPECT_EQ(m[0][2], -1);  // outside the rows x columns block
    EXPECT_EQ(m[1][0], 3.5);
    EXPECT_EQ(m[1][1], 4.5);
    float a = 0, c = 0;
    ReadLineFloatPair(in, a, c);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(c, 0.75f);
    // At end: zeros and empty texts.
    EXPECT_EQ(ReadLineInt(in), 0);
    // w and h still hold 640 and 480, so the zeros show that the end of input overwrites both. A
    // line that merely lacks a value leaves its variable alone.
    ReadLineIntPair(in, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    word = "kept";
    EXPECT_EQ(ReadLineWord(in, word), 0);
    EXPECT_EQ(word, "");
    EXPECT_EQ(ReadSectionTag(in), 0);
}

}  // namespace

TEST(LineReaders, ReadLfAndCrLfFilesAlikeUnderACommaLocale)
{
    brennot::test::CommaLocale comma;
    // A missing locale only prints a note: the reads below still run, but then prove less about
    // the decimal comma.
    if (!comma.usesCLibrary()) std::printf("note: de_DE.UTF-8 missing, C library locale not switched\n");
    for (const std::string& text : {std::string(kSettings), withCrLf(kSettings)}) {
        SCOPED_TRACE(text.find('\r') != std::string::npos ? "CRLF" : "LF");
        LineInput memory{std::string_view(text)};
        readAll(memory);

        brennot::test::TempDir dir;
        brennot::test::writeFileText(dir / "s.txt", text);
        std::FILE* f = std::fopen((dir / "s.txt").c_str(), "r");
        ASSERT_TRUE(f);
        {
            // The inner block ends the reader before fclose, so it never outlives the handle. The
            // test closes the handle itself, so a reader built on a FILE must leave it open.
            LineInput file(f);
            readAll(file);
        }
        std::fclose(f);
        LineInput opened(dir / "s.txt");
        ASSERT_TRUE(opened.IsOpen());
        readAll(opened);
    }
    EXPECT_FALSE(LineInput(std::filesystem::path("/nonexistent/x.txt")).IsOpen());
}

TEST(LineReaders, MissingValuesAndOddLines)
{
    // Eight lines for eight reads in this order, plus one read past the end.
    LineInput in{std::string_view("abc\n12\n7\n   \n\n1,5\nName\tcomment\na/b\n")};
    EXPECT_EQ(ReadLineInt(in), 0);  // no number: 0
    int a = -1, b = -1;
    ReadLineIntPair(in, a, b);  // only one value: the other stays
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -1);
    // Starting from 9 tells a value that was written as 0 from one that was left alone.
    std::uint8_t r = 9, g = 9, bl = 9;
    ReadLineByteTriple(in, r, g, bl);  // the triple gives 0 for missing values
    EXPECT_EQ(r, 7);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(bl, 0);
    std::string word = "untouched";
    EXPECT_EQ(ReadLineWord(in, word), -1);  // blank line
    EXPECT_EQ(word, "untouched");
    EXPECT_FALSE(ReadLineFlag(in));  // empty line
    // A comma is never a decimal separator in these files.
    EXPECT_EQ(ReadLineDouble(in), 1.0);
    std::string text;
    ReadLineText(in, text);
    EXPECT_EQ(text, "Name");
    ReadLineText(in, text);
    EXPECT_EQ(text, "a");
    // text still holds "a" from the read before, so the empty result shows that the end of input
    // clears it.
    ReadLineText(in, text);
    EXPECT_EQ(text, "");
}

TEST(LineReaders, LongLinesContinueWithTheNextRead)
{
    // The first read returns 1023 of the 1500 digits and the second the other 477. Only then is
    // the line used up, so that the 5 is read as a line of its own.
    const std::string longLine = std::string(1500, '7') + "\n5\n";
    LineInput in{std::string_view(longLine)};
    std::string text;
    ReadLineText(in, text);
    EXPECT_EQ(text.size(), 1023u);
    ReadLineText(in, text);
    EXPECT_EQ(text, std::string(1500 - 1023, '7'));
    EXPECT_EQ(ReadLineInt(in), 5);

    // A section line is read in pieces of 99 characters.
    LineInput tags{std::string_view(std::string(120, 'x') + "\nHZN_-2\nHZN_\nAB\n")};
    // The 120 characters take two reads, 99 and then 21, and neither piece carries the mark. A
    // mark without a number and a line without a mark give 0 as well.
    EXPECT_EQ(ReadSectionTag(tags), 0);
    EXPECT_EQ(ReadSectionTag(tags), 0);  // the rest of the long line
    EXPECT_EQ(ReadSectionTag(tags), -2);
    EXPECT_EQ(ReadSectionTag(tags), 0);
    EXPECT_EQ(ReadSectionTag(tags), 0);
    EXPECT_EQ(ParseSectionTag("HZN_10000 // arena"), 10000);
    EXPECT_EQ(ReadLineSectionId("HZN_1000"), 1000);
    EXPECT_EQ(ParseSectionTag(""), 0);
}

TEST(LineReaders, RecordTypeOfBinaryFiles)
{
    brennot::platform::ByteWriter w;
    w.Fourcc("HZN_");
    w.U16(10104);
    w.Fourcc("HZN_");
    // One byte of the two-byte number is there, so the second read must give 0 and not half a
    // number.
    w.U8(1);  // cut short
    brennot::platform::ByteReader r(w.data());
    EXPECT_EQ(ReadRecordType(r), 10104);
    EXPECT_EQ(ReadRecordType(r), 0);
    brennot::platform::ByteWriter bad;
    bad.Fourcc("HZX_");
    bad.U16(10104);
    brennot::platform::ByteReader rb(bad.data());
    EXPECT_EQ(ReadRecordType(rb), 0);  // no mark, no record

    brennot::test::TempDir dir;
    std::string bytes(reinterpret_cast<const char*>(w.data().data()), w.size());
    brennot::test::writeFileText(dir / "b.bnst", bytes);
    std::FILE* f = std::fopen((dir / "b.bnst").c_str(), "rb");
    ASSERT_TRUE(f);
    EXPECT_EQ(ReadRecordType(f), 10104);
    EXPECT_EQ(ReadRecordType(f), 0);
    std::fclose(f);
    // The cast picks the FILE overload; a null handle counts as having no record.
    EXPECT_EQ(ReadRecordType(static_cast<std::FILE*>(nullptr)), 0);
}
