/*
 * Starts external programs through QProcess and waits for each one synchronously. It runs the
 * program under test in an environment with no display, and runs pdftotext and pdfinfo to read
 * back PDF output. Output is decoded as UTF-8 once the process has ended or been killed.
 */
#include "command_run.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

CommandResult RunTesselmar(const QStringList &args, const QString &home, int timeoutMs, const QString &program)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With all three variables removed, the child cannot reach a display server, so anything that
    // would need a GUI fails instead of opening a window.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!home.isEmpty())
        env.insert(QStringLiteral("TESSELMAR_HOME"), home);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program.isEmpty() ? QStringLiteral(TESSELMAR_BIN) : program, args);
    CommandResult result;
    // On timeout the process is killed and status stays -1. A crash also leaves -1, because the
    // exit code is read only on NormalExit.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        result.status = p.exitCode();
    }
    result.out = QString::fromUtf8(p.readAllStandardOutput());
    result.err = QString::fromUtf8(p.readAllStandardError());
    return result;
}

QString PdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    // Takes the number on the line starting "Pages:"; for example, "Pages:     3" gives 3. Without
    // such a line, as when the file or the tool is missing, the result is -1.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
