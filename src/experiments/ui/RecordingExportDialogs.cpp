/*
 * Exports data from recordings through two dialogs built on one base. ExportListPair turns mouse
 * and key events on two list views into changes of an ExportLists model, then refills both views
 * and emits Changed, which updates the buttons. An export goes through CheckOutput and
 * StartExport, which hands a closure to runner_; the job's notifications come back through
 * OnExportMessage, which moves the progress bar and at the end calls EndExport. The closures use
 * the open recordings held by the dialogs, so a dialog has to stop and finish the runner before
 * its members go.
 */
#include "experiments/ui/RecordingExportDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <system_error>

#include "zorvui/ui/ListCtrlEx.h"

namespace brennot {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCannotWrite =
    "Cannot write to the file. The file might be opened by other application. Please close the file first.";

// Both lists have a single column and allow several selected rows, so one drag or one Delete can
// take them all.
zorvui::ListCtrlEx* MakeList(const QString& heading, const QString& name, QWidget* parent)
{
    auto* list = new zorvui::ListCtrlEx(parent);
    list->setObjectName(name);
    list->Rows().SetColumns({heading});
    list->SetGridLines(true);
    list->SetFullRowSelect(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The dialog drags the rows itself, so that a drop lands where the
    // cursor is in either list.
    list->setDragEnabled(false);
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return list;
}

// Push buttons in a QDialog are auto-default, so Enter could press one of them and start an export
// by accident. Switching that off leaves Enter to a button made default explicitly, such as Close
// in the Extractor.
QPushButton* MakeButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Counts on the single column: a second one would list a row once per selected cell. The order is
// the selection model's and need not run from top to bottom; nothing selected gives an empty
// vector.
std::vector<int> SelectedRows(const zorvui::ListCtrlEx* list)
{
    std::vector<int> rows;
    for (const QModelIndex& i : list->selectionModel()->selectedIndexes()) rows.push_back(i.row());
    return rows;
}

/// Whether the file can be written, leaving an existing one as it is and
/// no new one behind.
bool Writable(const fs::path& path)
{
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    // "r+b" opens without truncating but fails on a missing file; "wb" creates one but would empty
    // a file that exists. Hence the choice by `existed`, and the removal below of a file made just
    // for this trial.
    std::FILE* f = std::fopen(path.c_str(), existed ? "r+b" : "wb");
    if (!f) return false;
    std::fclose(f);
    if (!existed) fs::remove(path, ec);
    return true;
}

}  // namespace

// ---- the lists --------------------------------------------------------------------

ExportListPair::ExportListPair(zorvui::ListCtrlEx* available, zorvui::ListCtrlEx* chosen,
                               experviews::ExportLists& lists, QObject* parent)
    : QObject(parent),
      available_(available),
      chosen_(chosen),
      availableView_(available->viewport()),
      chosenView_(chosen->viewport()),
      lists_(lists)
{
    // Both objects are watched because mouse events go to the viewport while key events go to the
    // list itself.
    for (zorvui::ListCtrlEx* l : {available_, chosen_}) {
        l->viewport()->installEventFilter(this);
        l->installEventFilter(this);
    }
}

void ExportListPair::Refresh()
{
    // Rebuilds a view from scratch, so its selection is lost. Row n then stands for item n of
    // lists_, which is why selected row numbers can be passed straight to Add, Remove and Move.
    auto fill = [](zorvui::ListCtrlEx* list, const std::vector<ExtractItem>& items) {
        // Deletes from the bottom until DeleteRow answers false; the loop relies on that answer
        // for row -1, which is what an empty list asks for.
        while (list->DeleteRow(list->RowCount() - 1, false)) {}
        for (const ExtractItem& it : items) {
            zorvui::ListRowsModel::Row row;
            row.cells = {QString::fromStdString(it.label)};
            // A taken item is shown grey instead of being left out, which keeps view rows and item
            // numbers in step.
            row.greyed = it.taken;
            list->Rows().AddRow(row);
        }
    };
    fill(available_, lists_.Available());
    fill(chosen_, lists_.Chosen());
}

zorvui::ListCtrlEx* ExportListPair::ListOf(QObject* watched) const
{
    // By the pointers kept: a list being destroyed is not called into.
    if (watched == available_ || watched == availableView_) return available_;
    if (watched == chosen_ || watched == chosenView_) return chosen_;
    return nullptr;
}

// Tests the viewports only, so a point over a heading or outside both lists gives null and a drop
// there does nothing.
zorvui::ListCtrlEx* ExportListPair::ListAt(const QPoint& global) const
{
    for (zorvui::ListCtrlEx* l : {available_, chosen_})
        if (l->isVisible() && l->viewport()->rect().contains(l->viewport()->mapFromGlobal(global))) return l;
    return nullptr;
}

// Needs origin_ to be set. Available to chosen adds, chosen to available removes, and chosen to
// chosen moves within the list.
void ExportListPair::Drop(const QPoint& global)
{
    zorvui::ListCtrlEx* target = ListAt(global);
    // Offered items go only to the chosen list.
    if (!target || (origin_ == available_ && target == available_)) return;
    // Over the empty space below the last row no index is found and this is -1, so Add and Move
    // have to accept it as a position.
    const int at = target->indexAt(target->viewport()->mapFromGlobal(global)).row();
    const std::vector<int> rows = SelectedRows(origin_);
    if (origin_ == available_)
        lists_.Add(rows, at);
    else if (target == available_)
        lists_.Remove(rows);
    else
        lists_.Move(rows, at);
    // The views are refilled before the signal, so its receivers find them matching lists_.
    Refresh();
    emit Changed();
}

// Follows a drag from press to release. Returning true keeps an event from the view; presses,
// moves before a drag starts and plain clicks are passed on, so ordinary selection still works.
bool ExportListPair::eventFilter(QObject* watched, QEvent* event)
{
    zorvui::ListCtrlEx* list = ListOf(watched);
    if (!list) return false;
    switch (event->type()) {
    case QEvent::Destroy:
    case QEvent::DeferredDelete: return false;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) {
            // Only remembers where the press began; the view gets the event afterwards and makes
            // the selection that a drag will carry.
            origin_ = list;
            pressedAt_ = m->globalPosition().toPoint();
            dragging_ = false;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (!origin_ || !(m->buttons() & Qt::LeftButton)) return false;
        // A drag starts only after the platform's start distance and with something selected, so a
        // slightly shaky click stays a click. With a distance of 10, a move of 6 across and 4 down
        // counts 6 + 4 = 10 and starts it.
        if (!dragging_ &&
            (m->globalPosition().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance() &&
            !SelectedRows(origin_).empty())
            dragging_ = true;
        if (!dragging_) return false;
        zorvui::ListCtrlEx* over = ListAt(m->globalPosition().toPoint());
        const bool allowed = over && !(origin_ == available_ && over == available_);
        // The cursor is set on the origin's viewport, because the widget that was pressed keeps
        // receiving the moves until the release, even over the other list.
        origin_->viewport()->setCursor(allowed ? Qt::ArrowCursor : Qt::ForbiddenCursor);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        // Worked out before the state is cleared below, since Drop still reads origin_ and the
        // return value has to tell a drop from a click.
        const bool dropped = dragging_ && origin_ && m->button() == Qt::LeftButton;
        if (dropped) {
            origin_->viewport()->unsetCursor();
            Drop(m->globalPosition().toPoint());
        }
        dragging_ = false;
        origin_ = nullptr;
        return dropped;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Delete && list == chosen_ && !SelectedRows(chosen_).empty()) {
            // Read before Refresh, which loses the selection. With rows 0 to 3 and row 1 removed,
            // the former row 2 is now row 1 and gets selected, so Delete can be pressed again.
            const int current = chosen_->SelectedRow();
            lists_.Remove(SelectedRows(chosen_));
            Refresh();
            // The row now in the removed one's place stays selected.
            chosen_->SelectRow(current, true);
            emit Changed();
            return true;
        }
        return false;
    }
    default: return false;
    }
}

