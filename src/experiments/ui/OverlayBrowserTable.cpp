#include "experiments/ui/OverlayBrowserTable.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "experiments/OverlayBrowser.h"

namespace brennot {

QTableView* MakeOverlayTable(QStandardItemModel* model, QWidget* parent, const char* name)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    return view;
}

void FillBrowsingRows(QStandardItemModel& model, const OverlayBrowser& browser)
{
    model.removeRows(0, model.rowCount());
    for (const OverlayBrowserRow& r : browser.Rows()) {
        auto* name = new QStandardItem(QString::fromStdString(r.name));
        auto* comment = new QStandardItem(QString::fromStdString(r.comment));
        if (r.group == 0) {
            QFont f = name->font();
            f.setBold(true);
            name->setFont(f);
        }
        model.appendRow({name, comment});
    }
}

QString AskExperimentFolder(QWidget* parent, const std::function<QString()>& chooseFolder,
                            const OverlayBrowser& browser)
{
    if (chooseFolder) return chooseFolder();
    return QFileDialog::getExistingDirectory(parent, QFileDialog::tr("Select folder with experiments:"),
                                             QString::fromStdString(browser.Folder().string()));
}

}  // namespace brennot
