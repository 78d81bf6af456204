/*
 * A dialog that lists the data module's captioned table objects beside a choice of file kind
 * (spreadsheet or CSV), and exports the selected table to a file or imports a file into it. Both
 * buttons lead to transfer(), which asks for the file, disables the controls while a cancellable
 * progress window runs the work, opens the table if it was closed and closes it afterwards, then
 * reports success, cancellation or a recorded failure. busy_ is shared by Busy and reject(), so
 * Escape cannot close the window in the middle of a transfer.
 */
#include "maintenance/export_window.h"

#include "data/data_module.h"
#include "maintenance/csv_transfer.h"
#include "maintenance/spreadsheet_transfer.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "ui/common/excel.h"
#include "ui/common/pictures.h"

#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// The file dialog title in both directions, for opening as well as saving.
const QString DialogTitle = QStringLiteral("Guardar exportação do ficheiro");

// The window's controls stay disabled while a transfer runs, since the
// window keeps answering (progress) meanwhile.
class Busy {
public:
    // The destructor re-enables the same widgets and clears the flag, so every way out of
    // transfer() after construction, exceptions included, restores the window.
    Busy(bool &flag, QList<QWidget *> widgets) : flag_(flag), widgets_(std::move(widgets))
    {
        flag_ = true;
        for (QWidget *w : widgets_)
            w->setEnabled(false);
    }
    ~Busy()
    {
        for (QWidget *w : widgets_)
            w->setEnabled(true);
        flag_ = false;
    }

private:
    // Refers to the dialog's busy_, so the dialog must outlive this object.
    bool &flag_;
    QList<QWidget *> widgets_;
};

} // namespace

