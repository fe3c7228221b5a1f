#pragma once
// The about box: the banner, the program's title and version, its build
// date and copyright, the video encoder's licence lines, the maker's web
// site, support address and licence agreement as links, and the system
// report.

#include <QDialog>

class QLabel;

namespace brennot::frame {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    /// buildDate: eleven characters as the compiler gives them ("Dec 13
    /// 2021"); programFolder ends with '/'. The controls are named by their
    /// numbers ("control1462" ...).
    AboutDialog(const QString& buildDate, const QString& programFolder, QWidget* parent = nullptr);
    /// The target of a link control (1457, 1458, 1096); empty for another.
    QString LinkTarget(int control) const;

private:
    QLabel* Link(int control, const QString& text, const QString& target);
};

}  // namespace brennot::frame
