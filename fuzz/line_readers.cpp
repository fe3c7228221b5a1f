// The line readers of the text settings files, each applied in turn to the
// lines of the input, in an order chosen by the input's first byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/common/LineReaders.h"

using namespace brennot::common;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const unsigned order = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    LineInput in(text);
    double matrix[4 * 4] = {};
    std::string word;
    for (unsigned step = 0; step < 4096 && !in.AtEnd(); ++step) {
        float f1 = 0, f2 = 0;
        int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
        std::uint8_t b1 = 0, b2 = 0, b3 = 0;
        switch ((order + step) % 14) {
        case 0: ReadLineFloatPair(in, f1, f2); break;
        case 1: ReadLineIntPair(in, i1, i2); break;
        case 2: ReadLineByteTriple(in, b1, b2, b3); break;
        case 3: ReadLineIntQuad(in, i1, i2, i3, i4); break;
        case 4: ReadLineFlag(in); break;
        case 5: ReadLineInt(in); break;
        case 6: ReadLineFloat(in); break;
        case 7: ReadLineDouble(in); break;
        case 8: ReadLineWord(in, word); break;
        case 9: ReadLineText(in, word); break;
        case 10: ReadLineDoubleRow(in, matrix, 4, 4, 4); break;
        case 11: ReadLineMatrix(in, matrix, 2, 3); break;
        case 12: ReadSectionTag(in); break;
        case 13: {
            std::string line;
            const long at = in.Tell();
            in.ReadLine(line, 64);
            ParseSectionTag(line);
            if ((step & 7) == 0) in.Seek(at);  // a reader that looks ahead and steps back
            break;
        }
        }
    }
    return 0;
}
