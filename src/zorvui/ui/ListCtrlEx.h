#pragma once
// The report list of the experiment and export dialogs: a table of rows,
// each with one text per column and the object it stands for, greyed rows
// in grey text, no sorting on header clicks, row deletion and selection
// that keep a sensible current row, and a drag image of the selected rows
// on screen. Qt paints it double-buffered.

#include <QAbstractTableModel>
#include <QPixmap>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <vector>

namespace brennot::zorvui {

class ListRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        QStringList cells;
        quintptr object = 0;
        bool greyed = false;
    };
    explicit ListRowsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void SetColumns(const QStringList& headers);
    int AddRow(const Row& row);
    void RemoveRow(int row);
    const Row& RowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    void SetGreyed(int row, bool on);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headers_;
    std::vector<Row> rows_;
};

class ListCtrlEx : public QTableView {
    Q_OBJECT
public:
    /// Grey text of greyed rows (COLORREF 0x808080).
    static constexpr QRgb kGreyText = 0x808080;

    explicit ListCtrlEx(QWidget* parent = nullptr);
    ListRowsModel& Rows() { return model_; }
    int RowCount() const { return model_.rowCount(); }

    /// Nothing (false) for a row out of range or one whose object `filter`
    /// rejects; otherwise the row goes and, with `selectNext`, the row now at
    /// its place (the new last row when it was the last) is selected.
    bool DeleteRow(int row, bool selectNext, const std::function<bool(quintptr object)>& filter = {});
    /// A row out of range is ignored unless `clamp` moves it into the list.
    void SelectRow(int row, bool clamp);
    int SelectedRow() const;
    void SetFullRowSelect(bool on);
    void SetGridLines(bool on) { setShowGrid(on); }
    /// The selected rows visible on screen, painted as they are shown; a
    /// null pixmap without such rows.
    QPixmap DragImage();

protected:
    void startDrag(Qt::DropActions actions) override;

private:
    ListRowsModel model_;
};

}  // namespace brennot::zorvui
