/*
 * Runs the quota reminders command. It reads the level, the age in days, the activity and the
 * output options. It then adjusts the club's ReminderChoice for that level and previews which
 * owing members would be reminded. Without --enviar it only prints that preview and records
 * nothing. With --enviar it counts the lines that go, runs RunReminders under a progress window of
 * that size, and prints the tallies, notes and failures. A stopped run fails with a text saying
 * whether earlier reminders were already recorded, and any failed reminder makes the status
 * Failed.
 */
#include "cli/command.h"
#include "cli/command_functions.h"

#include "data/data_module.h"
#include "data/reminder_register.h"
#include "domain/money.h"
#include "platform/dataset/format.h"
#include "platform/prompt/progress.h"
#include "reminders/reminder_run.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace cli {

namespace {

// These option names are used both to test whether an option is present and to read its value.
const QString Nivel = QStringLiteral("--nivel");
const QString Dias = QStringLiteral("--dias");
const QString Modalidade = QStringLiteral("--modalidade");
const QString Cartas = QStringLiteral("--cartas");

// Notes and failures are written straight to stderr with the program prefix, not through
// context.out.
void ErrorLine(const QString &text)
{
    const QString line = QStringLiteral("tesselmar: ") + text + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// Plural(1, "sócio", "sócios") gives "1 sócio"; Plural(4, ...) gives "4 sócios".
QString Plural(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// One member of the list: number (the "Nº Sócio" of the windows, or the
// register's own code when the member has none) and name, how,
// amount, months, last reminder.
QString ListLine(const ReminderLine &line, QDate today)
{
    const OwingMember &m = line.member;
    QString way = ReminderWayText(line, today);
    // For e-mail, the trimmed address itself replaces the way text.
    if (line.way == ReminderWay::Email)
        way = m.email.trimmed();
    QString last = m.lastReminded.isValid() ? DateText(m.lastReminded) : QStringLiteral("nenhum");
    if (m.lastFailed)
        last += QStringLiteral(" (o último falhou)");
    // A member without a code is shown by id, e.g. "(código 42)".
    return QStringLiteral("  Nº %1 %2 | %3 | %4 | %5 | último aviso: %6")
        .arg(m.code.isEmpty() ? QStringLiteral("(código %1)").arg(m.id) : m.code, m.name, way,
             EuroText(FromCents(m.owedCents)), m.monthsText, last);
}

// Splits lines by goes() and lists the members that go before those left out. The amount owed is
// summed only over the members that go: 1000, 2550 and 500 cents give 4050 before EuroText formats
// it.
int ShowList(CommandContext &context, const QList<ReminderLine> &lines, const ReminderChoice &choice)
{
    const QDate today = QDate::currentDate();
    QList<ReminderLine> going, leftOut;
    int byEmail = 0;
    qint64 cents = 0;
    for (const ReminderLine &l : lines) {
        if (l.goes()) {
            going << l;
            // A bool adds as 0 or 1, so byEmail counts e-mail lines. Every other going line is
            // counted as a letter.
            byEmail += l.way == ReminderWay::Email;
            cents += l.member.owedCents;
        } else {
            leftOut << l;
        }
    }
    context.out(QStringLiteral("Aviso de nível %1: %2 (%3 por e-mail, %4 por carta), %5 em dívida.")
                    .arg(choice.level)
                    .arg(Plural(going.size(), "sócio a avisar", "sócios a avisar"))
                    .arg(byEmail)
                    .arg(going.size() - byEmail)
                    .arg(EuroText(FromCents(cents))));
    for (const ReminderLine &l : std::as_const(going))
        context.out(ListLine(l, today));
    if (!leftOut.isEmpty()) {
        context.out(QStringLiteral("Ficam de fora: %1.").arg(Plural(leftOut.size(), "sócio", "sócios")));
        for (const ReminderLine &l : std::as_const(leftOut))
            context.out(ListLine(l, today));
    }
    context.out(QStringLiteral("Nada foi enviado nem registado; com --enviar os avisos são enviados e registados."));
    return Done;
}

} // namespace

int RunRemindersCommand(CommandContext &context)
{
    const Arguments args = context.arguments();
    TDMDB &dm = *context.dm;
    bool ok = true;
    // The level defaults to 1 when --nivel is absent, with ok left true. It is then checked
    // against ReminderLevels.
    const qint64 level = args.has(Nivel) ? args.number(Nivel, &ok) : 1;
    if (!ok || level < 1 || level > ReminderLevels)
        return context.wrongUsage(QStringLiteral("O nível do aviso (--nivel) é 1, 2 ou 3."));
    // --dias is read without a has() test, so whether it may be absent depends on how number sets
    // ok. Accepted values run from 0 to 36500.
    const qint64 days = args.number(Dias, &ok);
    if (!ok || days < 0 || days > 36500)
        return context.wrongUsage(
            QStringLiteral("--dias é o número de dias que a quota mais antiga em dívida já tem (0 ou mais)."));
    const qint64 activity = args.number(Modalidade, &ok);
    // 0 is refused only when --modalidade was written. When the option is absent, activity may
    // still be 0, which skips the existence check below.
    if (!ok || activity < 0 || (args.has(Modalidade) && activity == 0))
        return context.wrongUsage(QStringLiteral("--modalidade é o código de uma modalidade."));
    if (activity > 0) {
        bool known = false;
        // A linear search that matches the first element of each ActivityList pair against the
        // code.
        for (const auto &a : dm.ActivityList())
            known = known || a.first == activity;
        if (!known)
            return context.fail(QStringLiteral("A modalidade %1 não existe. Veja os códigos das modalidades na lista "
                                               "de modalidades do Tesselmar.")
                                    .arg(activity));
    }
    const bool send = args.has(QStringLiteral("--enviar"));
    QString letters = args.value(Cartas);
    // has() is tested, not the value, so even an empty --cartas is refused without --enviar.
    if (args.has(Cartas) && !send)
        return context.wrongUsage(QStringLiteral("--cartas só serve com --enviar."));
    if (!letters.isEmpty()) {
        // The test ignores case, so "CARTAS.PDF" passes.
        if (!letters.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            return context.wrongUsage(QStringLiteral("O ficheiro das cartas (--cartas) deve terminar em .pdf."));
        const QFileInfo file(letters);
        if (!QFileInfo(file.absolutePath()).isDir())
            return context.fail(QStringLiteral("A pasta \"%1\" não existe; crie-a ou escolha outra com --cartas.")
                                    .arg(file.absolutePath()));
        // Made absolute so RunReminders gets a path that does not depend on the working directory.
        letters = file.absoluteFilePath();
    }

    // The club's settings for the level come first. The options then override the age, the
    // disabled flag and the failed-only flag.
    ReminderChoice choice = ClubReminderChoice(dm, int(level));
    choice.minAgeDays = int(days);
    choice.includeDisabled = args.has(QStringLiteral("--incluir-desactivados"));
    choice.failedOnly = args.has(QStringLiteral("--falhados"));
    // The same preview feeds both the listing and, with --enviar, the size of the progress window.
    const QList<ReminderLine> lines = PreviewReminders(dm, choice, activity);
    if (!send)
        return ShowList(context, lines, choice);

    // Only lines that go count towards the progress total.
    const qsizetype going = std::count_if(lines.cbegin(), lines.cend(), [](const ReminderLine &l) { return l.goes(); });
    ReminderRunResult result;
    {
        // Scoped so the progress object is destroyed as soon as RunReminders returns, before the
        // results are printed.
        WorkProgress progress(QStringLiteral("Avisos de quotas"), int(going), true);
        result = RunReminders(dm, choice, activity, letters, &progress);
    }
    context.out(QStringLiteral("Enviados por e-mail: %1").arg(result.sent));
    context.out(QStringLiteral("Cartas: %1").arg(result.printed));
    // The letters text is printed bare on its own line, and only when it is set.
    if (!result.lettersPdf.isEmpty())
        context.out(result.lettersPdf);
    context.out(QStringLiteral("Falhados: %1").arg(result.failed));
    for (const QString &note : std::as_const(result.notes))
        ErrorLine(note);
    for (const QString &failure : std::as_const(result.failures))
        ErrorLine(QStringLiteral("Falhou: ") + failure);
    if (result.stopped) {
        // Anything sent, printed or failed means work was recorded. The text then advises a rerun
        // to continue, instead of saying nothing happened.
        const bool someDone = result.sent + result.printed + result.failed > 0;
        return context.fail(result.stopReason +
                            (someDone ? QStringLiteral(" Os avisos feitos até aqui ficaram registados; volte a "
                                                       "executar o comando para continuar.")
                                      : QStringLiteral(" Nada foi enviado nem registado.")));
    }
    // A run that finished but had any failure still ends as Failed, after the counts were printed.
    return result.failed > 0 ? Failed : Done;
}

} // namespace cli