TfmFormularioExport::TfmFormularioExport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmFormularioExport"));
    setWindowTitle(QStringLiteral("Formulário de Exportação e Importação de Dados"));

    tables_ = new QTreeWidget(this);
    tables_->setObjectName(QStringLiteral("lvTabelas"));
    tables_->setColumnCount(1);
    tables_->setHeaderLabels({QStringLiteral("Tabelas")});
    tables_->setRootIsDecorated(false);
    tables_->setAccessibleName(QStringLiteral("Tabelas"));
    tables_->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Every table object that carries a display name, in the module's order.
    if (TDMDB *dm = DM())
        for (ds::DataSet *t : dm->items())
            if (!t->caption().isEmpty()) {
                auto *item = new QTreeWidgetItem(tables_, {t->caption()});
                item->setIcon(0, MenuPicture(MenuDatabase));
                // The row keeps its index into offered_, which is how selectedTable() maps the
                // tree item back to its table object.
                item->setData(0, Qt::UserRole, int(offered_.size()));
                offered_ << t;
            }
    // The first table starts out current, so Export and Import have a target without a click.
    if (tables_->topLevelItemCount() > 0)
        tables_->setCurrentItem(tables_->topLevelItem(0));

    auto *kindsLabel = new QLabel(QStringLiteral("Tipos de Ficheiros:"), this);
    kinds_ = new QListWidget(this);
    kinds_->setObjectName(QStringLiteral("lbTiposFicheiros"));
    kinds_->addItems({QStringLiteral("MS Excel (.xlsx)"), QStringLiteral("CSV (.csv)")});
    kinds_->setCurrentRow(0);
    // Tall enough for exactly the two file kinds plus the frame.
    kinds_->setFixedHeight(kinds_->sizeHintForRow(0) * 2 + 2 * kinds_->frameWidth() + 4);
    kindsLabel->setBuddy(kinds_);
    kinds_->setAccessibleName(QStringLiteral("Tipos de Ficheiros"));

    btnExport_ = new QPushButton(QStringLiteral("Exportar"), this);
    btnExport_->setObjectName(QStringLiteral("btnExportar"));
    btnImport_ = new QPushButton(QStringLiteral("Importar"), this);
    btnImport_->setObjectName(QStringLiteral("btnImportar"));
    btnClose_ = new QPushButton(QStringLiteral("Fechar"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setToolTip(QStringLiteral("Fechar janela"));
    for (QPushButton *b : {btnExport_, btnImport_, btnClose_}) {
        b->setMinimumWidth(110);
        // With autoDefault off, Enter does not trigger Export or Import on its own.
        b->setAutoDefault(false);
    }

    auto *layout = new QGridLayout(this);
    layout->addWidget(tables_, 0, 0, 6, 1);
    layout->addWidget(kindsLabel, 0, 1);
    layout->addWidget(kinds_, 1, 1);
    layout->addWidget(btnExport_, 2, 1);
    layout->addWidget(btnImport_, 3, 1);
    // The stretching row 4 pushes Close to the bottom of the right-hand column.
    layout->setRowStretch(4, 1);
    layout->addWidget(btnClose_, 5, 1);
    layout->setColumnStretch(0, 1);
    resize(560, 420);

    connect(btnExport_, &QPushButton::clicked, this, [this]() { transfer(Direction::Export); });
    connect(btnImport_, &QPushButton::clicked, this, [this]() { transfer(Direction::Import); });
    // Goes through the overridden reject(), so Close does nothing while busy_ is set.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
}

ds::DataSet *TfmFormularioExport::selectedTable() const
{
    const QTreeWidgetItem *item = tables_->currentItem();
    // An item that is current but not selected counts as no selection. An index outside offered_,
    // or a table object that no longer exists (QPointer), also gives null.
    if (!item || !item->isSelected())
        return nullptr;
    return offered_.value(item->data(0, Qt::UserRole).toInt());
}

void TfmFormularioExport::reject()
{
    if (!busy_)
        QDialog::reject();
}

// Any row other than 1 counts as the spreadsheet kind, including -1 when no row is current.
bool TfmFormularioExport::spreadsheetKind() const { return kinds_->currentRow() != 1; }

void TfmFormularioExport::transfer(Direction direction)
{
    ds::DataSet *table = selectedTable();
    if (!table)
        return;
    const bool spreadsheet = spreadsheetKind();
    // Checked before the file dialog, so no file is chosen for a transfer that cannot run.
    if (spreadsheet && !IsExcelInstalled()) {
        ShowMessageDialog(QStringLiteral("O Microsoft Excel, não se encontra instalado nesta máquina."),
                          MsgKind::Warning, mbOK);
        return;
    }
    FileChoice choice;
    choice.title = DialogTitle;
    choice.folder = QDir::currentPath();
    if (spreadsheet) {
        // An import also accepts the older .xls files; an export always writes .xlsx.
        choice.filter = direction == Direction::Export
                            ? QStringLiteral("Microsoft Office Excel (.xlsx)|*.xlsx")
                            : QStringLiteral("Microsoft Office Excel (.xlsx; .xls)|*.xlsx;*.xls");
        choice.defaultSuffix = QStringLiteral("xlsx");
    } else {
        choice.filter = QStringLiteral("CSV (.csv)|*.csv");
        choice.defaultSuffix = QStringLiteral("csv");
    }
    const QString file = direction == Direction::Export ? ChooseFileToSave(choice) : ChooseFileToOpen(choice);
    if (file.isEmpty())
        return;

    // Built only after a file is chosen, so backing out of the file dialog never disables the
    // window.
    Busy busy(busy_, {btnExport_, btnImport_, btnClose_, tables_, kinds_});
    TDMDB *dm = DM();
    // Both may be cancelled: an import is undone whole, an export leaves no
    // file.
    WorkProgress *work = dm ? dm->ShowProgress(direction == Direction::Export ? QStringLiteral("Exportação")
                                                                              : QStringLiteral("Importação"),
                                               0, true)
                            : nullptr;
    // work is null when there is no data module; the transfer functions then receive a null
    // progress.
    if (work)
        work->setText((direction == Direction::Export ? QStringLiteral("A exportar \"%1\"...")
                                                      : QStringLiteral("A importar \"%1\"..."))
                          .arg(table->caption()));
    // Cleared so the check after the transfer sees only errors recorded by this one.
    LastErrorPlace.clear();
    LastErrorDetail.clear();
    // Only a table this method opened is closed again at the end; a table that was already open
    // stays open.
    const bool opened = !table->isActive();
    bool ok = false;
    bool cancelled = false;
    QString reason;
    try {
        if (opened)
            table->open();
        if (direction == Direction::Export)
            ok = spreadsheet ? ExportToEXCEL(*table, file, work, &reason) : ExportToCSV(*table, file, work, &reason);
        else
            ok = spreadsheet ? ImportFromEXCEL(*table, file, work, &reason)
                             : ImportFromCSV(*table, file, work, &reason);
    } catch (const WorkCancelled &) {
        // An export stopped before its file was complete: none is left.
        cancelled = true;
    } catch (const std::exception &e) {
        ok = false;
        // These texts start with "Export" and "Import", so the failure check below shows them.
        LastErrorPlace = direction == Direction::Export ? QStringLiteral("Exportar") : QStringLiteral("Importar");
        LastErrorDetail = QString::fromUtf8(e.what());
    }
    if (dm)
        dm->HideProgress();
    if (opened && table->isActive())
        table->close();
    // Cancellation wins over everything else. A failure is reported only when LastErrorPlace
    // starts with "Export" or "Import"; a failure that recorded neither shows no message.
    if (cancelled) {
        ShowMessageDialog(CancelledText(), MsgKind::Information, mbOK);
    } else if (ok) {
        ShowMessageDialog(direction == Direction::Export ? QStringLiteral("Exportação concluída!")
                                                         : QStringLiteral("Importação concluída!"),
                          MsgKind::Information, mbOK);
    } else if (LastErrorPlace.startsWith(QLatin1String("Export")) ||
               LastErrorPlace.startsWith(QLatin1String("Import"))) {
        // A failure the operation recorded without telling the user.
        QString text = LastErrorDetail;
        // The transfer's own reason, when it gave one, follows the recorded detail on a new line.
        if (!reason.isEmpty())
            text += QStringLiteral("\r\n") + reason;
        ShowMessageDialog(text, MsgKind::Warning, mbOK);
    }
}
