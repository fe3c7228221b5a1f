/*
 * Turns one line of a settings file per call into numbers, words or text, and reads the tags that
 * open text sections and binary records. Numbers go through sscanfC, which stops at the first part
 * that does not match, so trailing comments need no handling. A line is consumed even when nothing
 * in it parses, so callers have to read values in the order in which the file holds them. Failures
 * are mostly not told apart from values: a reader may return 0 for either.
 */
#include "app/common/LineReaders.h"

#include <cstring>

#include "platform/CLocale.h"

namespace brennot::common {

namespace {

using platform::sscanfC;

bool readLine(LineInput& in, std::string& line, std::size_t size = kLineBufferSize) { return in.ReadLine(line, size); }

}  // namespace

void ReadLineFloatPair(LineInput& in, float& first, float& second)
{
    std::string line;
    if (!readLine(in, line)) {
        first = second = 0;
        return;
    }
    char sep;
    // The separator can be any one character, and a line such as "1.5" sets only the first value;
    // the second keeps what the caller put there.
    sscanfC(line.c_str(), "%f%c%f", &first, &sep, &second);
}

void ReadLineIntPair(LineInput& in, int& first, int& second)
{
    std::string line;
    if (!readLine(in, line)) {
        first = second = 0;
        return;
    }
    char sep;
    sscanfC(line.c_str(), "%d%c%d", &first, &sep, &second);
}

void ReadLineByteTriple(LineInput& in, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c)
{
    std::string line;
    // Unlike in the pair readers, the values start at zero, so a line "10,20" gives 10, 20 and 0.
    int v[3] = {0, 0, 0};
    if (readLine(in, line)) {
        char s1, s2;
        sscanfC(line.c_str(), "%d%c%d%c%d", &v[0], &s1, &v[1], &s2, &v[2]);
    }
    // Values outside a byte wrap rather than clamp: 256 becomes 0 and -1 becomes 255.
    a = static_cast<std::uint8_t>(v[0] & 0xFF);
    b = static_cast<std::uint8_t>(v[1] & 0xFF);
    c = static_cast<std::uint8_t>(v[2] & 0xFF);
}

void ReadLineIntQuad(LineInput& in, int& a, int& b, int& c, int& d)
{
    std::string line;
    if (!readLine(in, line)) {
        a = b = c = d = 0;
        return;
    }
    char s1, s2, s3;
    sscanfC(line.c_str(), "%d%c%d%c%d%c%d", &a, &s1, &b, &s2, &c, &s3, &d);
}

bool ReadLineFlag(LineInput& in) { return ReadLineInt(in) > 0; }

int ReadLineInt(LineInput& in)
{
    std::string line;
    int v = 0;
    if (readLine(in, line)) sscanfC(line.c_str(), "%d", &v);
    return v;
}

float ReadLineFloat(LineInput& in)
{
    std::string line;
    float v = 0;
    if (readLine(in, line)) sscanfC(line.c_str(), "%f", &v);
    return v;
}

double ReadLineDouble(LineInput& in)
{
    std::string line;
    double v = 0;
    if (readLine(in, line)) sscanfC(line.c_str(), "%lf", &v);
    return v;
}

int ReadLineWord(LineInput& in, std::string& word)
{
    std::string line;
    if (!readLine(in, line)) {
        word.clear();
        return 0;
    }
    const char* ws = " \t\n\v\f\r";
    const std::size_t start = line.find_first_not_of(ws);
    if (start == std::string::npos) return -1;
    const std::size_t end = line.find_first_of(ws, start);
    word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return 1;
}

void ReadLineText(LineInput& in, std::string& text)
{
    std::string line;
    if (!readLine(in, line)) {
        text.clear();
        return;
    }
    // One slash is enough to end the text, and blanks before it stay: "Left // side" gives "Left "
    // with its trailing space. A line that starts with a tab gives empty text.
    const std::size_t cut = line.find_first_of("/\t");
    if (cut != std::string::npos) {
        text = line.substr(0, cut);
        return;
    }
    // A line without a comment: drop the line break, so that the text can be
    // written back without splitting the line.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    text = std::move(line);
}

void ReadLineDoubleRow(LineInput& in, double* matrix, int rows, int columns, std::size_t rowStride)
{
    std::string line;
    if (!readLine(in, line) || !matrix || rows <= 0 || columns <= 0) return;
    std::size_t pos = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (pos > line.size()) return;
            std::size_t end = line.find('\t', pos);
            if (end == std::string::npos) end = line.size();
            // An empty field converts nothing but still takes up its column: "1", tab, tab, "3"
            // sets columns 0 and 2 and leaves column 1 alone. Fields run on across rows, so with
            // three columns the fourth field lands at index rowStride.
            const std::string field = line.substr(pos, end - pos);
            double v;
            if (sscanfC(field.c_str(), "%lf", &v) == 1)
                matrix[static_cast<std::size_t>(r) * rowStride + static_cast<std::size_t>(c)] = v;
            if (end >= line.size()) return;
            pos = end + 1;
        }
    }
}

std::int16_t ParseSectionTag(std::string_view line)
{
    const std::string text(line);
    char p[4];
    short id = 0;
    // The first four characters are consumed without being compared, so "HZN_12" gives 12. All
    // five conversions must succeed for the number to count.
    if (sscanfC(text.c_str(), "%c%c%c%c%hd", &p[0], &p[1], &p[2], &p[3], &id) != 5) return 0;
    return id;
}

std::int16_t ReadSectionTag(LineInput& in)
{
    std::string line;
    // The limit is 99 characters here; the rest of a longer line is left for the next read.
    if (!in.ReadLine(line, kSectionLineBufferSize)) return 0;
    return ParseSectionTag(line);
}

// A record begins with the mark "HZN_"; anything else is no record (a
// damaged file or a reader out of step), reported as type 0.
std::uint16_t ReadRecordType(std::FILE* file)
{
    if (!file) return 0;
    std::uint8_t b[6];
    if (std::fread(b, 1, 6, file) != 6) return 0;
    if (std::memcmp(b, "HZN_", 4) != 0) return 0;
    // Built low byte first, independent of the host's byte order: bytes 0x34 0x12 give 0x1234. The
    // stream stays past the six bytes even when the mark is rejected.
    return static_cast<std::uint16_t>(b[4] | (b[5] << 8));
}

std::uint16_t ReadRecordType(platform::ByteReader& reader)
{
    // Braced initialisers are evaluated left to right, so the four reads follow the order of the
    // bytes; function arguments would not guarantee that.
    const char mark[4] = {static_cast<char>(reader.U8()), static_cast<char>(reader.U8()),
                          static_cast<char>(reader.U8()), static_cast<char>(reader.U8())};
    const std::uint16_t type = reader.U16();
    if (!reader.Ok() || std::memcmp(mark, "HZN_", 4) != 0) return 0;
    return type;
}

}  // namespace brennot::common
