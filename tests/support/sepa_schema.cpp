/*
 * Locates the pain.008.001.02 schema file and runs xmllint against it. Each failure along the way
 * becomes a non-empty message, so a caller only has to test the result for emptiness.
 */
#include "support/sepa_schema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
const char *const kSchemaName = "pain.008.001.02.xsd";
}

QString Pain008SchemaFile()
{
    // The schema is looked for in a shared/schemas folder one level above the compile-time source
    // directory; cleanPath removes the "..".
    const QString beside = QDir::cleanPath(
        QFileInfo(QStringLiteral(TESSELMAR_SOURCE_DIR "/../shared/schemas/") + QLatin1String(kSchemaName))
            .absoluteFilePath());
    if (QFileInfo(beside).isFile())
        return beside;
    // The environment variable is consulted only when the file is not found beside the source
    // tree.
    const QString folder = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TESSELMAR_SCHEMAS"));
    if (!folder.isEmpty()) {
        const QString named = QDir::cleanPath(
            QFileInfo(folder + QLatin1Char('/') + QLatin1String(kSchemaName)).absoluteFilePath());
        if (QFileInfo(named).isFile())
            return named;
    }
    return QString();
}

QString Pain008ValidationErrors(const QString &xmlFile)
{
    const QString schema = Pain008SchemaFile();
    if (schema.isEmpty())
        return QStringLiteral("schema %1 not found").arg(QLatin1String(kSchemaName));
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, xmlFile});
    // A missing xmllint fails here, at start, with a message of its own.
    if (!lint.waitForStarted(30000))
        return QStringLiteral("xmllint could not start: %1").arg(lint.errorString());
    if (!lint.waitForFinished(120000)) {
        lint.kill();
        lint.waitForFinished();
        return QStringLiteral("xmllint did not finish");
    }
    // Success needs both a normal exit and exit code 0.
    if (lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0)
        return QString();
    const QString errors = QString::fromUtf8(lint.readAllStandardError()).trimmed();
    // When xmllint fails without printing anything, its exit code is reported, so a failure never
    // returns an empty string.
    return errors.isEmpty() ? QStringLiteral("xmllint failed with code %1").arg(lint.exitCode()) : errors;
}
