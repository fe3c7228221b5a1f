/*
 * Edits a form object owned by the caller through a set of widgets. Changes to descriptors,
 * variables and the basis go to the form at once, and the widgets are then refreshed from it;
 * name, comment and source count are copied only at OK. The form decides what is allowed: it
 * answers with a refusal text, where an empty one means success, and the dialog shows that text.
 * The descriptor grid reports back through a small host object, while the variable table uses Qt
 * signals that are held off while the table is filled.
 */
#include "experiments/ui/NewExperimentDialog.h"
#include "experiments/ui/ExperimentNameValidator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/CLocale.h"
#include "zorvui/ui/GridView.h"

namespace brennot {

/// The descriptor grid's reports go to the form.
class NewExperimentDialog::DescriptorHost : public experviews::ExperDescriptGridHost {
public:
    explicit DescriptorHost(NewExperimentDialog& d) : d_(d) {}
    void SelectDescriptorRow(int row) override
    {
        d_.descriptorRow_ = row;
        // The grid is built before the Delete button, hence the null test. The upper bound keeps
        // Delete off for a row that has no descriptor behind it.
        if (d_.deleteDescriptor_) d_.deleteDescriptor_->setEnabled(row >= 0 && row < d_.form_.DescriptorCount());
    }
    // The row being edited is left out, so entering its own name again is no clash. The comparison
    // is exact: "Age" and "age" count as different names here.
    bool DescriptorNameTaken(int row, const std::string& name) const override
    {
        for (int i = 0; i < d_.form_.DescriptorCount(); ++i)
            if (i != row && d_.form_.Descriptor(i).GetName() == name) return true;
        return false;
    }
    void RenameDescriptor(int row, const std::string& name) override { d_.form_.SetDescriptorName(row, name); }
    void SetDescriptorValue(const std::string& text, int row) override { d_.form_.SetDescriptorValue(row, text); }
    void ShowMessage(const std::string& text) override { d_.Tell(text); }

private:
    NewExperimentDialog& d_;
};

namespace {

constexpr int kCommentLimit = static_cast<int>(kCommentChars);

QString Text(const std::string& s) { return QString::fromStdString(s); }

QString TypeName(const HZN_BasicDescr& d) { return d.GetType() == kDescrText ? QStringLiteral("Text") : "Numeric"; }

// Makes an empty table with whole-row, single selection, so that the variables' Delete has one row
// to act on.
QTableWidget* Grid(QWidget* parent, const QString& id, const QStringList& columns)
{
    auto* g = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    g->setObjectName(id);
    g->setHorizontalHeaderLabels(columns);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setVisible(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

QPushButton* Button(QWidget* parent, const QString& id, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    b->setToolTip(tip);
    // Push buttons in a QDialog are auto-default unless told otherwise; an Add or Delete button
    // with the focus would then take the Enter key from OK.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Members are destroyed before the QWidget base deletes its children, so the view, left to its
// parent, would outlive the grid it refers to. Deleting it here also removes it from the parent's
// child list, so it is not deleted twice.
NewExperimentDialog::~NewExperimentDialog()
{
    delete descriptors_;  // before the grid it shows
}

NewExperimentDialog::NewExperimentDialog(NewExperimentForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setWindowTitle(tr("Add New Experiment"));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(tr("Experiment Name:"), this));
    name_ = new QLineEdit(Text(form_.name), this);
    name_->setObjectName(QStringLiteral("c1106"));
    // Counts UTF-16 units, each at most three bytes in UTF-8, so a full name takes at most 120
    // bytes and stays below the validator's limit of 250.
    name_->setMaxLength(40);
    name_->setValidator(new ExperimentNameValidator(name_));
    layout->addWidget(name_);

    auto* sourcesRow = new QHBoxLayout;
    auto* sourcesLabel = new QLabel(tr("Default Number of Sources for New Experiment in File Mode:"), this);
    sourcesLabel->setObjectName(QStringLiteral("c1150"));
    sources_ = new QComboBox(this);
    sources_->setObjectName(QStringLiteral("c1112"));
    for (int i = 1; i <= form_.SourceCount(); ++i) sources_->addItem(QString::number(i));
    // Entry n sits at index n - 1, and the default is clamped to the list: with 4 sources, a
    // default of 6 selects index 3 ("4") and a default of 0 selects index 0 ("1"). accept() adds
    // the 1 back.
    sources_->setCurrentIndex(std::max(0, std::min(form_.defaultSources, form_.SourceCount()) - 1));
    sourcesLabel->setEnabled(form_.SourcesListEnabled());
    sources_->setEnabled(form_.SourcesListEnabled());
    sourcesRow->addWidget(sourcesLabel);
    sourcesRow->addWidget(sources_);
    layout->addLayout(sourcesRow);

    auto* basedGroup = new QGroupBox(tr("Base New Experiment on"), this);
    basedGroup->setObjectName(QStringLiteral("c1155"));
    auto* basedLayout = new QGridLayout(basedGroup);
    basedOn_ = new QComboBox(basedGroup);
    basedOn_->setObjectName(QStringLiteral("c1114"));
    // The order must match the form's basis constants, because BasedOnChanged passes the index
    // straight to SetBasedOn.
    basedOn_->addItems({tr("Factory Defaults"), tr("Overlay"), tr("Settings File")});
    browse_ = Button(basedGroup, QStringLiteral("c1108"), tr("Browse ..."), QString());
    basedOnText_ = new QLabel(basedGroup);
    basedOnText_->setObjectName(QStringLiteral("c1156"));
    basedOnText_->setWordWrap(true);
    basedLayout->addWidget(basedOn_, 0, 0);
    basedLayout->addWidget(browse_, 0, 1);
    basedLayout->addWidget(basedOnText_, 1, 0, 1, 2);
    layout->addWidget(basedGroup);
    // The form is put on the basis the new combo box shows, whatever it held before. The signal is
    // connected only afterwards, so filling the box does not call BasedOnChanged.
    form_.SetBasedOn(NewExperimentForm::kFactoryDefaults);
    browse_->setEnabled(false);
    basedOnText_->setText(Text(form_.BasedOnText()));
    connect(basedOn_, &QComboBox::currentIndexChanged, this, &NewExperimentDialog::BasedOnChanged);
    connect(browse_, &QPushButton::clicked, this, &NewExperimentDialog::Browse);

    layout->addWidget(new QLabel(tr("Experiment Descriptors"), this));
    // Built in order of dependence: the grid takes a reference to the host, and the view one to
    // the grid.
    descriptorHost_ = std::make_unique<DescriptorHost>(*this);
    descriptorGrid_ = std::make_unique<experviews::UGExperDescriptGrid>(*descriptorHost_);
    descriptors_ = new zorvui::GridView(*descriptorGrid_, this);
    descriptors_->setObjectName(QStringLiteral("c1090"));
    layout->addWidget(descriptors_);
    auto* dRow = new QHBoxLayout;
    auto* addText = Button(this, QStringLiteral("c1107"), tr("Add Text"), tr("Add text descriptor to the experiment"));
    auto* addNumber = Button(this, QStringLiteral("c1109"), tr("Add Numeric"),
                             tr("Add numeric descriptor for the experiment"));
    deleteDescriptor_ = Button(this, QStringLiteral("c1115"), tr("Delete"),
                               tr("Delete selected experiment descriptor"));
    dRow->addWidget(addText);
    dRow->addWidget(addNumber);
    dRow->addWidget(deleteDescriptor_);
    dRow->addStretch();
    layout->addLayout(dRow);
    connect(addText, &QPushButton::clicked, this, [this] { AddDescriptor(true); });
    connect(addNumber, &QPushButton::clicked, this, [this] { AddDescriptor(false); });
    connect(deleteDescriptor_, &QPushButton::clicked, this, [this] {
        // descriptorRow_ is the row the grid last reported through the host. Later descriptors
        // move up after a deletion, so the grid is filled anew.
        form_.DeleteDescriptor(descriptorRow_);
        RebuildDescriptors();
    });
    deleteDescriptor_->setEnabled(false);

    layout->addWidget(new QLabel(tr("Experiment Comment (Optional)"), this));
    comment_ = new QPlainTextEdit(Text(form_.comment), this);
    comment_->setObjectName(QStringLiteral("c1092"));
    comment_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(255, 255, 240); }"));
    comment_->setFixedHeight(60);
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = comment_->toPlainText();
        if (t.size() <= kCommentLimit) return;
        // Without the blocker, setPlainText would emit textChanged and enter this handler again.
        const QSignalBlocker block(comment_);
        comment_->setPlainText(t.left(kCommentLimit));
        comment_->moveCursor(QTextCursor::End);
    });
    layout->addWidget(comment_);

