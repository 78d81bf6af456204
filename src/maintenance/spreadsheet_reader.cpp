/*
 * Reads the first worksheet of a spreadsheet workbook into rows of cell texts. The format is
 * chosen by the file's first four bytes: a zip-based workbook is read with ZipReader and
 * QXmlStreamReader, and the older binary format with freexl. Both paths pass each cell to
 * SheetCells. SheetCells keeps only non-empty values by row and refuses, with a Portuguese
 * message, anything past the caller's SheetLimits or past a total character budget. The zip path
 * finds the first sheet's part through workbook.xml and its relationships. It reads the shared
 * texts whole under a size and count bound, then parses the worksheet as it is inflated. Numbers
 * become text through numberText, and rows come back numbered from 1 in ascending order.
 */
#include "maintenance/spreadsheet_reader.h"

#include "platform/archive/zip_archive.h"
#include "platform/globals.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>
#include <freexl.h>
#include <map>

namespace {

// What the parts of a workbook may take once inflated. The worksheet is
// read as it is inflated, so its bound is about time; the others are held
// whole while they are read.
constexpr qint64 MaxSheetBytes = qint64(512) << 20;
// Bound for workbook.xml, its relationships and the shared strings, each read whole into memory.
constexpr qint64 MaxPartBytes = qint64(64) << 20;
// Bytes between two '<' of the worksheet: the longest text or tag the XML
// reader is made to hold at once (a cell holds at most 32,767 characters).
constexpr qint64 MaxRunBytes = qint64(4) << 20;
// Characters of all the values kept (about 128 MB).
constexpr qint64 MaxTextChars = qint64(64) << 20;

// Appended to every too-large message so the user gets the same advice.
const QString TooLargeAdvice = QStringLiteral("Verifique se escolheu o ficheiro certo; se for, divida-o em livros "
                                              "mais pequenos e importe-os um de cada vez.");

QString numberText(double value)
{
    // Whole values below 1e15 are printed without decimals (3.0 gives "3"); that bound keeps them
    // exact in a double and inside qint64.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Other values get 15 significant digits with '.' replaced by DecimalSep, so 2.5 becomes "2" +
    // DecimalSep + "5".
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), DecimalSep);
}

QString tooManyTextsText()
{
    // MaxTextChars >> 20 is 64, so the message speaks of 64 million characters.
    return QStringLiteral("Os textos da folha de cálculo passam de %1 milhões de caracteres, mais do que uma "
                          "importação aceita. ")
               .arg(MaxTextChars >> 20) +
           TooLargeAdvice;
}

// The cells that hold a value, row by row; refuses (false, with `error`)
// what goes past the limits as soon as it is met.
class SheetCells {
public:
    // The limits are copied, so the caller's SheetLimits need not outlive the object.
    explicit SheetCells(const SheetLimits &limits) : limits_(limits) {}

    bool add(int row, int column, const QString &text)
    {
        // Empty texts are dropped before any check, so a row exists only once one of its cells has
        // a value.
        if (text.isEmpty())
            return true;
        // With 5 columns, a value at column index 5 is refused: the message names F (from
        // ColumnLetters(5)), the row from 1, and the range A to E.
        if (column >= limits_.columns || column < 0 || row < 0) {
            // qMax keeps a zero column limit from asking ColumnLetters for a negative index.
            const QString last = ColumnLetters(qMax(0, limits_.columns - 1));
            error = QStringLiteral("A célula %1%2 tem um valor para lá das %3 colunas da tabela (A a %4). Apague o "
                                   "que está à direita da coluna %4 (ou copie só as colunas da tabela para um livro "
                                   "novo) e importe de novo.")
                        .arg(ColumnLetters(qMax(0, column)))
                        .arg(qint64(row) + 1)
                        .arg(limits_.columns)
                        .arg(last);
            return false;
        }
        auto it = rows_.find(row);
        if (it == rows_.end()) {
            // The check comes before the insert, so up to limits_.rows + 1 distinct rows are kept;
            // with rows = 100 the 102nd row is refused.
            if (qint64(rows_.size()) > limits_.rows) {
                error = QStringLiteral("A folha de cálculo tem mais de %1 linhas com valores, mais do que uma "
                                       "importação aceita. Divida-a em livros mais pequenos e importe-os um de cada "
                                       "vez.")
                            .arg(limits_.rows);
                return false;
            }
            // std::map keeps rows sorted by number, so rows() returns them in sheet order,
            // whatever order they were added in.
            it = rows_.emplace(row, QStringList()).first;
        }
        QStringList &values = it->second;
        // Pads with empty strings so the value's index is its column; columns to the right of the
        // last value are not stored.
        while (values.size() <= column)
            values.append(QString());
        // Only the difference is counted, so a cell given twice counts its latest text: "abc" then
        // "de" adds 3, then takes off 1.
        chars_ += text.size() - values[column].size();
        if (chars_ > MaxTextChars) {
            error = tooManyTextsText();
            return false;
        }
        // A later value for the same cell replaces the earlier one.
        values[column] = text;
        return true;
    }

