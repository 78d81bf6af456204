/*
 * DataGrid is a QTableView over a table object. setDataSet wraps the table object in a nested
 * Model that adds column titles' fonts, per-column cell looks and editable columns. A RowIndicator
 * header draws a triangle on the current row. Cells are painted by computing a RowLook from
 * stripe, selection and column colours. FitColumnWidths spreads the free width over the columns,
 * optionally on every resize through an event filter. A title click toggles the table object's
 * sort. setColumns, setColumnLook and setEditableColumns do nothing before setDataSet has created
 * a model.
 */
#include "ui/common/grid_helpers.h"

#include <QTableWidget>

#include "platform/busy_cursor.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/dataset_model.h"
#include "platform/memory.h"
#include "ui/common/controls_suspended.h"
#include "ui/common/grid_editing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <QHash>
#include <QSet>

#include <numeric>

// The table object's model with the titles' look of each column.
class DataGrid::Model : public ds::DataSetModel {
public:
    using ds::DataSetModel::DataSetModel;

    // The column definitions as last given; headerData takes each section's title font and colour
    // from them.
    QList<GridColumn> columns;
    // Looks keyed by view column; a column without an entry falls through to the base model for
    // every role.
    QHash<int, GridColumnLook> looks;
    // View columns whose cells accept editing; flags adds ItemIsEditable only for these.
    QSet<int> editable;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto look = looks.constFind(index.column());
        if (look != looks.constEnd()) {
            switch (role) {
            case Qt::BackgroundRole:
                return look->background.isValid() ? QVariant(QBrush(look->background)) : QVariant();
            case Qt::ForegroundRole:
                return look->text.isValid() ? QVariant(QBrush(look->text)) : QVariant();
            case Qt::FontRole:
                // A default QFont with bold set, so weight is the only thing the look changes.
                if (look->bold) {
                    QFont bold;
                    bold.setBold(true);
                    return bold;
                }
                return {};
            case Qt::TextAlignmentRole:
                // The look's horizontal alignment is combined with vertical centring. An alignment
                // of 0 leaves the base model's answer in place.
                return look->alignment ? QVariant(int(look->alignment | Qt::AlignVCenter)) : QVariant();
            default:
                break;
            }
        }
        return ds::DataSetModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = ds::DataSetModel::flags(index);
        if (index.isValid() && editable.contains(index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only sections covered by setColumns get the title font, colour and centred text; other
        // sections use the base model.
        if (orientation == Qt::Horizontal && section >= 0 && section < columns.size()) {
            const GridColumn &c = columns[section];
            switch (role) {
            case Qt::FontRole:
                return c.titleFont;
            case Qt::ForegroundRole:
                return c.titleColour.isValid() ? QVariant(QBrush(c.titleColour)) : QVariant();
            case Qt::TextAlignmentRole:
                return int(Qt::AlignCenter);
            default:
                break;
            }
        }
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return QString(); // the row indicator shows a mark, not a number
        return ds::DataSetModel::headerData(section, orientation, role);
    }
};

namespace {

// The indicator width in pixels. GridFreeWidth subtracts the same 11 (12 with column lines) when
// the indicator is shown.
const int RowIndicatorWidth = 11;

// The row indicator: a narrow band with a triangle on the current row.
class RowIndicator : public QHeaderView {
public:
    explicit RowIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }
    QSize sizeHint() const override { return {RowIndicatorWidth, QHeaderView::sizeHint().height()}; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        const QItemSelectionModel *selection = selectionModel();
        // Only the row of the selection model's current index gets the triangle.
        if (selection && selection->currentIndex().isValid() && selection->currentIndex().row() == logicalIndex) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(24, 44, 112));
            const QPointF c = QRectF(rect).center();
            // A right-pointing triangle, 5 wide and 8 high, centred in the section.
            painter->drawPolygon(QPolygonF{{c.x() - 2.5, c.y() - 4}, {c.x() + 2.5, c.y()}, {c.x() - 2.5, c.y() + 4}});
        }
        painter->restore();
    }
};

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    // Editing stays off until setEditableColumns names at least one column.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false); // sorting is the table object's, through the title click
    setItemDelegate(new StripedRowDelegate(this));
    setVerticalHeader(new RowIndicator(this));
    // Row height is the font height plus 6, so a 16-pixel font gives 22-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // A title click sorts the table object itself, not the view, so the table object's cursor and
    // order stay the source of truth.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { SortGridByColumn(this, column); });
}

