/*
 * Builds a tabbed settings dialog and a small report dialog out of Qt widgets, with the page rules
 * kept in separate model objects. User input goes to a model first, and the widgets are then
 * refilled from that model, so a refused edit falls back to the stored value. Key and option
 * changes take effect at once, while the edited tools are handed out when the dialog ends. The
 * owner is told of changes through std::function members, which may be empty and are tested before
 * use. While the code itself changes the tool list, showing_ is set so that the list's signals are
 * not taken for user edits.
 */
#include "zorvui/ui/CustomizeSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <map>

#include "zorvui/AppPaths.h"

namespace brennot::zorvui {

namespace {

// Drops every '&', the menu mnemonic mark, so "&Open" becomes "Open". A doubled "&&", which Qt
// shows as one ampersand in a menu, is removed as well.
QString Plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

}  // namespace

// The models are built before the pages, because each page fills its lists from them while it is
// being made. The pointed-to tools are copied into the tools model; the actions stay with the
// caller and must outlive the sheet, since actions_ keeps plain pointers to them.
CustomizeSheet::CustomizeSheet(std::vector<CommandCategory> categories, const std::vector<ToolRec>* tools,
                               const CommandBarOptions& options, QWidget* parent, KeyboardPageModel::Keys defaultKeys)
    : QDialog(parent), categories_(std::move(categories)), options_(options)
{
    // Every command the categories name, by its ID, with the keys it has now.
    KeyboardPageModel::Keys current;
    for (const CommandCategory& c : categories_)
        for (QAction* a : c.commands) {
            // Submenus and actions without an ID in their data cannot carry a key here. The
            // keyboard page's command list applies the same test, so what it offers matches what
            // actions_ holds.
            if (!a || a->menu() || !a->data().isValid()) continue;
            const int id = a->data().toInt();
            // A command may stand in several categories. The first action with an ID is kept and
            // later ones are skipped, otherwise its shortcuts would be collected twice.
            if (!actions_.emplace(id, a).second) continue;
            // Portable text such as "Ctrl+S" is the same on every platform and language, so the
            // model can compare keys as plain strings. A command without shortcuts gets no entry
            // in current.
            for (const QKeySequence& k : a->shortcuts())
                current[id].push_back(k.toString(QKeySequence::PortableText).toStdString());
        }
    keyboard_ = std::make_unique<KeyboardPageModel>(std::move(current), std::move(defaultKeys));
    // The commands page ends with the new-menu category: its one item is
    // what a user would drag onto a bar to make a menu of their own.
    newMenu_ = new QAction(tr("New Menu"), this);
    // This category must stay the last one. The keyboard page leaves it out of its own list and
    // still uses the list row as an index into categories_, which holds only while nothing follows
    // it.
    categories_.push_back({tr("New Menu"), {newMenu_}});
    setWindowTitle(tr("Customize"));
    // Default ports. The owner can put other functions in their place after construction, and the
    // pages look them up at the time of each call.
    showMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    askYesNo = [this](const QString& text) {
        return QMessageBox::warning(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);
    pages_->addTab(MakeCommandsPage(), tr("Commands"));
    pages_->addTab(MakeKeyboardPage(), tr("Keyboard"));
    // Without tools, toolsModel_ and the page's widgets stay null. The public tool actions
    // therefore test the model or the field before they touch anything.
    if (tools) {
        toolsModel_ = std::make_unique<ToolsPageModel>(*tools);
        pages_->addTab(MakeToolsPage(), tr("Run Menu"));
    }
    pages_->addTab(MakeOptionsPage(), tr("Options"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 420);
}

CustomizeSheet::~CustomizeSheet() = default;

// Makes the page that lists the commands of the chosen category. The lists are for display: no
// command is run or changed from here.
QWidget* CustomizeSheet::MakeCommandsPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(tr("Categories:"), page), 0, 0);
    grid->addWidget(new QLabel(tr("Commands:"), page), 0, 1);
    categoryList_ = new QListWidget(page);
    commandList_ = new QListWidget(page);
    grid->addWidget(categoryList_, 1, 0);
    grid->addWidget(commandList_, 1, 1);
    for (const CommandCategory& c : categories_) categoryList_->addItem(Plain(c.name));
    // The row is -1 when the list has no current item; the commands are then just cleared.
    // Otherwise the row is the index in categories_, as the items were added in that order.
    connect(categoryList_, &QListWidget::currentRowChanged, this, [this](int row) {
        commandList_->clear();
        if (row < 0 || row >= static_cast<int>(categories_.size())) return;
        for (QAction* a : categories_[static_cast<std::size_t>(row)].commands)
            if (a) commandList_->addItem(new QListWidgetItem(a->icon(), Plain(a->text())));
    });
    // Done after the connection, so that choosing the first row also fills the command list.
    if (!categories_.empty()) categoryList_->setCurrentRow(0);
    return page;
}

QStringList CustomizeSheet::CategoryNames() const
{
    QStringList names;
    for (int i = 0; i < categoryList_->count(); ++i) names << categoryList_->item(i)->text();
    return names;
}

// Compares against the name without its '&' marks, the form CategoryNames returns. If two
// categories share that name, the commands of both are listed in order; an unknown name gives an
// empty list.
QStringList CustomizeSheet::CategoryCommands(const QString& category) const
{
    QStringList names;
    for (const CommandCategory& c : categories_)
        if (Plain(c.name) == category)
            for (QAction* a : c.commands)
                if (a) names << Plain(a->text());
    return names;
}

// Makes the page that shows and changes shortcuts. Control runs down the lists: a category fills
// the commands, a command selects its ID, and the ID fills the current keys. Items carry the ID or
// the portable key under Qt::UserRole, so no shown text has to be parsed back.
QWidget* CustomizeSheet::MakeKeyboardPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(tr("Category:"), page), 0, 0);
    grid->addWidget(new QLabel(tr("Commands:"), page), 0, 1);
    grid->addWidget(new QLabel(tr("Current Keys:"), page), 0, 2);
    keyCategoryList_ = new QListWidget(page);
    keyCommandList_ = new QListWidget(page);
    currentKeys_ = new QListWidget(page);
    grid->addWidget(keyCategoryList_, 1, 0, 3, 1);
    grid->addWidget(keyCommandList_, 1, 1, 3, 1);
    grid->addWidget(currentKeys_, 1, 2);
    auto* keyRow = new QVBoxLayout;
    keyRow->addWidget(new QLabel(tr("Press New Shortcut Key:"), page));
    newKey_ = new QKeySequenceEdit(page);
    keyRow->addWidget(newKey_);
    keyOwner_ = new QLabel(page);
    keyRow->addWidget(keyOwner_);
    grid->addLayout(keyRow, 2, 2);
    auto* buttons = new QHBoxLayout;
    auto* assign = new QPushButton(tr("&Assign"), page);
    auto* remove = new QPushButton(tr("&Remove"), page);
    auto* reset = new QPushButton(tr("Re&set All"), page);
    for (QPushButton* b : {assign, remove, reset}) buttons->addWidget(b);
    grid->addLayout(buttons, 3, 2);
    // The commands of a category that can carry keys (not the menus).
    for (const CommandCategory& c : categories_)
        if (c.commands.size() != 1 || c.commands.front() != newMenu_) keyCategoryList_->addItem(Plain(c.name));
    // The row is used directly as an index into categories_. Leaving out any category but the last
    // above would shift the rows and show the wrong commands.
    connect(keyCategoryList_, &QListWidget::currentRowChanged, this, [this](int row) {
        keyCommandList_->clear();
        if (row < 0 || row >= static_cast<int>(categories_.size())) return;
        for (QAction* a : categories_[static_cast<std::size_t>(row)].commands) {
            if (!a || a->menu() || !a->data().isValid()) continue;
            auto* item = new QListWidgetItem(a->icon(), Plain(a->text()));
            item->setData(Qt::UserRole, a->data().toInt());
            keyCommandList_->addItem(item);
        }
    });
    // Clearing the command list can leave no current item; ID 0 then stands for "no command", and
    // Assign and Remove do nothing.
    connect(keyCommandList_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { SelectKeyCommand(item ? item->data(Qt::UserRole).toInt() : 0); });
    // Names the present owner of the key as it is typed, before anything is assigned, so the user
    // can see which command would lose it.
    connect(newKey_, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& k) {
        keyOwner_->setText(KeyOwnerText(k.toString(QKeySequence::PortableText)));
    });
    connect(assign, &QPushButton::clicked, this, [this] {
        AssignKey(newKey_->keySequence().toString(QKeySequence::PortableText));
        // Emptying the field also clears the owner label, because KeyOwnerText gives an empty text
        // for an empty key.
        newKey_->clear();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = currentKeys_->currentItem()) RemoveKey(item->data(Qt::UserRole).toString());
    });
    connect(reset, &QPushButton::clicked, this, &CustomizeSheet::ResetAllKeys);
    // Comes last because the selection runs through the handlers above, which use the command
    // list, the key list and the keyboard model.
    if (keyCategoryList_->count() > 0) keyCategoryList_->setCurrentRow(0);
    return page;
}