    QList<SheetRow> rows() const
    {
        QList<SheetRow> rows;
        rows.reserve(qsizetype(rows_.size()));
        for (const auto &[number, values] : rows_)
            rows.append(SheetRow{number + 1, values});
        return rows;
    }

    QString error;

private:
    SheetLimits limits_;
    std::map<int, QStringList> rows_; // by row (from 0), only rows with a value
    // Characters of all values kept now, checked against MaxTextChars on every add.
    qint64 chars_ = 0;
};

// "BC12" → column 54 (from 0) and row 11 (from 0); false when not a
// reference (the sheet's own references have at most three letters).
bool parseReference(QStringView ref, int *row, int *column)
{
    // Letters accumulate in base 26 with A as 1: "BC" gives 2·26 + 3 = 55, so column 54.
    int i = 0, c = 0;
    // Only ASCII letters count; lower case is accepted through toUpper.
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // A seventh letter ends the parse with false; six letters reach at most about 3.2e8, which
        // is still inside int.
        if (i == 6)
            return false;
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    // The rest must be a whole number of at least 1, so "A0", "B" and "12" are not references; on
    // false, row and column are left untouched.
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1)
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

// A workbook's text with its "_xHHHH_" escapes decoded: the character
// U+HHHH (so a CR written as "_x000D_" is a CR again; "_x005F_" is the "_"
// that keeps a literal "_x0041_" from being read as "A").
QString unescaped(const QString &text)
{
    // Most texts have no "_x", so they are returned as they are, with no regular expression run.
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        // Four hex digits always fit in a UTF-16 unit; "_x000D_" becomes U+000D.
        out += QChar(char16_t(m.capturedView(1).toUShort(nullptr, 16)));
        // Matching resumes after the whole escape, so "_x005F_x0041_" gives "_" followed by the
        // literal "x0041_".
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// The text of an element and its <t> descendants (rich text runs joined,
// phonetic hints left out); the reader ends on the element's end.
QString collectText(QXmlStreamReader &xml)
{
    QString text;
    // The element's own name is kept so the loop stops at its end tag.
    const QString end = xml.name().toString();
    int skipDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Phonetic runs carry their own <t> elements; while skipDepth is above 0 those are
            // left out.
            if (xml.name() == QLatin1String("rPh"))
                ++skipDepth;
            else if (xml.name() == QLatin1String("t") && skipDepth == 0)
                text += unescaped(xml.readElementText());
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --skipDepth;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QString partTooLargeText(const QString &part, qint64 limit)
{
    // limit >> 20 turns the byte bound into MB, so 64 MiB reads as "64 MB".
    return QStringLiteral("A parte \"%1\" do livro tem mais de %2 MB descomprimida, mais do que um livro para "
                          "importar pode ter. ")
               .arg(part)
               .arg(limit >> 20) +
           TooLargeAdvice;
}

// Reads a part of the workbook whole; false with `error` when it is larger
// than `limit` once inflated or cannot be read. A missing part is empty.
bool readPart(ZipReader &zip, const QString &part, qint64 limit, QByteArray *data, QString *error)
{
    // Read and Stopped are both taken as a successful read here.
    switch (zip.read(part, limit, data)) {
    case ZipReader::Result::Read:
    case ZipReader::Result::Stopped:
        return true;
    // A missing part counts as empty: a workbook without shared strings gives an empty list, and a
    // missing workbook.xml leads to the default sheet path.
    case ZipReader::Result::Missing:
        data->clear();
        return true;
    case ZipReader::Result::TooLarge:
        *error = partTooLargeText(part, limit);
        return false;
    case ZipReader::Result::Failed:
        break;
    }
    *error = QStringLiteral("O livro não se pode ler: %1").arg(zip.errorString());
    return false;
}

// The shared texts the cells refer to by number; at most `most` of them.
bool sharedStrings(const QByteArray &data, qint64 most, QStringList *strings, QString *error)
{
    QXmlStreamReader xml(data);
    qint64 chars = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // Each <si> is one shared text, kept in file order; a cell of type "s" refers to it by
        // that index.
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            // The count is checked before adding, so at most `most` texts are kept.
            if (strings->size() >= most) {
                *error = QStringLiteral("O livro tem mais textos do que as células que uma importação aceita podem "
                                        "usar. ") +
                         TooLargeAdvice;
                return false;
            }
            strings->append(collectText(xml));
            chars += strings->last().size();
            // This character budget is counted apart from the one in SheetCells, though both use
            // MaxTextChars.
            if (chars > MaxTextChars) {
                *error = tooManyTextsText();
                return false;
            }
        }
    }
    return true;
}

