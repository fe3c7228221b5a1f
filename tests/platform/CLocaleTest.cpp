/*
 * Checks that numbers are formatted and parsed with a decimal point while the process runs under a
 * comma locale, in strings, buffers and a written file.
 */
#include "platform/CLocale.h"
#include "platform/FileOps.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

using namespace brennot::platform;

TEST(CLocale, FormatsAndParsesWithAPointUnderACommaLocale)
{
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.1f", 1.5);
    EXPECT_STREQ(plain, "1,5");  // the trap this layer avoids

    EXPECT_EQ(formatC("%.1f;%d", 1.5, 7), "1.5;7");
    char buf[16];
    // The result is the length without the closing NUL, as with snprintf.
    EXPECT_EQ(snprintfC(buf, sizeof buf, "%.2f", 0.25), 4);
    EXPECT_STREQ(buf, "0.25");
    float f = 0;
    double d = 0;
    EXPECT_EQ(sscanfC("1.5 2.25", "%f %lf", &f, &d), 2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.25);
    // A long text has to come back whole, not cut at some buffer size.
    EXPECT_EQ(formatC("%s", std::string(600, 'x').c_str()).size(), 600u);

    brennot::test::TempDir dir;
    {
        AtomicFileWriter w(dir / "values.txt");
        w.WriteFormatted("%.1f\t// scale\r\n", 1.5);
        ASSERT_TRUE(w.Commit());
    }
    EXPECT_EQ(brennot::test::readFileText(dir / "values.txt"), "1.5\t// scale\r\n");

    // The thread's own locale is back afterwards.
    std::snprintf(plain, sizeof plain, "%.1f", 1.5);
    EXPECT_STREQ(plain, "1,5");
    // setlocale changes the whole process, so tests that run later would otherwise inherit the
    // comma.
    std::setlocale(LC_ALL, "C");
}