void DataGrid::setDataSet(ds::DataSet *dataSet)
{
    Model *old = model_;
    // Each table object gets a fresh model. The old model is deleted only after setModel has
    // switched the view, so the view never points at a freed model.
    model_ = dataSet ? new Model(dataSet, this) : nullptr;
    setModel(model_);
    if (model_) {
        // The selection model belonging to the new model only exists after setModel, so the
        // binding and the indicator refresh are connected here.
        model_->bindSelection(selectionModel());
        // The indicator follows the current row.
        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, verticalHeader()->viewport(),
                qOverload<>(&QWidget::update));
    }
    delete old;
}

ds::DataSet *DataGrid::dataSet() const { return model_ ? model_->dataSet() : nullptr; }

ds::DataSetModel *DataGrid::dataModel() const { return model_; }

QString DataGrid::fieldAt(int column) const
{
    if (!model_)
        return {};
    // With explicit columns the model maps each view column to its field. Otherwise column i is
    // the table object's i-th field, and a column past the end yields an empty name through
    // value().
    if (!model_->columns.isEmpty())
        return model_->fieldAt(column);
    const ds::DataSet *set = model_->dataSet();
    return set ? set->fields().value(column).name : QString();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    if (!model_)
        return;
    QStringList fields, captions;
    for (const GridColumn &c : columns) {
        fields << c.field;
        captions << c.caption;
    }
    model_->columns = columns;
    // The base model receives fields and captions; the full definitions stay in `columns` for the
    // title styling. Widths are applied afterwards because the sections follow the new columns.
    model_->setColumns(fields, captions);
    for (int i = 0; i < columns.size(); ++i)
        horizontalHeader()->resizeSection(i, columns[i].width);
}

void DataGrid::setRowIndicator(bool on) { verticalHeader()->setVisible(on); }

void DataGrid::setColumnLook(int column, const GridColumnLook &look)
{
    if (!model_)
        return;
    // Replaces any earlier look for that column, and the viewport repaint shows it at once.
    model_->looks.insert(column, look);
    viewport()->update();
}

void DataGrid::setEditableColumns(const QList<int> &columns)
{
    if (!model_)
        return;
    model_->editable = QSet<int>(columns.begin(), columns.end());
    // An empty list turns editing off again but leaves the installed delegate in place.
    if (model_->editable.isEmpty()) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        return;
    }
    // AnyKeyPressed lets typing open an editor. The cell editors select their text, so the first
    // key replaces the value shown.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    if (!qobject_cast<GridEditDelegate *>(itemDelegate())) {
        QAbstractItemDelegate *old = itemDelegate();
        setItemDelegate(new GridEditDelegate(this));
        // Only a delegate owned by this grid is deleted, and the deletion is deferred because the
        // view may still be using it during this event.
        if (old && old->parent() == this)
            old->deleteLater();
    }
}

bool DataGrid::isColumnEditable(int column) const { return model_ && model_->editable.contains(column); }

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The editors write into the row as the user types; Enter stores the
    // row, Escape drops what was not stored.
    const bool submit = hint == QAbstractItemDelegate::SubmitModelCache;
    const bool revert = hint == QAbstractItemDelegate::RevertModelCache;
    // The view's own submit and revert are suppressed because the editors have already written
    // into the row. Storing or cancelling happens below on the table object instead.
    QTableView::closeEditor(editor, submit || revert ? QAbstractItemDelegate::NoHint : hint);
    ds::DataSet *set = dataSet();
    if (!set || !set->isActive() || !set->isEditing())
        return;
    if (revert) {
        // Escape drops every unsaved change of the row, not just the change to this cell.
        set->cancel();
        return;
    }
    // StoreGridRow tells the user about a failure and cancels the row itself, so its result is not
    // needed here.
    if (submit)
        StoreGridRow(*set);
}

bool DataGrid::hasRowIndicator() const { return !verticalHeader()->isHidden(); }

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter and Return are consumed here as choosing the row and never reach QTableView.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit rowChosen();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // A double click on empty space below the rows, or on an empty grid, chooses nothing.
    if (model_ && model_->rowCount() > 0 && indexAt(event->position().toPoint()).isValid())
        emit rowChosen();
}

