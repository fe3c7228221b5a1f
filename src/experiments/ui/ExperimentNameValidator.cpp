/*
 * Filters the edit's text as it changes and rates what is left with the component check that the
 * store's path functions use.
 */
#include "experiments/ui/ExperimentNameValidator.h"

#include "experiments/StoreNames.h"

namespace brennot {

namespace {

// Only ASCII may be narrowed to char: U+012F would otherwise become 0x2F, a slash, and be dropped.
bool Refused(QChar c) { return c.unicode() < 0x80 && IsRefusedNameCharacter(static_cast<char>(c.unicode())); }

}  // namespace

QValidator::State ExperimentNameValidator::validate(QString& input, int& pos) const
{
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        if (Refused(input[i])) {
            // For "a/b" with the cursor at 3, the slash at 1 lies before it, so the cursor ends at
            // 2 in "ab".
            if (i < pos) --newPos;
            continue;
        }
        kept.append(input[i]);
    }
    input = kept;
    pos = std::max(0, std::min(newPos, static_cast<int>(input.size())));
    // Invalid is not returned, since a line edit rejects such input outright and the user could
    // not pass through an empty or unfinished name.
    return IsCommittable(input) ? Acceptable : Intermediate;
}

bool ExperimentNameValidator::IsCommittable(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    return IsSafePathComponent(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), 250);
}

}  // namespace brennot
