#include "maintenance/spreadsheet_reader.h"

#include "platform/archive/zip_archive.h"
#include "platform/globals.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>

namespace {

// Cells by (row, column), both from 0, holding only non-empty texts.
using CellMap = QMap<int, QMap<int, QString>>;

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), DecimalSep);
}

// The used range as rows of equal length.
QList<QStringList> usedRange(const CellMap &map)
{
    int lastRow = -1, lastColumn = -1;
    for (auto r = map.cbegin(); r != map.cend(); ++r)
        for (auto c = r->cbegin(); c != r->cend(); ++c)
            if (!c->isEmpty()) {
                lastRow = qMax(lastRow, r.key());
                lastColumn = qMax(lastColumn, c.key());
            }
    QList<QStringList> rows;
    for (int r = 0; r <= lastRow; ++r) {
        QStringList row;
        const QMap<int, QString> cells = map.value(r);
        for (int c = 0; c <= lastColumn; ++c)
            row << cells.value(c);
        rows << row;
    }
    return rows;
}

// "BC12" → column 54 (from 0) and row 11 (from 0); false when not a reference.
bool parseReference(QStringView ref, int *row, int *column)
{
    int i = 0, c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1)
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

bool readXml(const QString &path, QByteArray *data)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.readAll();
    return true;
}

// The text of an element and its <t> descendants (rich text runs joined,
// phonetic hints left out); the reader ends on the element's end.
QString collectText(QXmlStreamReader &xml)
{
    QString text;
    const QString end = xml.name().toString();
    int skipDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++skipDepth;
            else if (xml.name() == QLatin1String("t") && skipDepth == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --skipDepth;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray &data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << collectText(xml);
    }
    return strings;
}

// The first worksheet's part: the first <sheet> of the workbook, through
// the workbook's relationships.
QString firstSheetPart(const QString &folder)
{
    QByteArray data;
    QString relId;
    if (readXml(folder + QStringLiteral("/xl/workbook.xml"), &data)) {
        QXmlStreamReader xml(data);
        while (!xml.atEnd() && relId.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        relId = a.value().toString();
        }
    }
    if (!relId.isEmpty() && readXml(folder + QStringLiteral("/xl/_rels/workbook.xml.rels"), &data)) {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == relId) {
                const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            }
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

} // namespace

bool ReadXlsx(const QString &file, QList<QStringList> *cells, QString *error)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QStringLiteral("Não foi possível criar uma pasta temporária.");
        return false;
    }
    if (!ExtractZip(folder.path(), file, nullptr, error))
        return false;
    QByteArray data;
    QStringList strings;
    if (readXml(folder.path() + QStringLiteral("/xl/sharedStrings.xml"), &data))
        strings = sharedStrings(data);
    const QString part = firstSheetPart(folder.path());
    if (part.contains(QStringLiteral("..")) || !readXml(folder.path() + QLatin1Char('/') + part, &data)) {
        *error = QStringLiteral("O ficheiro não tem folha de cálculo legível (%1).").arg(part);
        return false;
    }

    CellMap map;
    QXmlStreamReader xml(data);
    int row = -1, column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            int r = row, c = column + 1;
            if (attributes.hasAttribute(QLatin1String("r")))
                parseReference(attributes.value(QLatin1String("r")), &r, &c);
            row = qMax(row, r);
            column = c;
            const QString type = attributes.value(QLatin1String("t")).toString();
            QString value, inlineText;
            bool hasInline = false;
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
            if (type == QLatin1String("s"))
                text = strings.value(value.toInt());
            else if (type == QLatin1String("inlineStr") || hasInline)
                text = inlineText;
            else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d") ||
                     type == QLatin1String("b"))
                text = value;
            else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                text = ok ? numberText(d) : value;
            }
            if (!text.isEmpty() && r >= 0 && c >= 0)
                map[r][c] = text;
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("A folha de cálculo não se pode ler: %1").arg(xml.errorString());
        return false;
    }
    *cells = usedRange(map);
    return true;
}

bool ReadXls(const QString &file, QList<QStringList> *cells, QString *error)
{
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(file).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        *error = QStringLiteral("O ficheiro não é um livro do Excel legível.");
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        *error = QStringLiteral("O livro não tem folha de cálculo legível.");
        return false;
    }
    CellMap map;
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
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
                text = QString::fromUtf8(cell.value.text_value);
                break;
            default:
                break;
            }
            if (!text.isEmpty())
                map[int(r)][int(c)] = text;
        }
    freexl_close(handle);
    *cells = usedRange(map);
    return true;
}

bool ReadSpreadsheet(const QString &file, QList<QStringList> *cells, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const QByteArray magic = f.read(4);
    f.close();
    if (magic == QByteArrayLiteral("PK\x03\x04"))
        return ReadXlsx(file, cells, error);
    if (magic == QByteArrayLiteral("\xD0\xCF\x11\xE0"))
        return ReadXls(file, cells, error);
    *error = QStringLiteral("O ficheiro não é um livro do Excel (.xlsx ou .xls).");
    return false;
}