// The first worksheet's part: the first <sheet> of the workbook, through
// the workbook's relationships.
bool firstSheetPart(ZipReader &zip, QString *part, QString *error)
{
    QByteArray data;
    QString relId;
    if (!readPart(zip, QStringLiteral("xl/workbook.xml"), MaxPartBytes, &data, error))
        return false;
    QXmlStreamReader xml(data);
    // The search stops at the first <sheet> that has an attribute whose local name is "id" (such
    // as r:id); later sheets are never looked at.
    while (!xml.atEnd() && relId.isEmpty()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == QLatin1String("id"))
                    relId = a.value().toString();
    }
    *part = QStringLiteral("xl/worksheets/sheet1.xml");
    // A workbook with no such sheet falls back on xl/worksheets/sheet1.xml.
    if (relId.isEmpty())
        return true;
    if (!readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), MaxPartBytes, &data, error))
        return false;
    QXmlStreamReader rels(data);
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship") &&
            rels.attributes().value(QLatin1String("Id")) == relId) {
            // A target is relative to xl/ unless it starts with '/': "worksheets/sheet2.xml" and
            // "/xl/worksheets/sheet2.xml" both give "xl/worksheets/sheet2.xml".
            const QString target = rels.attributes().value(QLatin1String("Target")).toString();
            *part = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            break;
        }
    }
    // When no relationship matches the id, the default sheet1.xml part stands.
    return true;
}

