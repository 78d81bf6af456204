/*
 * Gets a passphrase for a command, either from an owner-only file named by --frase-ficheiro or
 * from the terminal with echo off. When the option is present, the file is used. Otherwise a stdin
 * that is not a terminal is a usage error. On the terminal an existing passphrase is read once. A
 * new one must pass NewPassphraseProblem and be typed identically twice, and the prompts repeat
 * until both hold or the input ends.
 */
#include "cli/passphrase_input.h"

#include "cli/command.h"
#include "maintenance/backup_passphrase.h"
#include "platform/private_files.h"

#include <QString>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace cli {

namespace {

const QString FileOption = QStringLiteral("--frase-ficheiro");

// One line typed on the terminal with its echo off; false at the end of
// the input. The echo goes off before the prompt is shown, and nothing
// typed is thrown away, so an answer typed the moment the prompt appears is
// neither shown nor lost.
bool readHidden(const QString &prompt, QByteArray *line)
{
    // Zeroed, and restored later only when tcgetattr succeeded, i.e. when stdin is a terminal.
    termios before{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &before) == 0;
    if (terminal) {
        termios quiet = before;
        // ECHO off hides the typed characters. ECHONL still echoes the newline, so the next output
        // starts on its own line.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    // The prompt goes to stderr, leaving stdout for the command's own output.
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    line->clear();
    // Turns false only on a newline, so input that stops at EOF without one counts as ended.
    bool ended = true;
    for (int c; (c = std::getchar()) != EOF;) {
        if (c == '\n') {
            ended = false;
            break;
        }
        line->append(char(c));
    }
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &before);
    // Drops the carriage return of a CRLF line, so "abc\r" reads as "abc".
    if (line->endsWith('\r'))
        line->chop(1);
    // False only when EOF came with nothing read. "abc" followed by EOF still returns true.
    return !ended || !line->isEmpty();
}

} // namespace

int CommandPassphrase(CommandContext &context, bool newOne, QByteArray *passphrase)
{
    const Arguments given = context.arguments();
    if (given.has(FileOption)) {
        QString why;
        *passphrase = ReadOwnerOnlySecret(given.value(FileOption), &why);
        // An empty result counts as a failed read, and ReadOwnerOnlySecret has filled why.
        if (passphrase->isEmpty())
            return context.fail(why + QStringLiteral(" Nada foi alterado."));
        // A passphrase from a file is checked for weakness only when it is new.
        if (const QString weak = newOne ? NewPassphraseProblem(*passphrase) : QString(); !weak.isEmpty())
            return context.fail(weak + QStringLiteral(" Nada foi alterado."));
        return Done;
    }
    if (!::isatty(STDIN_FILENO))
        return context.wrongUsage(QStringLiteral("Falta a frase-passe: indique-a num ficheiro legível só pelo dono "
                                                 "com --frase-ficheiro FICHEIRO, ou execute o comando num terminal."));
    for (;;) {
        // An empty line ends the command instead of prompting again.
        if (!readHidden(QStringLiteral("Frase-passe: "), passphrase) || passphrase->isEmpty())
            return context.fail(QStringLiteral("Nenhuma frase-passe escrita. Nada foi alterado."));
        if (!newOne)
            return Done;
        // A weak new passphrase prints its problem and restarts from the first prompt. The loop
        // has no retry limit.
        if (const QString weak = NewPassphraseProblem(*passphrase); !weak.isEmpty()) {
            std::fprintf(stderr, "%s\n", weak.toLocal8Bit().constData());
            continue;
        }
        QByteArray again;
        // Only EOF fails here. An empty repeat just fails to match, and the loop starts over.
        if (!readHidden(QStringLiteral("Repita a frase-passe: "), &again))
            return context.fail(QStringLiteral("Nenhuma frase-passe escrita. Nada foi alterado."));
        if (again == *passphrase)
            return Done;
        std::fputs("As duas frases-passe não são iguais.\n", stderr);
    }
}

} // namespace cli
