#include "maintenance/restart_script.h"

#include <QFileInfo>

QString ShellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString RestartScriptText(const QString &programFile, pid_t pid)
{
    const QFileInfo program(programFile);
    QString folder = program.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString name = program.fileName();
    const QString running = QString::number(pid);
    // The program is asked to end first, so it stores its data, makes its
    // exit backup and stops its database server; it is killed only when it
    // is still there after a minute.
    QStringList lines;
    lines << QStringLiteral("#!/bin/sh")
          << QStringLiteral("kill -TERM %1 2>/dev/null").arg(running)
          << QStringLiteral("i=0")
          << QStringLiteral("while kill -0 %1 2>/dev/null && [ \"$i\" -lt 60 ]; do sleep 1; i=$((i+1)); done")
                 .arg(running)
          << QStringLiteral("kill -KILL %1 2>/dev/null").arg(running)
          << QStringLiteral("sleep 2")
          << QStringLiteral("mv -f %1 %2")
                 .arg(ShellQuote(folder + QStringLiteral("AppData/") + name), ShellQuote(folder + name))
          << QStringLiteral("sleep 2")
          << QStringLiteral("cd %1 && %2 >/dev/null 2>&1 &").arg(ShellQuote(folder), ShellQuote(folder + name))
          << QStringLiteral("rm -f -- \"$0\"")
          << QStringLiteral("exit 0");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
