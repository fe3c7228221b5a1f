/*
 * Builds the dialogs for start/stop conditions, session values, the file name and external
 * equipment, each over a form object that holds the values and the rules. The constructors fill
 * the widgets from the form, and most edits go back into it as they are made, not on OK. The OK
 * button leads to the dialog's accept, where the start/stop and session forms may refuse; the
 * refusal is then shown and the dialog stays open.
 */
#include "app/frame/ui/RecordingDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "app/frame/StartupChecks.h"
#include "settings/SettingRecord.h"

namespace brennot::frame {

DialogBox DefaultDialogBox()
{
    // The warning is modal, so the call returns only after the user has closed it.
    return [](QWidget* parent, const std::string& text) {
        QMessageBox::warning(parent, QString::fromLatin1(kProgramTitle), QString::fromStdString(text));
    };
}

DialogQuestion DefaultDialogQuestion()
{
    return [](QWidget* parent, const std::string& text) {
        // Only the Yes button gives true; closing the box with Escape counts as No.
        return QMessageBox::question(parent, QString::fromLatin1(kProgramTitle), QString::fromStdString(text),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
}

namespace {

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // QDialog::accept is virtual, so OK runs the override of a dialog that has one, with its
    // checks before the closing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// ---- Start/stop conditions -----------------------------------------------------------------

StartStopDialog::StartStopDialog(StartStopForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setWindowTitle(tr("Start/Stop Conditions"));
    auto* layout = new QVBoxLayout(this);
    static const char* const kUnits[3] = {"HH", "MM", "SS"};
    // Index 0 is the start group and 1 the stop group, in groups_, edits_ and combos_ alike.
    for (int g = 0; g < 2; ++g) {
        const bool start = g == 0;
        auto* box = new QGroupBox(start ? tr("Start") : tr("Stop"), this);
        auto* grid = new QGridLayout(box);
        groups_[g] = new QButtonGroup(box);
        // A radio button for each of the condition record's choices.
        const settings::SettingRecord& condition = start ? settings::setting::kStartCondition
                                                         : settings::setting::kStopCondition;
        // The kind serves as index into the choices, as button id and as grid row. The record's
        // range must therefore begin at 0 or above and stay within its choices.
        for (int kind = condition.minimum; kind <= condition.maximum; ++kind) {
            auto* radio = new QRadioButton(tr(condition.choices[static_cast<std::size_t>(kind)].caption), box);
            radio->setObjectName(QStringLiteral("%1Kind%2").arg(start ? "start" : "stop").arg(kind));
            groups_[g]->addButton(radio, kind);
            grid->addWidget(radio, kind, 0);
        }
        auto* times = new QHBoxLayout;
        for (int f = 0; f < 3; ++f) {
            auto* edit = new QLineEdit(box);
            edit->setMaxLength(2);
            edit->setValidator(new QIntValidator(0, 99, edit));
            edit->setFixedWidth(36);
            edit->setObjectName(QStringLiteral("%1Time%2").arg(start ? "start" : "stop").arg(f));
            edit->setText(QString::number(form_.TimeValue(start, static_cast<StartStopForm::Field>(f))));
            // textEdited is sent for the user's typing but not for setText, so the correction
            // below does not call this handler again.
            connect(edit, &QLineEdit::textEdited, this, [this, start, f, edit](const QString& text) {
                const std::string shown = form_.SetTimeText(start, static_cast<StartStopForm::Field>(f),
                                                            text.toStdString());
                // The form answers with the text to show. It is written back only when it differs,
                // because setText would move the cursor to the end at each key.
                if (QString::fromStdString(shown) != text) edit->setText(QString::fromStdString(shown));
            });
            edits_[g][f] = edit;
            times->addWidget(edit);
            times->addWidget(new QLabel(QString::fromLatin1(kUnits[f]), box));
        }
        if (!start) times->addWidget(new QLabel(tr("of Recording"), box));
        times->addStretch();
        // Column 1 holds the time fields in row 1 and the event list in row 2, level with the
        // radio buttons of kinds 1 and 2.
        grid->addLayout(times, 1, 1);
        combos_[g] = new QComboBox(box);
        combos_[g]->setObjectName(QStringLiteral("%1Event").arg(start ? "start" : "stop"));
        for (const std::string& name : form_.InputEvents()) combos_[g]->addItem(QString::fromStdString(name));
        combos_[g]->setCurrentIndex(form_.InputEvent(start));
        // Connected after the first selection is set, so that filling the list does not write to
        // the form.
        connect(combos_[g], &QComboBox::currentIndexChanged, this,
                [this, start](int index) { form_.SetInputEvent(start, index); });
        grid->addWidget(combos_[g], 2, 1);
        // A kind without a button gives null, and then no radio button is checked.
        if (QAbstractButton* checked = groups_[g]->button(form_.Kind(start))) checked->setChecked(true);
        // idClicked comes from clicks only, not from setChecked above, which is why the
        // constructor calls UpdateEnabled itself at its end.
        connect(groups_[g], &QButtonGroup::idClicked, this, [this, start](int kind) {
            form_.SetKind(start, kind);
            UpdateEnabled();
        });
        layout->addWidget(box);
    }
    layout->addWidget(OkCancel(this));
    UpdateEnabled();
}

void StartStopDialog::UpdateEnabled()
{
    for (int g = 0; g < 2; ++g) {
        const bool start = g == 0;
        // The form decides from the chosen kind which inputs count; this only carries its answer
        // to both groups, so it must run after every change of kind.
        for (QLineEdit* edit : edits_[g]) edit->setEnabled(form_.TimeEnabled(start));
        combos_[g]->setEnabled(form_.EventEnabled(start));
    }
}

void StartStopDialog::accept()
{
    // An empty string means accepted; otherwise it is the message for the user, and returning
    // early keeps the dialog open.
    const std::string refusal = form_.Accept();
    if (!refusal.empty()) {
        box(this, refusal);
        return;
    }
    QDialog::accept();
}

// ---- Session values ------------------------------------------------------------------------

SessionValuesDialog::SessionValuesDialog(SessionValuesForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setWindowTitle(QString::fromStdString(form_.title));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(static_cast<int>(form_.rows.size()), 3, this);
    grid_->setObjectName(QStringLiteral("valuesGrid"));
    grid_->setHorizontalHeaderLabels({tr("Name"), tr("Value"), tr("Type")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < static_cast<int>(form_.rows.size()); ++r) {
        const ValueRow& row = form_.rows[static_cast<std::size_t>(r)];
        auto* name = new QTableWidgetItem(QString::fromStdString(row.name));
        // Clearing the editable flag makes the name read-only, and the type below likewise, so the
        // user can change only column 1.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        auto* type = new QTableWidgetItem(QString::fromStdString(row.typeWord));
        type->setFlags(type->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, 0, name);
        grid_->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(row.value)));
        grid_->setItem(r, 2, type);
    }
    // itemChanged is also sent for changes made by code. Connecting after the rows are filled
    // keeps the initial values from being written back to the form.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != 1) return;
        form_.SetValueFromCell(item->row(), item->text().toStdString());
    });
    grid_->setEnabled(form_.GridEnabled());
    if (form_.GridEnabled()) grid_->setCurrentCell(0, 1);
    layout->addWidget(grid_);
    layout->addWidget(new QLabel(tr("Session Comment (Optional)"), this));
    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("sessionComment"));
    comment_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(238, 255, 238); }"));
    comment_->setMaximumHeight(80);
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = comment_->toPlainText();
        // setPlainText sends textChanged again, but the second pass stops here: a text one
        // character over the limit is cut to exactly the limit, which is no longer greater. The
        // length counts UTF-16 units, not bytes.
        if (text.size() > static_cast<int>(SessionValuesForm::kCommentLimit)) {
            comment_->setPlainText(text.left(static_cast<int>(SessionValuesForm::kCommentLimit)));
            // setPlainText puts the cursor at the start, so it is moved back to the end, where
            // typing can go on.
            comment_->moveCursor(QTextCursor::End);
        }
    });
    layout->addWidget(comment_);
    layout->addWidget(OkCancel(this));
    resize(420, 340);
}