// An ID that is not in actions_ becomes 0, so keyCommand_ is either 0 or an ID for which ApplyKeys
// can find an action.
void CustomizeSheet::SelectKeyCommand(int id)
{
    keyCommand_ = actions_.count(id) ? id : 0;
    ShowKeys();
}

void CustomizeSheet::ShowKeys()
{
    currentKeys_->clear();
    for (const std::string& key : keyboard_->KeysOf(keyCommand_)) {
        const QString portable = QString::fromStdString(key);
        // The user reads the key in the platform's own notation, while the item keeps the portable
        // form. RemoveKey needs that one, since the model stores and compares portable text.
        auto* item = new QListWidgetItem(
            QKeySequence::fromString(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText));
        item->setData(Qt::UserRole, portable);
        currentKeys_->addItem(item);
    }
}

// An owner without an action here counts as no owner, which also covers a key that is free. The
// label is then blank.
QString CustomizeSheet::KeyOwnerText(const QString& portableKey) const
{
    const int owner = keyboard_->OwnerOf(portableKey.toStdString());
    const auto it = actions_.find(owner);
    if (portableKey.isEmpty() || it == actions_.end()) return QString();
    return tr("Assigned to: %1").arg(Plain(it->second->text()));
}

// Replaces the action's whole shortcut list with the model's, so a command left without keys loses
// its shortcuts. The model has to be changed before this call.
void CustomizeSheet::ApplyKeys(int id)
{
    const auto it = actions_.find(id);
    if (it == actions_.end()) return;
    QList<QKeySequence> keys;
    for (const std::string& k : keyboard_->KeysOf(id))
        keys << QKeySequence::fromString(QString::fromStdString(k), QKeySequence::PortableText);
    it->second->setShortcuts(keys);
}

