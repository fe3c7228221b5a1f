/*
 * Prepares free text as a CSV field and saves finished export text, logging a failed write.
 */
#include "experiments/CsvText.h"

#include <cstdlib>

#include "experiments/StoreLog.h"
#include "platform/CLocale.h"
#include "platform/FileOps.h"

namespace brennot {

namespace {

bool IsPlainNumber(std::string_view text)
{
    if (text.empty()) return false;
    const std::string s(text);
    double v = 0.0;
    int used = 0;
    // The count from %n must reach the end of the text: -5.2 uses all 4 characters, while -5+A1
    // stops after 2 of 5.
    return platform::sscanfC(s.c_str(), "%lf%n", &v, &used) == 1 && used == static_cast<int>(s.size());
}

}  // namespace

std::string CsvField(std::string_view text)
{
    std::string t(text);
    if (!t.empty() && std::string_view("=+-@\t\r").find(t.front()) != std::string_view::npos && !IsPlainNumber(t))
        t.insert(t.begin(), '\'');
    // Tested after the apostrophe is in, so that it lands inside the quotes: =1,2 becomes '=1,2
    // and then "'=1,2".
    if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
    std::string quoted = "\"";
    for (char c : t) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

bool SaveTextFile(const std::filesystem::path& path, std::string_view text)
{
    std::string error;
    if (platform::replaceFileContents(path, text, &error)) return true;
    BRENNOT_LOG_CODED(storelog::kSaveFailed, "Cannot write %s: %s", path.c_str(), error.c_str());
    return false;
}

}  // namespace brennot
