#pragma once
// What the overlay picker and the overlay manager show of an overlay
// browser the same way: the table of overlays, the browsing rows in it and
// the question for another folder of experiments.

#include <functional>

#include <QString>

class QStandardItemModel;
class QTableView;
class QWidget;

namespace brennot {

class OverlayBrowser;

/// A table of `model` named `name`: whole rows, one at a time, the last
/// column stretched, no row headers.
QTableView* MakeOverlayTable(QStandardItemModel* model, QWidget* parent, const char* name);

/// The browser's rows into `model` (name, comment), in place of what it
/// held; an experiment's heading row in bold.
void FillBrowsingRows(QStandardItemModel& model, const OverlayBrowser& browser);

/// The folder of experiments to browse next: from `chooseFolder` when set,
/// else from a folder dialog opened at the browser's folder; empty when
/// cancelled.
QString AskExperimentFolder(QWidget* parent, const std::function<QString()>& chooseFolder,
                            const OverlayBrowser& browser);

}  // namespace brennot