// Both commands touched by the change are updated. If the earlier owner's action kept the key, Qt
// would see two actions with one shortcut, treat it as ambiguous and trigger neither.
void CustomizeSheet::AssignKey(const QString& portableKey)
{
    // Like the other pages, a change acts at once.
    if (keyCommand_ == 0 || portableKey.isEmpty()) return;
    const int previous = keyboard_->Assign(keyCommand_, portableKey.toStdString());
    if (previous != 0) ApplyKeys(previous);
    ApplyKeys(keyCommand_);
    ShowKeys();
}

void CustomizeSheet::RemoveKey(const QString& portableKey)
{
    if (keyCommand_ == 0) return;
    keyboard_->Remove(keyCommand_, portableKey.toStdString());
    ApplyKeys(keyCommand_);
    ShowKeys();
}

// Goes through every known action, not just the selected one, since a reset can move keys between
// any of them.
void CustomizeSheet::ResetAllKeys()
{
    keyboard_->ResetAll();
    for (const auto& [id, action] : actions_) ApplyKeys(id);
    ShowKeys();
}

// Makes the page that edits the user tools. Order matters here: the fields are made first, then
// the list is filled, then its signals are connected, and the model's selection is shown last.
QWidget* CustomizeSheet::MakeToolsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* listRow = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(tr(" &Menu contents:"), page));
    toolList_ = new QListWidget(page);
    listColumn->addWidget(toolList_);
    listRow->addLayout(listColumn);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(tr("New"), page);
    auto* remove = new QPushButton(tr("Delete"), page);
    auto* up = new QPushButton(tr("Move Up"), page);
    auto* down = new QPushButton(tr("Move Down"), page);
    for (QPushButton* b : {add, remove, up, down}) buttons->addWidget(b);
    buttons->addStretch();
    listRow->addLayout(buttons);
    layout->addLayout(listRow);
    connect(add, &QPushButton::clicked, this, [this] { NewTool(tr("New Tool")); });
    connect(remove, &QPushButton::clicked, this, &CustomizeSheet::DeleteTool);
    connect(up, &QPushButton::clicked, this, [this] { MoveTool(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveTool(1); });

    auto* fields = new QGridLayout;
    // The edit parameter is a reference to the member pointer, so the call both creates the field
    // and stores it in command_, arguments_ or directory_. Label, field and button are collected
    // in toolEditWidgets_ to be enabled or disabled together.
    auto addField = [&](int row, const QString& label, QLineEdit*& edit, QToolButton* browse) {
        auto* l = new QLabel(label, page);
        edit = new QLineEdit(page);
        l->setBuddy(edit);
        fields->addWidget(l, row, 0);
        fields->addWidget(edit, row, 1);
        fields->addWidget(browse, row, 2);
        toolEditWidgets_ << l << edit << browse;
        // The textEdited signal comes from typing and not from setText. ShowSelectedTool can thus
        // fill the fields without writing them back to the model, and code that sets a text for
        // the user must call FieldsEdited itself.
        connect(edit, &QLineEdit::textEdited, this, &CustomizeSheet::FieldsEdited);
    };
    auto* browseCommand = new QToolButton(page);
    browseCommand->setText(QStringLiteral("..."));
    auto* argumentsMenuButton = new QToolButton(page);
    argumentsMenuButton->setText(QStringLiteral(">"));
    argumentsMenuButton->setPopupMode(QToolButton::InstantPopup);
    auto* argumentsMenu = new QMenu(tr("Arguments"), argumentsMenuButton);
    argumentsMenu->addAction(tr("Active File Path (%1)"), this, [this] { InsertMacro(QStringLiteral("%1")); });
    argumentsMenu->addAction(tr("Active File Folder (%2)"), this, [this] { InsertMacro(QStringLiteral("%2")); });
    argumentsMenuButton->setMenu(argumentsMenu);
    auto* browseFolder = new QToolButton(page);
    browseFolder->setText(QStringLiteral("..."));
    addField(0, tr("&Command:"), command_, browseCommand);
    addField(1, tr("&Arguments:"), arguments_, argumentsMenuButton);
    addField(2, tr("&Initial Directory:"), directory_, browseFolder);
    layout->addLayout(fields);
    connect(browseCommand, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Browse"), QString(), tr("All Files (*)"));
        // An empty name means that the user cancelled; the field keeps its text.
        if (file.isEmpty()) return;
        command_->setText(file);
        FieldsEdited();
    });
    connect(browseFolder, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Browse"));
        if (folder.isEmpty()) return;
        directory_->setText(folder);
        FieldsEdited();
    });

    for (const ToolRec& t : toolsModel_->Items()) toolList_->addItem(QString::fromStdString(t.title));
    // Changing an item's flags emits itemChanged, so this runs before that signal is connected and
    // is not taken for a rename.
    for (int i = 0; i < toolList_->count(); ++i)
        toolList_->item(i)->setFlags(toolList_->item(i)->flags() | Qt::ItemIsEditable);
    // A row chosen by the user goes to the model first; ShowSelectedTool then reads the selection
    // back from there.
    connect(toolList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (showing_) return;
        toolsModel_->Select(row);
        ShowSelectedTool();
    });
    connect(toolList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (showing_) return;
        const int row = toolList_->row(item);
        // Rename returns a message when it refuses the title. The item already shows the typed
        // text by then, so the title the model still holds is put back, with showing_ set because
        // setText emits itemChanged again.
        if (const auto refused = toolsModel_->Rename(row, item->text().toStdString())) {
            Warn(*refused);
            showing_ = true;
            item->setText(QString::fromStdString(toolsModel_->Items()[static_cast<std::size_t>(row)].title));
            showing_ = false;
        }
    });
    showing_ = true;
    toolList_->setCurrentRow(toolsModel_->Selected());
    showing_ = false;
    ShowSelectedTool();
    return page;
}