// ---- what the dialogs share ----------------------------------------------------

RecordingExportDialog::RecordingExportDialog(RecordingExportHost host, QWidget* parent)
    : QDialog(parent), host_(std::move(host))
{
    setSizeGripEnabled(true);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 100);
    progress_->hide();
    // The base creates the progress bar and Stop, and the derived dialogs place them in their own
    // layouts.
    stop_ = MakeButton(tr("Stop"), QStringLiteral("stop"), this);
    stop_->setEnabled(false);
    connect(stop_, &QPushButton::clicked, this, [this] { runner_.Stop(); });
    // The job's notifications leave through the host's poster. They have to come back to
    // OnExportMessage, since EndExport is called only from there.
    runner_.Job().notify = host_.poster;
}

// A derived destructor has already made the same two calls by now, so both have to cope with a
// runner that is idle.
RecordingExportDialog::~RecordingExportDialog()
{
    runner_.Stop();
    runner_.Finish();
}

void RecordingExportDialog::reject()
{
    // Escape and the window's close button both end in reject, so neither can close the dialog
    // during an export.
    if (runner_.IsRunning()) return;
    QDialog::reject();
}

// The log gets the reason in parentheses, or none when it is empty; the warning carries only the
// code and the general text.
void RecordingExportDialog::ReportWriteFailure(const std::string& why)
{
    if (host_.log) host_.log("C995", std::string(kCannotWrite) + (why.empty() ? "" : " (" + why + ")"));
    if (host_.warn) host_.warn(std::string("C995 ") + kCannotWrite);
}