RowLook StripedRowLook(int row, bool selected)
{
    if (selected)
        return {QColor(254, 210, 129), QColor(Qt::black), true};
    // Row 0 counts as row 1 and is white; row 1 gets the other stripe colour, and so on
    // alternately.
    const bool oddNumber = (row + 1) % 2 == 1;
    return {oddNumber ? QColor(Qt::white) : QColor(245, 246, 252), QColor(Qt::black), false};
}

void DrawStripedRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool selected = option.state & QStyle::State_Selected;
    RowLook look = StripedRowLook(index.row(), selected);
    // Selected rows ignore column looks, so the selection colour always shows.
    if (!selected) {
        // A column with colours of its own keeps them.
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>() && qvariant_cast<QBrush>(background).style() != Qt::NoBrush)
            look.background = qvariant_cast<QBrush>(background).color();
        const QVariant text = index.data(Qt::ForegroundRole);
        if (text.canConvert<QBrush>() && qvariant_cast<QBrush>(text).style() != Qt::NoBrush)
            look.text = qvariant_cast<QBrush>(text).color();
        const QVariant font = index.data(Qt::FontRole);
        // A column without a bold look resets bold, since an empty font role reads as not bold.
        look.bold = font.isValid() && qvariant_cast<QFont>(font).bold();
    }
    PaintCellWithLook(painter, option, look);
}

void PaintCellWithLook(QPainter *painter, const QStyleOptionViewItem &option, const RowLook &look)
{
    QStyleOptionViewItem cell(option);
    // The look's background is filled over the whole cell rectangle before the style draws the
    // text.
    painter->fillRect(cell.rect, look.background);
    // The row's own colours replace the style's highlight.
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    cell.backgroundBrush = look.background;
    cell.font.setBold(look.bold);
    cell.palette.setColor(QPalette::Text, look.text);
    cell.palette.setColor(QPalette::HighlightedText, look.text);
    const QWidget *widget = cell.widget;
    // Without a widget in the option, the application style draws the cell.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

void StripedRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    DrawStripedRow(painter, cell, index);
}

void SetupGridColumns(DataGrid *grid, const QStringList &captions, const QStringList &fields,
                      const QVector<int> &widths, const QColor &titleColour, const QString &titleFontName,
                      int titleFontSize)
{
    if (!grid)
        return;
    QFont font(titleFontName);
    if (titleFontSize > 0)
        font.setPointSize(titleFontSize);
    QList<GridColumn> columns;
    // The field list decides the column count. A missing caption falls back to the field name, and
    // a missing width falls back to 64.
    for (int i = 0; i < fields.size(); ++i) {
        GridColumn c;
        c.field = fields[i];
        c.caption = i < captions.size() ? captions[i] : fields[i];
        c.width = i < widths.size() ? widths[i] : 64;
        c.titleColour = titleColour;
        c.titleFont = font;
        columns << c;
    }
    grid->setColumns(columns);
}

int GridFreeWidth(int gridWidth, int scrollBarWidth, bool rowIndicator, bool columnLines, GridBorder border)
{
    // Example: a 400-wide grid with a 17-pixel scroll bar, an indicator with column lines and a 3D
    // border gives 400 - 17 - 12 - 4 = 367.
    int free = gridWidth - scrollBarWidth;
    if (rowIndicator)
        free -= columnLines ? 12 : 11;
    if (border == GridBorder::ThreeD)
        free -= 4;
    else if (border == GridBorder::Flat)
        free -= 2;
    return free;
}

QVector<int> FitColumnWidths(int freeWidth, const QVector<int> &maxWidths, const QVector<int> &startWidths)
{
    const int n = int(startWidths.size());
    QVector<int> w = startWidths;
    if (n == 0)
        return w;
    auto maxOf = [&](int i) { return maxWidths.value(i, 0); };
    // The pixels still free after the current widths and 2 pixels between each pair of columns.
    // With 367 free and three columns of 100, that is 367 - 300 - 4 = 63.
    auto rest = [&] { return freeWidth - std::accumulate(w.begin(), w.end(), 0) - 2 * (n - 1); };
    // A column at a non-zero maximum takes no share.
    auto atMaximum = [&](int i) { return maxOf(i) != 0 && w[i] == maxOf(i); };

    int r = rest();
    int previous = 0;
    int unchangedPasses = 0;
    // Stops when at most 2 pixels remain, or when the free pixels stay the same for two passes,
    // because every column is at its maximum or the share rounds to 0.
    while (r > 2 && unchangedPasses < 2) {
        // The share is divided among the columns that receive it, so the
        // widths never outgrow the free width.
        int k = 0;
        for (int i = 0; i < n; ++i)
            k += atMaximum(i) ? 0 : 1;
        // Trace with 63 free over three columns of 100, the first with a maximum of 110. The share
        // is 21, so the widths become 110, 121 and 121, leaving 11. Next pass the share is 5 over
        // two columns, giving 126 and 126 with 1 left, so the loop ends.
        const int share = r / std::max(k, 1);
        for (int i = 0; i < n; ++i) {
            if (atMaximum(i))
                continue;
            // A column that would pass its maximum is clamped to it and takes only part of the
            // share.
            if (maxOf(i) != 0 && w[i] + share > maxOf(i))
                w[i] = maxOf(i);
            else
                w[i] += share;
        }
        r = rest();
        if (r == previous)
            ++unchangedPasses;
        else
            previous = r;
    }
    return w;
}