// Fills the fields from the selected tool. With no selection (a negative index) an empty record is
// shown and the fields and their buttons are disabled, which also makes InsertMacro do nothing.
void CustomizeSheet::ShowSelectedTool()
{
    const int sel = toolsModel_->Selected();
    const bool on = sel >= 0;
    const ToolRec none;
    const ToolRec& t = on ? toolsModel_->Items()[static_cast<std::size_t>(sel)] : none;
    command_->setText(QString::fromStdString(t.command));
    arguments_->setText(QString::fromStdString(t.arguments));
    directory_->setText(QString::fromStdString(t.directory));
    for (QWidget* w : toolEditWidgets_) w->setEnabled(on);
}

// Sends all three fields to the model together after any of them changes. It runs on each
// keystroke, so a refusal is reported at once and all three go back to the stored values.
void CustomizeSheet::FieldsEdited()
{
    if (!toolsModel_) return;
    if (const auto refused = toolsModel_->SetFields(command_->text().toStdString(), arguments_->text().toStdString(),
                                                    directory_->text().toStdString())) {
        Warn(*refused);
        ShowSelectedTool();  // the tool keeps its values
    }
}

// The model is asked first; if it refuses, the list is not touched and the two stay in step.
// Otherwise the item is added at the end and the row follows the model's own selection.
void CustomizeSheet::NewTool(const QString& title)
{
    if (!toolsModel_) return;
    if (const auto refused = toolsModel_->AddItem(title.toStdString())) {
        Warn(*refused);
        return;
    }
    showing_ = true;
    auto* item = new QListWidgetItem(title);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    toolList_->addItem(item);
    toolList_->setCurrentRow(toolsModel_->Selected());
    showing_ = false;
    ShowSelectedTool();
}