// Checks in order the name, the consent to replace and a trial opening, so an unusable file shows
// before any export begins. A caller that has already ruled out an empty name passes false for
// checkName.
bool RecordingExportDialog::CheckOutput(const fs::path& path, bool checkName)
{
    if (checkName && path.empty()) {
        if (host_.warn) host_.warn("Bad file name.");
        return false;
    }
    std::error_code ec;
    // An existing file needs a yes; without an askYesNo in the host the answer counts as no.
    if (fs::exists(path, ec) && !(host_.askYesNo && host_.askYesNo("File exists already. Replace?"))) return false;
    if (!Writable(path)) {
        ReportWriteFailure(path.string());
        return false;
    }
    return true;
}

bool RecordingExportDialog::StartExport(std::function<bool(RecordingExportJob&, std::string*)> work)
{
    // Cleared before Start, because the work may set them as soon as it runs and the result of an
    // earlier export must not be reported again.
    workFailed_ = false;
    workError_.clear();
    std::string error;
    const bool started = runner_.Start(
        [this, work = std::move(work)](RecordingExportJob& job) {
            std::string why;
            if (!work(job, &why)) {
                // The failure is only noted here; EndExport reports it once the work has finished,
                // so the work itself opens no message.
                workError_ = why;
                workFailed_ = true;
            }
        },
        &error);
    // Nothing in the window has changed yet, so a failed start needs no undoing.
    if (!started) {
        if (host_.warn) host_.warn("The export could not be started: " + error);
        return false;
    }
    progress_->setValue(0);
    progress_->show();
    if (started_) started_->show();
    stop_->setEnabled(true);
    ExportStateChanged(true);
    if (host_.exportStateChanged) host_.exportStateChanged();
    return true;
}

void RecordingExportDialog::EndExport()
{
    // Finish comes first: only when the work is over can workFailed_ and workError_ be read
    // reliably.
    runner_.Finish();
    stop_->setEnabled(false);
    progress_->setValue(0);
    progress_->hide();
    if (started_) started_->hide();
    ExportStateChanged(false);
    if (host_.exportStateChanged) host_.exportStateChanged();
    // Reported last, so that the controls and the host are already back to the idle state when the
    // warning appears.
    if (workFailed_) ReportWriteFailure(workError_);
}

// Passes on the real running state, so changing the lists during an export does not enable the
// export buttons.
void RecordingExportDialog::ListsChanged() { ExportStateChanged(runner_.IsRunning()); }

// ---- the Extractor ------------------------------------------------------------------