    layout->addWidget(new QLabel(tr("Sessions Variables"), this));
    variables_ = Grid(this, QStringLiteral("c1091"), {tr("Name"), tr("Type")});
    layout->addWidget(variables_);
    auto* vRow = new QHBoxLayout;
    auto* vText = Button(this, QStringLiteral("c1111"), tr("Add Text"), tr("Add text variable for the session"));
    auto* vNumber = Button(this, QStringLiteral("c1113"), tr("Add Numeric"),
                           tr("Add numeric variable for the session"));
    deleteVariable_ = Button(this, QStringLiteral("c1116"), tr("Delete"), tr("Delete selected session variable"));
    vRow->addWidget(vText);
    vRow->addWidget(vNumber);
    vRow->addWidget(deleteVariable_);
    vRow->addStretch();
    layout->addLayout(vRow);
    connect(vText, &QPushButton::clicked, this, [this] { AddVariable(true); });
    connect(vNumber, &QPushButton::clicked, this, [this] { AddVariable(false); });
    connect(deleteVariable_, &QPushButton::clicked, this, [this] {
        form_.DeleteVariable(variables_->currentRow());
        RebuildVariables();
    });
    connect(variables_, &QTableWidget::cellChanged, this, &NewExperimentDialog::VariableEdited);
    // Delete follows the selection, not the current cell, which can remain set after the selection
    // is cleared.
    connect(variables_, &QTableWidget::itemSelectionChanged, this,
            [this] { deleteVariable_->setEnabled(!variables_->selectedItems().isEmpty()); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &NewExperimentDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Filled last, since both functions switch off Delete buttons that must exist by then. This
    // also shows descriptors and variables the form already holds.
    RebuildDescriptors();
    RebuildVariables();
    name_->setFocus();
}

// Shows a message through sink_ when one is set, else in a modal box that holds up the caller
// until it is closed. An empty message is ignored.
void NewExperimentDialog::Tell(const std::string& message)
{
    if (message.empty()) return;
    if (sink_)
        sink_(Text(message));
    else
        QMessageBox::information(this, windowTitle(), Text(message));
}

void NewExperimentDialog::AddDescriptor(bool text)
{
    const std::string refusal = form_.AddDescriptor(text);
    // On a refusal the grid is left as it is, so its rows still match the form's descriptors.
    if (!refusal.empty()) return Tell(refusal);
    // The new row's name cell is edited at once.
    descriptorGrid_->AddDescriptorRow(form_.Descriptor(form_.DescriptorCount() - 1));
}

// The table is refilled from the form, which has the new variable as its last entry.
void NewExperimentDialog::AddVariable(bool text)
{
    const std::string refusal = form_.AddVariable(text);
    if (!refusal.empty()) return Tell(refusal);
    RebuildVariables();
    // Must follow the rebuild, which clears the selection and disables Delete; selecting the new
    // row enables it again through itemSelectionChanged.
    variables_->setCurrentCell(form_.VariableCount() - 1, 0);
}

// Refills the grid from the form; the false argument keeps the added rows from opening their name
// cells for editing.
void NewExperimentDialog::RebuildDescriptors()
{
    descriptorGrid_->Model().SetNumberRows(0);
    for (int r = 0; r < form_.DescriptorCount(); ++r) descriptorGrid_->AddDescriptorRow(form_.Descriptor(r), false);
    // Reset after the loop, so that no row reported while the grid was being filled remains as the
    // one to delete.
    descriptorRow_ = -1;
    deleteDescriptor_->setEnabled(false);
}

void NewExperimentDialog::RebuildVariables()
{
    // setItem emits cellChanged for each cell; the flag makes VariableEdited ignore these, so that
    // filling the table does not write the names back into the form.
    filling_ = true;
    variables_->clearSelection();
    variables_->setRowCount(form_.VariableCount());
    for (int r = 0; r < form_.VariableCount(); ++r) {
        const HZN_BasicDescr& v = form_.Variable(r);
        variables_->setItem(r, 0, new QTableWidgetItem(Text(v.GetName())));
        auto* type = new QTableWidgetItem(TypeName(v));
        // Only the name can be edited; a variable's type is fixed when it is added.
        type->setFlags(type->flags() & ~Qt::ItemIsEditable);
        variables_->setItem(r, 1, type);
    }
    filling_ = false;
    deleteVariable_->setEnabled(false);
}

// Offers a typed name to the form and then shows the name the form holds, so a refused entry is
// replaced in the cell by the name still in force.
void NewExperimentDialog::VariableEdited(int row, int column)
{
    if (filling_ || column != 0) return;
    QTableWidgetItem* item = variables_->item(row, column);
    if (!item) return;
    std::string refusal;
    if (!form_.SetVariableName(row, item->text().toStdString(), &refusal)) Tell(refusal);
    // setText would emit cellChanged and bring the same row back here as if the user had edited
    // it.
    const QSignalBlocker block(variables_);
    item->setText(Text(form_.Variable(row).GetName()));
}

void NewExperimentDialog::BasedOnChanged(int index)
{
    form_.SetBasedOn(index);
    // Factory defaults need no further choice, so Browse is enabled only for the two bases that
    // name something.
    browse_->setEnabled(index == NewExperimentForm::kOverlay || index == NewExperimentForm::kSettingsFile);
    basedOnText_->setText(Text(form_.BasedOnText()));
}

// Lets the user pick the settings file or the overlay, depending on the form's basis. Both
// choosers are callbacks: if the one needed is not set, or it returns nothing, the form keeps its
// earlier choice.
void NewExperimentDialog::Browse()
{
    if (form_.GetBasedOn() == NewExperimentForm::kSettingsFile) {
        if (!fileChooser_) return;
        if (const std::optional<std::filesystem::path> file = fileChooser_()) form_.ChooseSettingsFile(*file);
        basedOnText_->setText(Text(form_.BasedOnText()));
        return;
    }
    // Only the overlay basis gets here, as Browse is disabled for factory defaults.
    if (!chooser_) return;
    const std::optional<ChosenOverlay> chosen = chooser_();
    if (!chosen) return;
    form_.ChooseOverlay(chosen->name, chosen->description, chosen->folder, chosen->experiment);
    basedOnText_->setText(Text(form_.BasedOnText()));
}

// Copies the remaining fields into the form and lets it decide. On a refusal the dialog stays open
// with the user's entries, so OK can be tried again after a correction.
void NewExperimentDialog::accept()
{
    form_.name = name_->text().toStdString();
    form_.comment = comment_->toPlainText().toStdString();
    form_.defaultSources = sources_->currentIndex() + 1;
    const std::string refusal = form_.Accept();
    if (!refusal.empty()) {
        Tell(refusal);
        // The edit is set from the form, so it shows the name as Accept() left it.
        name_->setText(Text(form_.name));
        return;
    }
    QDialog::accept();
}

}  // namespace brennot