void CustomizeSheet::DeleteTool()
{
    if (!toolsModel_ || toolsModel_->Selected() < 0) return;
    const int row = toolsModel_->Selected();
    toolsModel_->Remove(row);
    // Taking the current item out moves the list's current row and emits a signal. Without this
    // flag the handler would select that row in the model, which has already settled its selection
    // in Remove.
    showing_ = true;
    // The list gives up ownership of a taken item, so it has to be deleted here.
    delete toolList_->takeItem(row);
    toolList_->setCurrentRow(toolsModel_->Selected());
    showing_ = false;
    ShowSelectedTool();
}

// Moves the selected tool by delta rows, -1 up or 1 down. The model decides whether and where it
// goes, and the list then repeats the result.
void CustomizeSheet::MoveTool(int delta)
{
    if (!toolsModel_ || toolsModel_->Selected() < 0) return;
    const int row = toolsModel_->Selected();
    const int before = static_cast<int>(toolsModel_->Items().size());
    toolsModel_->Move(row, delta);
    // The list is changed only if the selected row moved and the number of tools stayed the same.
    // If the selection goes from row 2 to row 1, for example, item 2 is taken out and inserted at
    // 1.
    if (toolsModel_->Selected() == row || static_cast<int>(toolsModel_->Items().size()) != before) return;
    showing_ = true;
    QListWidgetItem* item = toolList_->takeItem(row);
    toolList_->insertItem(toolsModel_->Selected(), item);
    toolList_->setCurrentRow(toolsModel_->Selected());
    showing_ = false;
}