ExtractorDialog::ExtractorDialog(ExtractorInputs inputs, RecordingExportHost host, QWidget* parent)
    : RecordingExportDialog(std::move(host), parent), inputs_(std::move(inputs))
{
    setWindowTitle(tr("Extractor"));
    setObjectName(QStringLiteral("extractor"));
    auto* grid = new QGridLayout(this);
    video_ = new QLineEdit(this);
    video_->setReadOnly(true);
    video_->setObjectName(QStringLiteral("video"));
    settingsName_ = new QLineEdit(this);
    settingsName_->setObjectName(QStringLiteral("settingsName"));
    dataName_ = new QLineEdit(this);
    dataName_->setObjectName(QStringLiteral("dataName"));
    grid->addWidget(new QLabel(tr("Name of Source AVI File "), this), 0, 0);
    grid->addWidget(video_, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Settings File Name"), this), 1, 0);
    grid->addWidget(settingsName_, 1, 1, 1, 2);
    extractSettings_ = MakeButton(tr("Extract Settings"), QStringLiteral("extractSettings"), this);
    grid->addWidget(extractSettings_, 1, 3);
    grid->addWidget(new QLabel(tr("Data File Name"), this), 2, 0);
    grid->addWidget(dataName_, 2, 1, 1, 3);
    available_ = MakeList(tr("Available Data"), QStringLiteral("available"), this);
    chosen_ = MakeList(tr("Data to Extract"), QStringLiteral("chosen"), this);
    grid->addWidget(available_, 3, 0, 1, 2);
    grid->addWidget(chosen_, 3, 2, 1, 2);
    auto* precisionRow = new QHBoxLayout;
    precisionRow->addWidget(new QLabel(tr("Data Precision"), this));
    precision_ = new QComboBox(this);
    precision_->setObjectName(QStringLiteral("precision"));
    precision_->addItems({QStringLiteral("2"), QStringLiteral("3")});
    precisionRow->addWidget(precision_);
    precisionRow->addStretch();
    grid->addLayout(precisionRow, 4, 0, 1, 2);
    extractData_ = MakeButton(tr("Extract Data"), QStringLiteral("extractData"), this);
    makeDvt_ = MakeButton(tr("Make DVT 2.0"), QStringLiteral("makeDvt"), this);
    close_ = new QPushButton(tr("Close"), this);
    close_->setObjectName(QStringLiteral("close"));
    close_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {extractData_, makeDvt_, stop_, close_}) buttons->addWidget(b);
    grid->addLayout(buttons, 4, 2, 1, 2);
    started_ = new QLabel(tr("Data extraction started ..."), this);
    started_->hide();
    grid->addWidget(started_, 5, 0, 1, 2);
    grid->addWidget(progress_, 5, 2, 1, 2);
    resize(640, 470);

    pair_ = new ExportListPair(available_, chosen_, lists_, this);
    connect(pair_, &ExportListPair::Changed, this, [this] { ListsChanged(); });
    connect(extractData_, &QPushButton::clicked, this, [this] { OnExtractData(); });
    connect(makeDvt_, &QPushButton::clicked, this, [this] { OnMakeDvt(); });
    connect(extractSettings_, &QPushButton::clicked, this, [this] { OnExtractSettings(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    // Index 1 is the entry "3"; any other index, including -1 for none, gives two decimals.
    connect(precision_, &QComboBox::currentIndexChanged, this, [this](int i) { decimals_ = i == 1 ? 3 : 2; });
    // Connected before the data name is first filled in below, so that setting it also derives
    // dvtName_. Later edits of the field keep the two in step.
    connect(dataName_, &QLineEdit::textChanged, this,
            [this](const QString& t) { dvtName_ = DvtNameOf(t.toStdString()); });

    std::string error;
    // An empty path is not an error: Open is skipped, `error` stays empty, and the dialog appears
    // without a warning but with its export buttons disabled.
    fileOpen_ = !inputs_.video.empty() && file_.Open(inputs_.video, &error);
    if (fileOpen_) {
        const std::string path = inputs_.video.string();
        video_->setText(QString::fromStdString(path));
        // The names follow the video's without its extension.
        const std::string stem = path.size() >= 4 ? path.substr(0, path.size() - 4) : path;
        // The last four characters are cut, which suits a dot and three letters: "run1.avi" gives
        // "run1", then "run1Set.txt" and "run1Dat.csv".
        settingsName_->setText(QString::fromStdString(stem + "Set.txt"));
        dataName_->setText(QString::fromStdString(stem + "Dat.csv"));
        lists_.SetAvailable(BuildExtractItems(file_.Settings(), file_.Values(), inputs_.tracking, 0));
        pair_->Refresh();
    } else if (!error.empty() && host_.warn) {
        host_.warn(error);
    }
    ExportStateChanged(false);
}

// The work reads file_, a member of this class that is gone by the time the base destructor runs,
// so the runner has to be finished here.
ExtractorDialog::~ExtractorDialog()
{
    runner_.Stop();
    runner_.Finish();
}

// Only Extract Data depends on the chosen items; the other two exports need just the open
// recording. Close is disabled because it calls accept, which the check in reject does not cover.
void ExtractorDialog::ExportStateChanged(bool exporting)
{
    close_->setEnabled(!exporting);
    extractData_->setEnabled(!exporting && fileOpen_ && lists_.CanExport());
    makeDvt_->setEnabled(!exporting && fileOpen_);
    extractSettings_->setEnabled(!exporting && fileOpen_);
}

void ExtractorDialog::OnExtractData()
{
    if (!fileOpen_ || IsExporting() || !lists_.CanExport()) return;
    const fs::path path = dataName_->text().toStdString();
    if (!CheckOutput(path)) return;
    // The items are copied into the closure, so the lists can be changed while the export runs
    // without affecting it.
    const std::vector<ExtractItem> items = lists_.Chosen();
    const ExportScale scale = inputs_.scale;
    const RecordingAge age = AgeOfRecording(file_.Version());
    StartExport([this, items, scale, age, path](RecordingExportJob& job, std::string* error) {
        return ExportTrackCsv(file_, items, scale, age, decimals_, path, job, error);
    });
}

// Uses the name derived from the data file's and ignores the lists, so it works with nothing
// chosen.
void ExtractorDialog::OnMakeDvt()
{
    if (!fileOpen_ || IsExporting()) return;
    const fs::path path = dvtName_;
    if (!CheckOutput(path)) return;
    const TrackingType tracking = inputs_.tracking;
    const int width = file_.Width();
    StartExport([this, tracking, width, path](RecordingExportJob& job, std::string* error) {
        return ExportDvt(file_, tracking, width, path, job, error);
    });
}

// Writes directly instead of through the runner, so there is no progress and no Stop, and a
// failure is reported at once. Without a writeSettings function the button does nothing.
void ExtractorDialog::OnExtractSettings()
{
    if (!fileOpen_ || IsExporting() || !inputs_.writeSettings) return;
    const fs::path path = settingsName_->text().toStdString();
    if (!CheckOutput(path)) return;
    std::string error;
    if (!inputs_.writeSettings(path, file_.Settings(), &error)) ReportWriteFailure(error);
}

void ExtractorDialog::OnExportMessage(std::uint64_t wParam)
{
    // Drops messages that arrive after EndExport. The runner has to count as exporting until
    // Finish is called, or the end message itself would be dropped here.
    if (!IsExporting()) return;
    // The message only says that there is progress; the value is read from the job.
    if (wParam == kExtractProgress) progress_->setValue(runner_.Job().Percent());
    if (wParam == kExtractEnded) EndExport();
}

// ---- the event export ----------------------------------------------------------

EventExportDialog::EventExportDialog(EventExportInputs inputs, RecordingExportHost host, QWidget* parent)
    : RecordingExportDialog(std::move(host), parent), inputs_(std::move(inputs))
{
    setWindowTitle(tr("Export Recorded Events for Current Session"));
    setObjectName(QStringLiteral("eventExport"));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    available_ = MakeList(tr("Available Events"), QStringLiteral("available"), this);
    chosen_ = MakeList(tr("Events to Export"), QStringLiteral("chosen"), this);
    lists->addWidget(available_);
    lists->addWidget(chosen_);
    layout->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    exportData_ = MakeButton(tr("Export Event Data per Frame"), QStringLiteral("exportData"), this);
    exportIntervals_ = MakeButton(tr("Export Event Intervals"), QStringLiteral("exportIntervals"), this);
    for (QPushButton* b : {exportData_, exportIntervals_, stop_}) buttons->addWidget(b);
    layout->addLayout(buttons);
    started_ = new QLabel(tr("Data export started ..."), this);
    started_->hide();
    layout->addWidget(started_);
    layout->addWidget(progress_);
    resize(560, 420);

    pair_ = new ExportListPair(available_, chosen_, lists_, this);
    connect(pair_, &ExportListPair::Changed, this, [this] { ListsChanged(); });
    connect(exportData_, &QPushButton::clicked, this, [this] { OnExportData(); });
    connect(exportIntervals_, &QPushButton::clicked, this, [this] { OnExportIntervals(); });

    // Only the slots whose recording the frame found are read.
    for (std::size_t s = 0; s < files_.size(); ++s) {
        // A skipped slot keeps its empty entries in files_ and sources_.
        if (inputs_.video[s].empty() || inputs_.source[s] < 0) continue;
        auto file = std::make_unique<RecordingFile>();
        std::string error;
        if (!file->Open(inputs_.video[s], &error)) {
            if (host_.warn) host_.warn(error);
            // A recording that cannot be opened costs only its own slot; the others are still
            // read.
            continue;
        }
        sources_.source[s] = inputs_.source[s];
        // sources_ holds plain pointers into the recording that files_ owns. Moving the unique_ptr
        // below does not move the object, so they stay valid as long as files_[s] is kept.
        sources_.frames[s] = file.get();
        sources_.settings[s] = &file->Settings();
        files_[s] = std::move(file);
    }
    // The first slot decides: its version gives the age used for the whole export, and without it
    // the lists stay empty even if other slots were opened.
    if (files_[0]) {
        age_ = AgeOfRecording(files_[0]->Version());
        lists_.SetAvailable(BuildEventItems(sources_));
        pair_->Refresh();
    }
    ExportStateChanged(false);
}

// The work reads sources_, which points into files_, so it has to be over before either is
// destroyed.
EventExportDialog::~EventExportDialog()
{
    runner_.Stop();
    runner_.Finish();
}

void EventExportDialog::ExportStateChanged(bool exporting)
{
    exportData_->setEnabled(!exporting && lists_.CanExport());
    exportIntervals_->setEnabled(!exporting && lists_.CanExport());
}

void EventExportDialog::OnExportData() { Export(false); }

void EventExportDialog::OnExportIntervals() { Export(true); }

// Serves both buttons. The order matters: the item check comes before the file is asked for, so
// the user does not choose a name in vain.
void EventExportDialog::Export(bool intervals)
{
    if (IsExporting() || !lists_.CanExport() || !files_[0]) return;
    if (intervals && !IntervalsApplicable(lists_.Chosen())) {
        if (host_.warn) host_.warn("Intervals are not applicable to the Nth frame event.");
        return;
    }
    const std::string name = inputs_.baseName + (intervals ? "_EventIntervals" : "_EventData");
    // With no file chooser in the host this is empty, which counts as cancelled.
    const std::string picked = host_.chooseFile ? host_.chooseFile(inputs_.resultsFolder, name) : std::string();
    if (picked.empty()) return;
    fs::path path = picked;
    // Added before CheckOutput, so the question about replacing concerns the file really written:
    // "run1_EventData" becomes "run1_EventData.csv", while "run1.txt" is kept.
    if (!path.has_extension()) path += ".csv";
    if (!CheckOutput(path, false)) return;
    const std::vector<ExtractItem> items = lists_.Chosen();
    const ExportScale scale = inputs_.scale;
    const RecordingAge age = age_;
    StartExport([this, items, scale, age, path, intervals](RecordingExportJob& job, std::string* error) {
        return intervals ? ExportEventIntervals(sources_, items, path, job, error)
                         : ExportEventData(sources_, items, scale, age, path, job, error);
    });
}

void EventExportDialog::OnExportMessage(std::uint64_t wParam)
{
    if (!IsExporting()) return;
    // Either export reports through its own progress message, but both finish with the same one.
    if (wParam == kEventDataProgress || wParam == kEventIntervalProgress) progress_->setValue(runner_.Job().Percent());
    if (wParam == kEventExportEnded) EndExport();
}

}  // namespace brennot
