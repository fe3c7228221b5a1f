#pragma once
// The experiment-name edit's check. The name becomes a folder and file
// name: characters that cannot appear in it are dropped as they are typed
// or pasted, and the whole name is checked as it stands (not empty, not "."
// or "..", no trailing dot or space) before it may be committed.

#include <QValidator>

namespace brennot {

class ExperimentNameValidator : public QValidator {
    Q_OBJECT
public:
    explicit ExperimentNameValidator(QObject* parent = nullptr) : QValidator(parent) {}
    /// Drops the refused characters (the cursor moves back by those before
    /// it); Acceptable for a name that may become a folder, else Intermediate.
    State validate(QString& input, int& pos) const override;
    /// Whether the whole name may be committed.
    static bool IsCommittable(const QString& name);
};

}  // namespace brennot
