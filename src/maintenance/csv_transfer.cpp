#include "maintenance/csv_transfer.h"

#include "maintenance/table_transfer.h"
#include "platform/dataset/dataset.h"
#include "platform/prompt/prompt.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <iconv.h>

namespace {

const QString Separator = QStringLiteral(";");
const QString LineEnd = QStringLiteral("\r\n");

// Runs iconv over the whole input; a byte sequence the target cannot hold
// is skipped (`skip` tells how many bytes it takes) and `substitute` written.
QByteArray convert(const char *to, const char *from, const QByteArray &input, const QByteArray &substitute,
                   int (*skip)(const char *), int *lost)
{
    QByteArray out;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        throw std::runtime_error("iconv_open");
    out.resize(input.size() * 4 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: one character the target has no place for.
        const int n = qMin<size_t>(size_t(skip(in)), inLeft);
        in += n;
        inLeft -= size_t(n);
        if (outLeft < size_t(substitute.size())) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        memcpy(dst, substitute.constData(), size_t(substitute.size()));
        dst += substitute.size();
        outLeft -= size_t(substitute.size());
        if (lost)
            ++*lost;
    }
    iconv_close(cd);
    out.resize(dst - out.data());
    return out;
}

// Length of the UTF-8 sequence starting at p.
int utf8Length(const char *p)
{
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0xF0)
        return 4;
    if (c >= 0xE0)
        return 3;
    if (c >= 0xC0)
        return 2;
    return 1;
}

int oneByte(const char *) { return 1; }

// The text up to each ";" is one value; nothing follows a final ";".
QStringList splitValues(const QString &line)
{
    QStringList values = line.split(Separator);
    if (values.size() > 1 && values.last().isEmpty())
        values.removeLast();
    return values;
}

} // namespace

QByteArray ToWindows1252(const QString &text, int *lost)
{
    return convert("WINDOWS-1252", "UTF-8", text.toUtf8(), QByteArrayLiteral("?"), utf8Length, lost);
}

QString FromWindows1252(const QByteArray &bytes)
{
    // The five bytes Windows-1252 leaves unassigned become U+FFFD.
    return QString::fromUtf8(convert("UTF-8", "WINDOWS-1252", bytes, QByteArrayLiteral("\xEF\xBF\xBD"), oneByte,
                                     nullptr));
}

bool ExportToCSV(ds::DataSet &table, const QString &file, int rowCount, QProgressBar *progress, QString *reason)
{
    if (!ReadyToExport(table))
        return false;
    TransferScope scope(table);
    StartProgress(progress, rowCount);

    const QList<int> columns = ExportedColumns(table);
    QStringList line;
    for (int c : columns)
        line << table.fields()[c].name;
    QString text = line.join(Separator) + LineEnd;
    for (int r = 0; r < table.rowCount(); ++r) {
        line.clear();
        for (int c : columns)
            line << PlainText(table, r, c).replace(Separator, QStringLiteral("."));
        text += line.join(Separator) + LineEnd;
        StepProgress(progress, r + 1);
    }

    const QString name = WithExtension(file, QStringLiteral(".csv"), QStringLiteral(".csv"));
    int lost = 0;
    const QByteArray bytes = ToWindows1252(text, &lost);
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return TransferFailed(QStringLiteral("ExportToCSV"), QStringLiteral("Impossivel finalizar ficheiro CSV."),
                              name, reason, out.errorString());
    // The file is written; the user learns what it could not hold.
    if (lost == 1)
        ShowMessageDialog(QStringLiteral("1 caracter sem lugar na página de código Windows-1252 foi escrito como "
                                         "\"?\" no ficheiro."),
                          MsgKind::Warning, mbOK);
    else if (lost > 1)
        ShowMessageDialog(QStringLiteral("%1 caracteres sem lugar na página de código Windows-1252 foram escritos "
                                         "como \"?\" no ficheiro.")
                              .arg(lost),
                          MsgKind::Warning, mbOK);
    return true;
}

bool ImportFromCSV(ds::DataSet &table, const QString &file, QProgressBar *progress, QString *reason)
{
    if (!table.isActive())
        table.open();
    const QString name = WithExtension(file, QStringLiteral(".csv"), QStringLiteral(".csv"));
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly))
        return TransferFailed(QStringLiteral("ImportFromCSV"), QStringLiteral("Impossivel abrir ficheiro CSV."), name,
                              reason, in.errorString());
    QByteArray bytes = in.readAll();
    in.close();
    // A file saved as UTF-8 with its mark by another program is read as such.
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = FromWindows1252(bytes);

    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.isEmpty() || lines.first().isEmpty())
        return true;

    QList<int> columns;
    for (const QString &heading : splitValues(lines.first()))
        columns << HeadingColumn(table, heading);
    QList<ImportLine> rows;
    for (int i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            rows << ImportLine{i + 1, splitValues(lines[i])};

    TransferScope scope(table, ImportScopeFreezes(table));
    return ImportLines(table, columns, rows, progress);
}
