#pragma once
// The dialogs that export a recorded video file: the "Extractor"
// (tracking-data CSV, DVT 2.0 and the settings as text, from the file of one
// file source) and "Export Recorded Events for Current Session" (the events
// of a session's recordings per frame or as intervals). Items are dragged
// from the list of what the recording offers to the list of what is
// exported; an export runs on a worker thread whose messages reach the
// dialog through the main frame's queue (OnExportMessage).
//
// Threading: user-interface thread; the worker reads the dialog's own
// recording readers and its copy of the chosen items only.

#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "experiments/RecordingExports.h"
#include "experviews/ExportLists.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace brennot {

namespace zorvui {
class ListCtrlEx;
}

/// What an export dialog asks of the program.
struct RecordingExportHost {
    platform::MessagePoster* poster = nullptr;  ///< the main frame's queue
    std::function<void(const std::string&)> warn;
    std::function<bool(const std::string&)> askYesNo;
    /// A coded line in the program's and the capture log.
    std::function<void(const char* code, const std::string& text)> log;
    /// A save dialog in `folder` proposing `name`; empty when cancelled.
    std::function<std::string(const std::filesystem::path& folder, const std::string& name)> chooseFile;
    /// An export started or ended.
    std::function<void()> exportStateChanged;
};

/// The drag and drop between the two lists of an export dialog.
class ExportListPair : public QObject {
    Q_OBJECT
public:
    ExportListPair(zorvui::ListCtrlEx* available, zorvui::ListCtrlEx* chosen, experviews::ExportLists& lists,
                   QObject* parent);
    /// The rows again from the lists.
    void Refresh();
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Changed();

private:
    zorvui::ListCtrlEx* ListOf(QObject* watched) const;
    zorvui::ListCtrlEx* ListAt(const QPoint& global) const;
    void Drop(const QPoint& global);
    zorvui::ListCtrlEx* available_;
    zorvui::ListCtrlEx* chosen_;
    QObject* availableView_;
    QObject* chosenView_;
    experviews::ExportLists& lists_;
    zorvui::ListCtrlEx* origin_ = nullptr;
    QPoint pressedAt_;
    bool dragging_ = false;
};

/// What the two dialogs share: the lists, the progress, the worker and the
/// checks of an output file.
class RecordingExportDialog : public QDialog {
    Q_OBJECT
public:
    RecordingExportDialog(RecordingExportHost host, QWidget* parent);
    ~RecordingExportDialog() override;
    experviews::ExportLists& Lists() { return lists_; }
    zorvui::ListCtrlEx* AvailableList() const { return available_; }
    zorvui::ListCtrlEx* ChosenList() const { return chosen_; }
    QPushButton* StopButton() const { return stop_; }
    QProgressBar* Progress() const { return progress_; }
    bool IsExporting() const { return runner_.IsRunning(); }
    /// Message 1037 from the worker.
    virtual void OnExportMessage(std::uint64_t wParam) = 0;
    /// Esc and the close box do nothing while an export runs.
    void reject() override;

protected:
    /// "Bad file name." for an empty name, the question for an existing
    /// file, and C995 when it cannot be written; true when it may be written.
    bool CheckOutput(const std::filesystem::path& path, bool checkName = true);
    void ReportWriteFailure(const std::string& why);
    /// Starts `work` with the progress shown; false (said) without a thread.
    bool StartExport(std::function<bool(RecordingExportJob&, std::string*)> work);
    /// After the end message: the worker waited for, its failure said.
    void EndExport();
    virtual void ExportStateChanged(bool exporting) = 0;
    void ListsChanged();

    RecordingExportHost host_;
    experviews::ExportLists lists_;
    zorvui::ListCtrlEx* available_ = nullptr;
    zorvui::ListCtrlEx* chosen_ = nullptr;
    ExportListPair* pair_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* started_ = nullptr;
    RecordingExportRunner runner_;
    std::string workError_;
    bool workFailed_ = false;
};

/// The recording the Extractor works on, as the frame found it.
struct ExtractorInputs {
    std::filesystem::path video;
    TrackingType tracking = TrackingType::kNone;
    ExportScale scale;
    /// Writes the settings text of a record set (the settings' own writer).
    std::function<bool(const std::filesystem::path&, const StructSet&, std::string*)> writeSettings;
};

class ExtractorDialog : public RecordingExportDialog {
    Q_OBJECT
public:
    ExtractorDialog(ExtractorInputs inputs, RecordingExportHost host, QWidget* parent = nullptr);
    ~ExtractorDialog() override;
    QLineEdit* SettingsName() const { return settingsName_; }
    QLineEdit* DataName() const { return dataName_; }
    QComboBox* Precision() const { return precision_; }
    QPushButton* ExtractData() const { return extractData_; }
    QPushButton* MakeDvt() const { return makeDvt_; }
    QPushButton* ExtractSettings() const { return extractSettings_; }
    std::string DvtName() const { return dvtName_; }
    void OnExportMessage(std::uint64_t wParam) override;

    void OnExtractData();
    void OnMakeDvt();
    void OnExtractSettings();

private:
    void ExportStateChanged(bool exporting) override;
    ExtractorInputs inputs_;
    RecordingFile file_;
    bool fileOpen_ = false;
    std::atomic<int> decimals_{2};
    std::string dvtName_;
    QLineEdit* video_ = nullptr;
    QLineEdit* settingsName_ = nullptr;
    QLineEdit* dataName_ = nullptr;
    QComboBox* precision_ = nullptr;
    QPushButton* extractSettings_ = nullptr;
    QPushButton* extractData_ = nullptr;
    QPushButton* makeDvt_ = nullptr;
    QPushButton* close_ = nullptr;
};

/// The session's recordings the event export reads, as the frame found them.
struct EventExportInputs {
    /// Slot 0 the behaviour source, 1 to 3 the 465, 560 and 410 nm sources:
    /// its source index (-1 none) and its recorded file (empty: not read).
    std::array<int, 4> source{0, -1, -1, -1};
    std::array<std::filesystem::path, 4> video;
    ExportScale scale;
    std::filesystem::path resultsFolder;
    /// "...Session%d_%d" without the folder.
    std::string baseName;
};

class EventExportDialog : public RecordingExportDialog {
    Q_OBJECT
public:
    EventExportDialog(EventExportInputs inputs, RecordingExportHost host, QWidget* parent = nullptr);
    ~EventExportDialog() override;
    QPushButton* ExportData() const { return exportData_; }
    QPushButton* ExportIntervals() const { return exportIntervals_; }
    void OnExportMessage(std::uint64_t wParam) override;

    void OnExportData();
    void OnExportIntervals();

private:
    void Export(bool intervals);
    void ExportStateChanged(bool exporting) override;
    EventExportInputs inputs_;
    std::array<std::unique_ptr<RecordingFile>, 4> files_;
    EventSources sources_;
    RecordingAge age_ = RecordingAge::kUnknown;
    QPushButton* exportData_ = nullptr;
    QPushButton* exportIntervals_ = nullptr;
};

}  // namespace brennot
