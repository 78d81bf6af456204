#include "cli/command.h"
#include "cli/register_session.h"
#include "cli/terminal_progress.h"

#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/private_files.h"
#include "platform/prompt/prompt.h"
#include "setup/program_home.h"

#include <QApplication>
#include <QDialog>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace cli {

namespace {

void writeLine(FILE *to, const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fputs(line.toUtf8().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

// A command has nobody to answer a box: what the shared code would show
// goes to stderr, and a question takes its safe answer (the one Enter
// gives, else No or Cancel).
void answerMessagesOnStderr()
{
    prompt::SetMessageHandler([](const ShownMessage &m) {
        writeLine(stderr, QStringLiteral("tesselmar: ") + m.text);
        if (m.defaultButton != mbNone)
            return m.defaultButton;
        for (MsgButton b : {mbNo, mbCancel, mbOK})
            if (m.buttons & b)
                return b;
        return mbOK;
    });
    prompt::SetDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
}

// Qt's own notes (fonts, the platform) would fill cron's mail; they are
// shown only when asked for.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("TESSELMAR_DEBUG"))
        writeLine(stderr, message);
}

// Ctrl+C, or the system ending the command: work that can be undone stops
// (see InstallTerminalProgress), other work is finished, and the server the
// command started is stopped as at a normal end. A second Ctrl+C ends the
// process at once.
void onSignal(int signal)
{
    RequestEnd();
    std::signal(signal, SIG_DFL);
}

void endGracefullyOnSignals()
{
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        std::signal(s, onSignal);
}

} // namespace

CommandContext::CommandContext(const Command &command, const QStringList &args) : command_(command), args_(args) {}

Arguments CommandContext::arguments() const { return Arguments(args_, command_.valueOptions, command_.flags); }

void CommandContext::out(const QString &line) const { writeLine(stdout, line); }

int CommandContext::fail(const QString &what) const
{
    writeLine(stderr, QStringLiteral("tesselmar: ") + what);
    return Failed;
}

int CommandContext::wrongUsage(const QString &what) const
{
    if (!what.isEmpty())
        writeLine(stderr, QStringLiteral("tesselmar: ") + what);
    writeLine(stderr, CommandUsage(command_));
    return WrongUsage;
}

bool CommandContext::onTerminal() { return ::isatty(STDERR_FILENO) == 1; }

QString CommandUsage(const Command &command)
{
    return QStringLiteral("Utilização: tesselmar %1 [--pasta PASTA]").arg(command.synopsis);
}

QString UsageText()
{
    QStringList lines = {
        QStringLiteral("Utilização: tesselmar [COMANDO [ARGUMENTOS]] [--pasta PASTA]"),
        QStringLiteral("Sem comando, abre as janelas do Tesselmar. Com um comando, executa-o sem janelas e termina."),
        QString(),
        QStringLiteral("Comandos:"),
        QStringLiteral("  -h, --help\n      Mostra esta ajuda."),
        QStringLiteral("  -V, --version\n      Mostra a versão do programa."),
    };
    for (const Command &c : CommandTable())
        lines << QStringLiteral("  %1\n      %2").arg(c.synopsis, c.description);
    lines << QString()
          << QStringLiteral("Opção comum:")
          << QStringLiteral("  --pasta PASTA\n      Usa a pasta do programa PASTA (em vez de TESSELMAR_HOME ou da pasta "
                            "habitual).")
          << QString() << QStringLiteral("Estado à saída: 0 feito; 1 falhou (o motivo no stderr); 2 utilização "
                                         "errada; 75 ocupado (tente mais tarde).");
    return lines.join(QLatin1Char('\n'));
}

int RunCommandLine(int argc, char *argv[])
{
    if (argc < 2)
        return -1;
    // No window and no display: the shared code's drawing (reports) works
    // offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KeepNewFilesPrivate();
    qInstallMessageHandler(quietQtMessages);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tesselmar"));
    UseProgramLocale();
    answerMessagesOnStderr();
    InstallTerminalProgress();
    endGracefullyOnSignals();

    QStringList args = app.arguments().mid(1);
    QString folder;
    if (const qsizetype at = args.indexOf(QStringLiteral("--pasta")); at >= 0) {
        if (at + 1 >= args.size()) {
            writeLine(stderr, QStringLiteral("tesselmar: Falta o valor de --pasta."));
            return WrongUsage;
        }
        folder = args[at + 1];
        args.remove(at, 2);
    }
    if (args.isEmpty()) {
        writeLine(stderr, UsageText());
        return WrongUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
        writeLine(stdout, UsageText());
        return Done;
    }
    if (name == QLatin1String("-V") || name == QLatin1String("--version")) {
        writeLine(stdout, QStringLiteral("tesselmar %1").arg(QLatin1String(ProgramVersion)));
        return Done;
    }
    const Command *command = FindCommand(name);
    if (!command) {
        writeLine(stderr, QStringLiteral("tesselmar: Comando desconhecido: %1").arg(name));
        writeLine(stderr, UsageText());
        return WrongUsage;
    }
    CommandContext context(*command, args);
    // The shape of the arguments is checked before anything is opened.
    const Arguments given = context.arguments();
    if (!given.problem().isEmpty())
        return context.wrongUsage(given.problem());
    if (given.positional().size() < command->minValues)
        return context.wrongUsage(QStringLiteral("Faltam argumentos."));
    if (given.positional().size() > command->maxValues)
        return context.wrongUsage(QStringLiteral("Argumento a mais: %1.").arg(given.positional().last()));

    RegisterSession session;
    const Access access = command->accessFor ? command->accessFor(given) : command->access;
    if (access != Access::None) {
        // An installed program prepares its folder at the first start, and
        // says so: the command then takes longer than usual.
        const ProgramHome home = ChooseProgramHome(QCoreApplication::applicationFilePath(), folder);
        SetAppDir(home.folder);
        if (home.needsPreparing()) {
            writeLine(stderr, QStringLiteral("tesselmar: ") + PreparingText(home.folder));
            QString error;
            if (!PrepareProgramHome(home.folder, &error, [] { return !EndRequested(); }))
                return context.fail(error);
        }
        // As at the windows' start: an older folder's data becomes the
        // owner's alone (a folder only ever used by scheduled commands too).
        MakeInstallationPrivate(AppDir() + QStringLiteral("AppData"));
        if (const int status = session.open(access, context); status != Done)
            return status;
        context.dm = &session.dm();
    }
    try {
        return command->run(context);
    } catch (const std::exception &e) {
        return context.fail(QString::fromUtf8(e.what()));
    }
}

} // namespace cli
