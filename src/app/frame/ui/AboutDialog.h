#pragma once
// The about box: product, version, build date and the program's folder.

#include <QDialog>

namespace brennot::frame {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    /// buildDate: eleven characters as the compiler gives them ("Dec 13 2021").
    AboutDialog(const QString& buildDate, const QString& programFolder, QWidget* parent = nullptr);
};

}  // namespace brennot::frame