// Puts a placeholder such as "%1" into the arguments at the cursor or over the selection. It does
// nothing when there is no arguments field or no tool is selected.
void CustomizeSheet::InsertMacro(const QString& macro)
{
    if (!arguments_ || !arguments_->isEnabled()) return;
    // The selection positions are -1 when nothing is selected, so the cursor position is used for
    // both ends and the range is empty. With characters 4 to 7 selected, start is 4, end is 7 and
    // the length is 3.
    const int start = arguments_->hasSelectedText() ? arguments_->selectionStart() : arguments_->cursorPosition();
    const int end = arguments_->hasSelectedText() ? arguments_->selectionEnd() : start;
    // Taken before setText, which drops the selection.
    const int selectionLength = end - start;
    const EditInsertion out = InsertArgumentMacro(arguments_->text().toStdString(), start, end, macro.toStdString());
    arguments_->setText(QString::fromStdString(out.text));
    if (selectionLength > 0)
        arguments_->setSelection(start, selectionLength);
    else
        arguments_->setCursorPosition(out.caret);
    // The text was set by code, so textEdited was not emitted and the model has to be told here.
    FieldsEdited();
}

// Makes the option boxes from one table. The IDs tie three places together: the table, the
// optionBoxes_ map and the switch in OptionClicked; a new option needs an entry in the table and a
// case in the switch.
QWidget* CustomizeSheet::MakeOptionsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* menus = new QGroupBox(tr("Personalized Menus and Toolbars"), page);
    auto* menusLayout = new QVBoxLayout(menus);
    auto* bars = new QGroupBox(tr("Tool Bars"), page);
    auto* barsLayout = new QVBoxLayout(bars);
    struct Box {
        int id;
        const char* text;
        bool on;
        QVBoxLayout* into;
    };
    const Box boxes[] = {{46078, "Always show full me&nus", options_.alwaysShowFullMenus, menusLayout},
                         {46079, "Show full menus after a short &delay", options_.showFullMenusAfterDelay, menusLayout},
                         {46081, "&Large icons", options_.largeIcons, barsLayout},
                         {46068, "Show Text Under Icons", options_.textBelowIcons, barsLayout}};
    for (const Box& b : boxes) {
        auto* box = new QCheckBox(tr(b.text), page);
        box->setChecked(b.on);
        b.into->addWidget(box);
        optionBoxes_[b.id] = box;
        // A copy for the lambda, which is still called after the local table is gone.
        const int id = b.id;
        // The clicked signal comes from the user and not from setChecked, so setting the initial
        // state reports no change.
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) { OptionClicked(id, on); });
        // The button is added while the loop is at this box, which places it directly below in the
        // same group.
        if (id == 46079) {
            auto* reset = new QPushButton(tr("&Reset menu and toolbar usage data"), page);
            reset->setObjectName(QStringLiteral("Option46080"));
            menusLayout->addWidget(reset);
            connect(reset, &QPushButton::clicked, this, [this] {
                // Nothing is asked unless there is a question port, and the usage data is reset
                // only after a Yes.
                if (askYesNo && askYesNo(tr(kResetUsageQuestion)) && resetUsage) resetUsage();
            });
        }
    }
    // Waits until the loop has ended, when the box is sure to be in the map.
    optionBoxes_[46079]->setEnabled(options_.DelayOptionEnabled());
    layout->addWidget(menus);
    layout->addWidget(bars);
    layout->addStretch();
    return page;
}

QCheckBox* CustomizeSheet::OptionBox(int id) const
{
    const auto it = optionBoxes_.find(id);
    return it == optionBoxes_.end() ? nullptr : it->second;
}