void FitGridColumns(DataGrid *grid, const QVector<int> &maxWidths, const QVector<int> &startWidths)
{
    // Qt widgets always paint double-buffered: nothing to switch on.
    if (!grid || !grid->model())
        return;
    const int n = grid->model()->columnCount();
    if (n == 0)
        return;
    // startWidths covers the leading columns; any later column keeps its current width.
    QVector<int> start(n);
    for (int i = 0; i < n; ++i)
        start[i] = i < startWidths.size() ? startWidths[i] : grid->columnWidth(i);

    GridBorder border = GridBorder::None;
    // A plain frame counts as a flat border; any other shadow counts as 3D.
    if (grid->frameShape() != QFrame::NoFrame)
        border = grid->frameShadow() == QFrame::Plain ? GridBorder::Flat : GridBorder::ThreeD;
    const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int free = GridFreeWidth(grid->width(), scrollBar, grid->hasRowIndicator(), grid->showGrid(), border);

    const QVector<int> widths = FitColumnWidths(free, maxWidths, start);
    for (int i = 0; i < n; ++i)
        grid->setColumnWidth(i, widths[i]);
}

int BoldCellWidth(const QWidget *grid, const QString &sample)
{
    QFont bold = grid->font();
    bold.setBold(true);
    // Adds the focus frame margin plus 1 on each side of the text.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    // A few pixels more for the grid's lines and the text's own bearing.
    return QFontMetrics(bold).horizontalAdvance(sample) + 2 * margin + 4;
}

namespace {

class FitOnResize : public QObject {
public:
    FitOnResize(DataGrid *grid, QVector<int> maxWidths, QVector<int> startWidths)
        : QObject(grid), grid_(grid), max_(std::move(maxWidths)), start_(std::move(startWidths))
    {
        // The grid is the parent, so the filter is destroyed with the grid.
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == grid_ && event->type() == QEvent::Resize)
            FitGridColumns(grid_, max_, start_);
        // The resize event is not consumed, so the grid still handles it normally.
        return QObject::eventFilter(watched, event);
    }

private:
    DataGrid *grid_;
    QVector<int> max_, start_;
};

} // namespace

void FitGridColumnsOnResize(DataGrid *grid, const QVector<int> &maxWidths, const QVector<int> &startWidths)
{
    new FitOnResize(grid, maxWidths, startWidths);
}

void SortGridByColumn(DataGrid *grid, int column)
{
    ds::DataSet *set = grid ? grid->dataSet() : nullptr;
    const QString field = grid ? grid->fieldAt(column) : QString();
    if (!set || !set->isActive() || field.isEmpty())
        return;
    {
        // The braces end the busy cursor and the suspension before the sort indicator is updated.
        BusyCursor hourglass;
        ControlsSuspended suspended(*set);
        set->toggleSort(field);
        set->first();
    }
    // The direction is read back after toggleSort, so the arrow shows whatever order the table
    // object chose.
    const Qt::SortOrder order =
        set->sortOrder() == ds::DataSet::Order::Descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    grid->horizontalHeader()->setSortIndicatorShown(true);
    grid->horizontalHeader()->setSortIndicator(column, order);
    TrimMemory();
}

void MakeRowList(QTableWidget &grid)
{
    // Turns a plain QTableWidget into a read-only list that selects one whole row, with no row
    // header.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setAlternatingRowColors(true);
    grid.setWordWrap(false);
    grid.setTabKeyNavigation(false);
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
}
