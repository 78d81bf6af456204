#include "forms/members/list_window.h"

#include "platform/busy_cursor.h"
#include "platform/dataset/filter.h"
#include "platform/prompt/prompt.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/pictures.h"
#include "ui/common/window_services.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct ToolDef {
    int tag;
    const char *name;
    const char *hint;
    int picture;
};

} // namespace

ListWindow::ListWindow(const ListDescription &description, QWidget *parent)
    : QWidget(parent), description_(description), table_(DM()->*description.table)
{
    const QString className = QString::fromLatin1(description.className);
    setObjectName(className.mid(1)); // "fmListaSocios"
    setWindowTitle(QString::fromUtf8(description.caption));
    resize(900, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    const ToolDef tools[] = {{1, "btnInsert", "Novo", EditorInsert},
                             {2, "btnDelete", "Apagar", EditorDelete},
                             {3, "btnEdit", "Editar", EditorEdit},
                             {4, "btnPrint", description.printHint, EditorPrint}};
    auto addTool = [this, bar](const ToolDef &def) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setProperty("tag", def.tag);
        b->setIcon(QIcon(EditorPicture(def.picture)));
        b->setToolTip(QString::fromUtf8(def.hint));
        b->setAccessibleName(b->toolTip());
        b->setAutoRaise(true);
        b->setFixedSize(28, 26);
        const int tag = def.tag;
        connect(b, &QToolButton::clicked, this, [this, tag]() { runTool(tag); });
        bar->addWidget(b);
        tools_ << b;
    };
    for (const ToolDef &def : tools)
        addTool(def);
    bar->addSeparator();

    cbxSearchOptions_ = new QComboBox(bar);
    cbxSearchOptions_->setObjectName(QStringLiteral("cbxSearchOptions"));
    cbxSearchOptions_->setAccessibleName(QStringLiteral("Procurar por"));
    cbxSearchOptions_->setToolTip(QStringLiteral("Procurar por"));
    for (const SearchOption &o : description.searchOptions)
        cbxSearchOptions_->addItem(QString::fromUtf8(o.caption), QString::fromLatin1(o.field));
    cbxSearchOptions_->setCurrentIndex(0);
    cbxSearchOptions_->setMinimumWidth(150);
    bar->addWidget(cbxSearchOptions_);
    bar->addSeparator();

    edtSearchValue_ = new QLineEdit(bar);
    edtSearchValue_->setObjectName(QStringLiteral("edtSearchValue"));
    edtSearchValue_->setAccessibleName(QStringLiteral("Texto a procurar"));
    edtSearchValue_->setToolTip(QStringLiteral("Texto a procurar"));
    edtSearchValue_->setFixedWidth(220);
    connect(edtSearchValue_, &QLineEdit::returnPressed, this, [this]() { runTool(5); });
    bar->addWidget(edtSearchValue_);
    bar->addSeparator();
    addTool({5, "btnSearch", "Procurar", EditorSearch});
    layout->addWidget(bar);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbgridListagem"));
    grid_->setAccessibleName(windowTitle());
    grid_->setDataSet(table_);
    QStringList captions, fields;
    QVector<int> widths;
    for (const ListColumn &c : description.columns) {
        captions << QString::fromUtf8(c.title);
        fields << QString::fromLatin1(c.field);
        widths << c.width;
    }
    SetupGridColumns(grid_, captions, fields, widths, QColor(Qt::black), QStringLiteral("Tahoma"), 8);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    layout->addWidget(grid_);
}

QToolButton *ListWindow::toolButton(int tag) const
{
    for (QToolButton *b : tools_)
        if (b->property("tag").toInt() == tag)
            return b;
    return nullptr;
}

void ListWindow::runTool(int tag)
{
    const QString form = QString::fromLatin1(description_.form);
    switch (tag) {
    case 1:
        if (table_->isActive())
            table_->append();
        OpenWindow(form, true);
        break;
    case 3:
        OpenWindow(form, true);
        break;
    case 2:
        if (!table_->isActive() || table_->state() == ds::DataSet::State::Insert || table_->isEmpty())
            break;
        if (description_.confirmDelete(*table_))
            DM()->DeleteRecord(*table_);
        break;
    case 4:
        if (description_.print)
            description_.print(*table_);
        else
            ShowMessageDialog(QStringLiteral("Relatório de Impressão inexistente."), MsgKind::Warning, mbOK);
        break;
    case 5:
        search();
        break;
    default:
        break;
    }
}

void ListWindow::search()
{
    const QString field = cbxSearchOptions_->currentData().toString();
    if (field.isEmpty() || !table_->isActive())
        return;
    BusyCursor busy;
    table_->setFiltered(false);
    table_->setFilter(QString());
    const QString text = edtSearchValue_->text().trimmed();
    edtSearchValue_->setText(text);
    if (!text.isEmpty()) {
        table_->setFilter(ds::LikePrefixFilter(field, text));
        table_->setFiltered(true);
    }
}

void ListWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

void ListWindow::fitColumns()
{
    QVector<int> caps, widths;
    for (const ListColumn &c : description_.columns) {
        caps << c.cap;
        widths << c.width;
    }
    FitGridColumns(grid_, caps, widths);
}