// Reads the worksheet's cells as the part is inflated.
bool readSheet(ZipReader &zip, const QString &part, const QStringList &strings, SheetCells *cells, QString *error)
{
    // The bytes since the last '<', across pieces.
    qint64 run = 0;
    // Called on each inflated piece: it returns false once the bytes since the last '<' pass
    // MaxRunBytes, which the Stopped case below reports as an over-long text.
    auto boundRuns = [&run](const char *data, qint64 size) {
        const char *p = data, *end = data + size;
        while (p < end) {
            // `run` carries across pieces: 100 bytes after a piece's last '<' plus 50 before the
            // next piece's first '<' make 150, and then it resets.
            const void *lt = std::memchr(p, '<', size_t(end - p));
            if (!lt) {
                run += end - p;
                break;
            }
            run = 0;
            p = static_cast<const char *>(lt) + 1;
        }
        return run <= MaxRunBytes;
    };
    ZipReader::Result opened = ZipReader::Result::Read;
    // `opened` says why no device was returned; it picks one of the three messages below.
    const std::unique_ptr<ZipEntryDevice> device = zip.open(part, MaxSheetBytes, &opened, boundRuns);
    if (!device) {
        *error = opened == ZipReader::Result::TooLarge ? partTooLargeText(part, MaxSheetBytes)
                 : opened == ZipReader::Result::Missing
                     ? QStringLiteral("O ficheiro não tem folha de cálculo legível (%1).").arg(part)
                     : QStringLiteral("O livro não se pode ler: %1").arg(zip.errorString());
        return false;
    }

    // The XML is parsed straight from the inflating device, so the worksheet is never held whole.
    QXmlStreamReader xml(device.get());
    int row = -1, column = -1;
    bool refused = false;
    while (!xml.atEnd() && !refused) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // The r attribute counts from 1; when it is missing or invalid the row after the
            // previous one is used. The column restarts, so the next unreferenced cell goes to A.
            row = ok && r >= 1 ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            // A cell without a reference goes one column right of the last one, in the current row
            // (row 0 before any <row>).
            int r = qMax(row, 0), c = column + 1;
            if (attributes.hasAttribute(QLatin1String("r")))
                parseReference(attributes.value(QLatin1String("r")), &r, &c);
            // A reference pointing further down moves the current row, and the column follows it,
            // so unreferenced cells after it continue from there.
            row = qMax(row, r);
            column = c;
            const QString type = attributes.value(QLatin1String("t")).toString();
            QString value, inlineText;
            bool hasInline = false;
            // Reads the cell's children up to its </c>; children other than <v> and <is>, such as
            // formulas, are skipped whole.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                    inlineText = collectText(xml);
                    hasInline = true;
                } else if (xml.isStartElement())
                    xml.skipCurrentElement();
                else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
            }
            QString text;
            // A shared-text index past the list gives an empty text, which add drops; a
            // non-numeric index reads as 0.
            if (type == QLatin1String("s"))
                text = strings.value(value.toInt());
            else if (type == QLatin1String("inlineStr") || hasInline)
                text = inlineText;
            else if (type == QLatin1String("str"))
                text = unescaped(value);
            else if (type == QLatin1String("e") || type == QLatin1String("d") || type == QLatin1String("b"))
                text = value;
            else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                // Plain values that parse as numbers are formatted through numberText; anything
                // else is kept as written.
                text = ok ? numberText(d) : value;
            }
            // A refused cell ends the loop at its next check, keeping the message SheetCells
            // wrote.
            refused = !cells->add(r, c, text);
        }
    }
    if (refused) {
        *error = cells->error;
        return false;
    }
    // The device state is checked before the XML error, so a stopped or failed inflation is told
    // as such, not as the broken XML it leaves.
    switch (device->state()) {
    case ZipReader::Result::TooLarge:
        *error = partTooLargeText(part, MaxSheetBytes);
        return false;
    case ZipReader::Result::Stopped:
        *error = QStringLiteral("A folha de cálculo tem um texto com mais de %1 MB seguidos, mais do que uma célula "
                                "pode ter. ")
                     .arg(MaxRunBytes >> 20) +
                 TooLargeAdvice;
        return false;
    case ZipReader::Result::Failed:
        *error = QStringLiteral("O livro não se pode ler: %1").arg(device->errorString());
        return false;
    default:
        break;
    }
    // Malformed XML in a worksheet that inflated without trouble.
    if (xml.hasError()) {
        *error = QStringLiteral("A folha de cálculo não se pode ler: %1").arg(xml.errorString());
        return false;
    }
    return true;
}

} // namespace

