#include "maintenance/spreadsheet_transfer.h"

#include "maintenance/spreadsheet_reader.h"
#include "maintenance/table_transfer.h"
#include "platform/dataset/dataset.h"
#include "platform/prompt/progress.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace {

// Heading cells: bold black text on grey, dark grey borders.
constexpr lxw_color_t HeadingFill = 0x808080;   // RGB 128,128,128
constexpr lxw_color_t HeadingBorder = 0x464646; // RGB 70,70,70
constexpr double HeadingWidth = 20;
constexpr int WidestColumn = 100;

// The name the workbook is written under: ".xlsx" appended when the name
// does not name a workbook, and to a legacy ".xls" name, whose format the
// program does not write.
QString workbookName(const QString &file)
{
    const QString name = WithExtension(file, QStringLiteral(".xls"), QStringLiteral(".xlsx"));
    return name.toLower().endsWith(QLatin1String(".xls")) ? name + QLatin1Char('x') : name;
}

// Characters of the longest line of a text.
int textWidth(const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, int(line.size()));
    return widest;
}

bool writeFailed(const QString &name, QString *reason, const QString &why)
{
    return TransferFailed(QStringLiteral("ExportToEXCEL"), QStringLiteral("Impossível finalizar ficheiro Excel."), name,
                          reason, why);
}

bool readFailed(const QString &name, QString *reason, const QString &why)
{
    return TransferFailed(QStringLiteral("ImportFromEXCEL"), QStringLiteral("Impossível abrir ficheiro Excel."), name,
                          reason, why);
}

// A text as a workbook cell holds it: a literal "_xHHHH_" in it gets its
// "_" escaped ("_x005F_"), or a reader would take it for the character
// U+HHHH. libxlsxwriter escapes the control characters itself (a CR is
// written "_x000D_") but not this.
QByteArray cellText(const QString &text)
{
    static const QRegularExpression literal(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1String("_x")))
        return text.toUtf8();
    return QString(text).replace(literal, QStringLiteral("_x005F_")).toUtf8();
}

// A spreadsheet may hold a date as its day number (days since 30/12/1899,
// a fraction being the time of day).
QString dateText(const QString &text)
{
    static const QRegularExpression dayNumber(QStringLiteral("^(\\d{1,6})([.,]\\d+)?$"));
    const QRegularExpressionMatch match = dayNumber.match(text);
    if (!match.hasMatch())
        return text;
    return QDate(1899, 12, 30).addDays(match.captured(1).toLongLong()).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

bool ExportToEXCEL(ds::DataSet &table, const QString &file, WorkProgress *progress, QString *reason)
{
    std::unique_ptr<ds::DataSet> own;
    const ds::DataSet *rows = RowsToExport(table, own);
    if (!rows)
        return false;
    StartProgress(progress, rows->rowCount());

    const QString name = workbookName(file);
    // Written under a name of its own and moved over `name` when complete,
    // so a failure never leaves half a workbook or spoils an older one.
    const QString partial = name + QStringLiteral(".part");
    QByteArray partialPath = QFile::encodeName(partial);
    QByteArray tempFolder = QFile::encodeName(QFileInfo(partial).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    options.tmpdir = tempFolder.data();
    lxw_workbook *book = workbook_new_opt(partialPath.constData(), &options);
    if (!book)
        return writeFailed(name, reason, QStringLiteral("Não foi possível criar o livro."));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_font_color(heading, LXW_COLOR_BLACK);
    format_set_pattern(heading, LXW_PATTERN_SOLID);
    format_set_bg_color(heading, HeadingFill);
    format_set_border(heading, LXW_BORDER_THIN);
    format_set_border_color(heading, HeadingBorder);

    const QList<int> exported = ExportedColumns(*rows);
    const int columns = int(exported.size());
    QList<int> widths;
    lxw_error failure = LXW_NO_ERROR;
    auto note = [&failure](lxw_error e) {
        if (failure == LXW_NO_ERROR)
            failure = e;
    };
    for (int c = 0; c < columns; ++c) {
        const QString text = rows->fields()[exported[c]].name;
        note(worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(text).constData(), heading));
        widths << qMax(int(HeadingWidth), text.size() + 2);
    }
    for (int r = 0; r < rows->rowCount() && failure == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < columns; ++c) {
            const ds::Field &f = rows->fields()[exported[c]];
            const QString text = PlainText(*rows, r, exported[c]);
            if (text.isEmpty())
                continue;
            const QVariant v = rows->value(r, f.name);
            const bool number = (f.type == ds::FieldType::Integer || f.type == ds::FieldType::Double) &&
                                v.typeId() != QMetaType::QByteArray;
            if (number)
                note(worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr));
            else
                note(worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cellText(text).constData(),
                                            nullptr));
            widths[c] = qMax(widths[c], textWidth(text) + 2);
        }
        try {
            StepProgress(progress, r + 1);
        } catch (const WorkCancelled &) {
            // Cancelled: no part of the workbook stays.
            workbook_close(book);
            QFile::remove(partial);
            throw;
        }
    }
    // The columns fitted to what they hold (never narrower than a heading).
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMin(widths[c], WidestColumn), nullptr);
    const lxw_error closed = workbook_close(book);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        QFile::remove(partial);
        return writeFailed(name, reason, QString::fromUtf8(lxw_strerror(failure)));
    }
    if (QFile::exists(name) && !QFile::remove(name)) {
        QFile::remove(partial);
        return writeFailed(name, reason, QStringLiteral("O ficheiro existente não pode ser substituído."));
    }
    if (!QFile::rename(partial, name)) {
        QFile::remove(partial);
        return writeFailed(name, reason, QStringLiteral("O livro não pode ser gravado com este nome."));
    }
    return true;
}

