/*
 * Provides small file helpers for tests. They read and write whole files, build zip archives by
 * running a generated Python script, and read archive contents back through unzip.
 */
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // False when the file cannot be opened or when fewer than data.size() bytes were written.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

bool MakeZip(const QString &zip, const QList<ArchivedFile> &entries)
{
    QString py = QStringLiteral("import zipfile, base64\nwith zipfile.ZipFile('%1', 'w') as z:\n").arg(zip);
    for (const ArchivedFile &entry : entries) {
        // The name is assigned to filename after construction, not passed to the constructor, so
        // it is stored as given.
        py += QStringLiteral("    zi = zipfile.ZipInfo('x'); zi.filename = '%1'\n").arg(entry.name);
        if (entry.link)
            py += QStringLiteral("    zi.create_system = 3; zi.external_attr = 0o120777 << 16\n");
        // The content is embedded in the script as base64, so arbitrary bytes survive inside the
        // Python source.
        py += QStringLiteral("    z.writestr(zi, base64.b64decode('%1'))\n")
                  .arg(QString::fromLatin1(entry.content.toBase64()));
    }
    return QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), py}) == 0;
}

QString UnzippedText(const QString &zip)
{
    QProcess unzip;
    // -p writes the data of every entry to stdout, one after another in archive order.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip});
    unzip.waitForFinished(60000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}