// Stores the new value and passes the complete options on, not just the changed one. An unknown ID
// leaves before that, so nobody is notified.
void CustomizeSheet::OptionClicked(int id, bool on)
{
    // Every change acts at once; the page has nothing to commit.
    switch (id) {
    case 46078:
        options_.alwaysShowFullMenus = on;
        // This changes whether the delay box can be used, not its check mark or the stored delay
        // option.
        optionBoxes_[46079]->setEnabled(options_.DelayOptionEnabled());
        break;
    case 46079: options_.showFullMenusAfterDelay = on; break;
    case 46081: options_.largeIcons = on; break;
    case 46068: options_.textBelowIcons = on; break;
    default: return;
    }
    if (optionsChanged) optionsChanged(options_);
}

void CustomizeSheet::Warn(const std::string& text)
{
    if (showMessage) showMessage(QString::fromStdString(text));
}

// The Close button, Escape and the window frame all end here through reject, so the tools are
// handed over whichever way the sheet is closed. This happens before QDialog::done, while the
// sheet is still open.
void CustomizeSheet::done(int result)
{
    if (toolsModel_)
        if (auto tools = toolsModel_->Commit(); tools && toolsCommitted) toolsCommitted(std::move(*tools));
    QDialog::done(result);
}

// ---- System report -----------------------------------------------------------------

SystemReportDialog::SystemReportDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("System Report"));
    auto* layout = new QVBoxLayout(this);
    // The order must match the values of ReportChoice, because Choice and SetChoice convert
    // between the enum and the index in choices_.
    const char* texts[] = {"Run a System Report on your computer, display the results",
                           "Run a System Report and save the results in a file",
                           "Run a System Report and send the results to Vantor by e-mail"};
    for (const char* text : texts) {
        auto* radio = new QRadioButton(tr(text), this);
        layout->addWidget(radio);
        choices_.push_back(radio);
    }
    // The button is hidden rather than left out, so that it keeps its index.
    choices_[2]->setVisible(false);
    choices_[2]->setEnabled(false);
    choices_[0]->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SystemReportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // An empty result means that the user cancelled. A dialog object is used because the default
    // suffix has to be set on it: typing "report" gives "report.txt".
    ports.chooseFile = [this] {
        QFileDialog dialog(this, QString(), QString(), tr("Text Files (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front().toStdString()
                   : std::string();
    };
    // Returns false if the program is not found or does not start. Without an output file the
    // start is left to StartProcess; with one, QProcess sends the program's standard output to
    // that file.
    ports.start = [](const std::string& program, const std::vector<std::string>& args, const std::string& output) {
        const std::filesystem::path path = FindProgram(program);
        if (path.empty()) return false;
        if (output.empty()) return StartProcess(path, args);
        QProcess process;
        process.setProgram(QString::fromStdString(path.string()));
        QStringList list;
        for (const std::string& a : args) list << QString::fromStdString(a);
        process.setArguments(list);
        process.setStandardOutputFile(QString::fromStdString(output));
        // The program runs detached, so the local QProcess can be destroyed on return without
        // ending it.
        return process.startDetached();
    };
    ports.message = [this](const std::string& text, bool error) {
        QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, windowTitle(),
                        QString::fromStdString(text), QMessageBox::Ok, this);
        box.exec();
    };
}

// Falls back to showing the report if no button is checked.
ReportChoice SystemReportDialog::Choice() const
{
    for (std::size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i]->isChecked()) return static_cast<ReportChoice>(i);
    return ReportChoice::kShow;
}

void SystemReportDialog::SetChoice(ReportChoice choice)
{
    const auto i = static_cast<std::size_t>(choice);
    if (i < choices_.size()) choices_[i]->setChecked(true);
}

// The report runs before the dialog closes, because the default ports use this dialog as the
// parent of their file and message boxes.
void SystemReportDialog::accept()
{
    RunSystemReport(Choice(), command, ports);
    QDialog::accept();
}

}  // namespace brennot::zorvui