bool ReadEXCELLines(const ds::DataSet &table, const QString &name, QList<int> *columns, QList<ImportLine> *lines,
                    QString *reason)
{
    columns->clear();
    lines->clear();
    // Nothing past the table's columns can be imported: the file is refused
    // there, before it is read further.
    SheetLimits limits;
    limits.columns = table.storedFieldCount();
    QList<SheetRow> rows;
    QString error;
    if (!ReadSpreadsheet(name, limits, &rows, &error))
        return readFailed(name, reason, error);
    if (rows.isEmpty())
        return readFailed(name, reason, QStringLiteral("A folha de cálculo está vazia."));

    // The headings are row 1 (a sheet whose row 1 is empty has none).
    const QStringList headings = rows.first().number == 1 ? rows.first().values : QStringList();
    for (const QString &heading : headings) {
        const int tied = HeadingColumn(table, heading);
        if (tied < 0)
            return readFailed(name, reason,
                              QStringLiteral("A coluna \"%1\" da folha de cálculo não existe na tabela.").arg(heading));
        *columns << tied;
    }
    for (const SheetRow &row : std::as_const(rows)) {
        if (row.number == 1)
            continue;
        QStringList values = row.values;
        if (values.join(QString()).trimmed().isEmpty())
            continue; // only blanks
        if (values.size() > columns->size())
            return readFailed(name, reason,
                              QStringLiteral("A coluna %1 da folha de cálculo tem valores (linha %2) mas não tem "
                                             "nome na linha 1. Escreva nessa coluna da linha 1 o nome de uma coluna "
                                             "da tabela, ou apague os valores, e importe de novo.")
                                  .arg(ColumnLetters(int(values.size()) - 1))
                                  .arg(row.number));
        // A row shorter than the headings leaves the columns after its last
        // value empty, as the empty cells they are.
        while (values.size() < columns->size())
            values.append(QString());
        for (int c = 0; c < values.size(); ++c)
            if (table.fields()[columns->at(c)].type == ds::FieldType::Date)
                values[c] = dateText(values[c]);
        *lines << ImportLine{row.number, values};
    }
    return true;
}

bool ImportFromEXCEL(ds::DataSet &table, const QString &file, WorkProgress *progress, QString *reason)
{
    if (!table.isActive())
        table.open();
    const QString name = WithExtension(file, QStringLiteral(".xls"), QStringLiteral(".xlsx"));
    QList<int> columns;
    QList<ImportLine> lines;
    if (!ReadEXCELLines(table, name, &columns, &lines, reason))
        return false;
    TransferScope scope(table, ImportScopeFreezes(table));
    return ImportLines(table, columns, lines, progress);
}