QString ColumnLetters(int column)
{
    QString letters;
    // Base 26 with no zero digit: column 0 gives "A", 26 gives "AA", and 54 gives "BC", matching
    // parseReference; a negative column gives an empty string.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

bool ReadXlsx(const QString &file, const SheetLimits &limits, QList<SheetRow> *rows, QString *error)
{
    ZipReader zip(file);
    if (!zip.isOpen()) {
        *error = zip.errorString();
        return false;
    }
    QString part;
    if (!firstSheetPart(zip, &part, error))
        return false;
    // A sheet part whose name contains ".." is refused with the message for an unreadable sheet.
    if (part.contains(QStringLiteral(".."))) {
        *error = QStringLiteral("O ficheiro não tem folha de cálculo legível (%1).").arg(part);
        return false;
    }
    // A cell refers to one text: more texts than the cells an import takes
    // serve nothing.
    const qint64 mostCells = (qint64(limits.rows) + 1) * qMax(limits.columns, 1);
    QByteArray data;
    QStringList strings;
    if (!readPart(zip, QStringLiteral("xl/sharedStrings.xml"), MaxPartBytes, &data, error) ||
        !sharedStrings(data, mostCells, &strings, error))
        return false;
    // Frees the raw shared-strings bytes before the worksheet is read.
    data.clear();
    SheetCells cells(limits);
    if (!readSheet(zip, part, strings, &cells, error))
        return false;
    *rows = cells.rows();
    return true;
}

bool ReadXls(const QString &file, const SheetLimits &limits, QList<SheetRow> *rows, QString *error)
{
    // freexl holds the whole rectangle of the sheet's stated dimensions:
    // they are looked at before the cells are loaded.
    const QByteArray path = QFile::encodeName(file);
    const void *handle = nullptr;
    unsigned int height = 0;
    unsigned short width = 0;
    // freexl_open_info opens the file without loading its cells, so the stated size can be checked
    // first.
    bool readable = freexl_open_info(path.constData(), &handle) == FREEXL_OK &&
                    freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
                    freexl_worksheet_dimensions(handle, &height, &width) == FREEXL_OK;
    // The handle is closed whatever step failed, since each later step needs the one before it.
    if (handle)
        freexl_close(handle);
    handle = nullptr;
    if (!readable) {
        *error = QStringLiteral("O ficheiro não é um livro do Excel legível.");
        return false;
    }
    // The same bound as in the zip path: with rows = 100 and 5 columns, a 200 × 3 sheet (600
    // cells) is refused although its columns fit.
    if (qint64(height) * width > (qint64(limits.rows) + 1) * qMax(limits.columns, 1)) {
        *error = QStringLiteral("A folha de cálculo ocupa %1 linhas por %2 colunas, mais do que uma importação "
                                "desta tabela aceita (%3 colunas, %4 linhas). Apague as linhas e colunas a mais (ou "
                                "copie só os dados para um livro novo) e importe de novo.")
                     .arg(height)
                     .arg(width)
                     .arg(limits.columns)
                     .arg(limits.rows + 1);
        return false;
    }
    // This second open loads the cells.
    if (freexl_open(path.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        *error = QStringLiteral("O ficheiro não é um livro do Excel legível.");
        return false;
    }
    // The dimensions are read again from the loaded handle; these are the ones the loop uses.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &height, &width) != FREEXL_OK) {
        freexl_close(handle);
        *error = QStringLiteral("O livro não tem folha de cálculo legível.");
        return false;
    }
    SheetCells cells(limits);
    bool refused = false;
    // Every cell of the stated rectangle is visited; a cell that cannot be read is skipped.
    for (unsigned int r = 0; r < height && !refused; ++r)
        for (unsigned short c = 0; c < width && !refused; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                continue;
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // Text, shared-text, date and time cells come back from freexl as text; other
                // types leave an empty text, which add drops.
                text = QString::fromUtf8(cell.value.text_value);
                break;
            default:
                break;
            }
            // Rows and columns are passed from 0, as in the zip path, so both formats number their
            // rows alike.
            refused = !cells.add(int(r), int(c), text);
        }
    // The handle is closed before the outcome is checked, so both returns below leave it closed.
    freexl_close(handle);
    if (refused) {
        *error = cells.error;
        return false;
    }
    *rows = cells.rows();
    return true;
}

bool ReadSpreadsheet(const QString &file, const SheetLimits &limits, QList<SheetRow> *rows, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    // A file shorter than four bytes gives a short read that matches neither signature.
    const QByteArray magic = f.read(4);
    f.close();
    // The zip signature marks the newer workbook format.
    if (magic == QByteArrayLiteral("PK\x03\x04"))
        return ReadXlsx(file, limits, rows, error);
    // The compound-file signature marks the older binary format.
    if (magic == QByteArrayLiteral("\xD0\xCF\x11\xE0"))
        return ReadXls(file, limits, rows, error);
    *error = QStringLiteral("O ficheiro não é um livro do Excel (.xlsx ou .xls).");
    return false;
}
