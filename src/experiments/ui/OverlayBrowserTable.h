#pragma once
// What the overlay picker and the overlay manager share of an overlay
// browser: the question for another folder of experiments.

#include <functional>

#include <QString>

class QWidget;

namespace brennot {

class OverlayBrowser;

/// The folder of experiments to browse next: from `chooseFolder` when set,
/// else from a folder dialog opened at the browser's folder; empty when
/// cancelled.
QString AskExperimentFolder(QWidget* parent, const std::function<QString()>& chooseFolder,
                            const OverlayBrowser& browser);

}  // namespace brennot