void SessionValuesDialog::accept()
{
    std::vector<std::string> cells;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* item = grid_->item(r, 1);
        // A missing item becomes an empty string, so that cells keeps one entry per row and its
        // indices match the form's rows.
        cells.push_back(item ? item->text().toStdString() : std::string());
    }
    std::string refusal;
    // The form gets all cells together with the comment, and fills refusal for the message when it
    // returns false.
    if (!form_.Accept(cells, comment_->toPlainText().toStdString(), &refusal)) {
        box(this, refusal);
        return;
    }
    QDialog::accept();
}

// ---- File name -----------------------------------------------------------------------------

FileNameDialog::FileNameDialog(FileNameForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setWindowTitle(tr("File Name Options"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("File Name :"), this));
    edit_ = new QLineEdit(QString::fromStdString(form_.name), this);
    edit_->setObjectName(QStringLiteral("fileName"));
    edit_->setMinimumWidth(320);
    row->addWidget(edit_);
    layout->addLayout(row);
    layout->addWidget(OkCancel(this));
}

void FileNameDialog::accept()
{
    // The form receives the typed name, a test for existing files and a way to ask the user, so it
    // needs no Qt itself. The dialog closes afterwards, whatever the answer was.
    form_.Accept(
        edit_->text().toStdString(),
        [](const std::filesystem::path& p) {
            std::error_code ec;
            // The overload with an error code does not throw; a path that cannot be examined
            // counts as not existing.
            return std::filesystem::exists(p, ec);
        },
        [this](const std::string& question) { return ask(this, question); });
    QDialog::accept();
}

// ---- Equipment -----------------------------------------------------------------------------

EquipmentDialog::EquipmentDialog(EquipmentForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setWindowTitle(tr("External Equipment"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Select System Type"), this));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("systemType"));
    for (const std::string& c : EquipmentForm::Choices()) combo_->addItem(QString::fromStdString(c));
    // Set before the connection below, so showing the present choice does not select it again in
    // the form.
    combo_->setCurrentIndex(form_.SelectedIndex());
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) { form_.Select(index); });
    layout->addWidget(combo_);
    layout->addWidget(OkCancel(this));
    setMinimumWidth(360);
}

}  // namespace brennot::frame
