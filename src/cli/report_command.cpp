/*
 * Runs the report command. With --lista it prints the report catalogue and its options. Otherwise
 * it builds the named report and writes it as a PDF to the --pdf path. Usage errors about a known
 * report print that report's own usage line. ReadChoices reads the options against each report's
 * needs and accepts masks. The target path is checked next, then the report's build function makes
 * a layout from the data module and RenderReportPdf writes it. On success only the absolute PDF
 * path is printed.
 */
#include "cli/command.h"
#include "cli/command_functions.h"

#include "platform/dataset/connection.h"
#include "reports/report_catalog.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace cli {

namespace {

using reports::CatalogReport;
using reports::ReportOption;

const QString Pdf = QStringLiteral("--pdf");
const QString Lista = QStringLiteral("--lista");

QString ReportUsage(const CatalogReport &report)
{
    // When the report takes no options, the second slot is empty, so no stray space is added.
    const QString options = reports::CatalogReportOptions(report);
    return QStringLiteral("Utilização: tesselmar relatorio %1 --pdf FICHEIRO%2 [--pasta PASTA]")
        .arg(report.name, options.isEmpty() ? QString() : QLatin1Char(' ') + options);
}

// What is wrong, then the usage of that report (not of the whole command).
int WrongReportUsage(const CatalogReport &report, const QString &what)
{
    // Written directly to stderr so the usage shown is the report's rather than the command's,
    // while the status is still WrongUsage.
    const QString text = QStringLiteral("tesselmar: ") + what + QLatin1Char('\n') + ReportUsage(report) +
                         QLatin1Char('\n');
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
    return WrongUsage;
}

QString OptionMeaning(ReportOption option)
{
    switch (option) {
    case reports::OptionActivity:
        return QStringLiteral("o código da modalidade");
    case reports::OptionMember:
        return QStringLiteral("o código do sócio");
    case reports::OptionYear:
        return QStringLiteral("o ano das quotas, por exemplo 2025");
    case reports::OptionMonth:
        return QStringLiteral("o mês das quotas, de 1 a 12");
    }
    // Reached only for a value outside the cases above.
    return QString();
}

int ListReports(const CommandContext &context)
{
    context.out(QStringLiteral("Relatórios (tesselmar relatorio NOME --pdf FICHEIRO [opções]):"));
    for (const CatalogReport &r : reports::ReportCatalog()) {
        const QString options = reports::CatalogReportOptions(r);
        context.out(QStringLiteral("  ") + r.name + (options.isEmpty() ? QString() : QLatin1Char(' ') + options));
        context.out(QStringLiteral("      ") + r.description);
    }
    context.out(QString());
    context.out(QStringLiteral("Opções:"));
    for (ReportOption option : reports::ReportOptions())
        context.out(
            QStringLiteral("  %1 %2")
                .arg(reports::ReportOptionName(option) + QLatin1Char(' ') + reports::ReportOptionValue(option), -16)
                .arg(OptionMeaning(option)));
    return Done;
}

// The options the report takes, read and checked; an empty text when they
// are right, else what is wrong.
QString ReadChoices(const Arguments &args, const CatalogReport &report, reports::ReportChoices &choices)
{
    // Every known option is visited, not only those given, so a missing required option is found.
    // The first problem in ReportOptions order is the one returned.
    for (ReportOption option : reports::ReportOptions()) {
        const QString name = reports::ReportOptionName(option);
        if (!args.has(name)) {
            // needs and accepts are bit masks tested with &. A needed option that is absent is
            // refused, and so is a present option that is not accepted.
            if (report.needs & option)
                return QStringLiteral("Falta %1 %2 (%3) para o relatório %4.")
                    .arg(name, reports::ReportOptionValue(option), OptionMeaning(option), report.name);
            continue;
        }
        if (!(report.accepts & option))
            return QStringLiteral("O relatório %1 não aceita %2.").arg(report.name, name);
        bool ok = false;
        const qint64 n = args.number(name, &ok);
        switch (option) {
        case reports::OptionYear:
            // Years 1900 to 2999 pass. "25" parses with ok true but is still refused for being
            // below 1900.
            if (!ok || n < 1900 || n > 2999)
                return QStringLiteral("%1 tem de ser um ano, por exemplo 2025 (e não \"%2\").")
                    .arg(name, args.value(name));
            choices.year = int(n);
            break;
        case reports::OptionMonth:
            if (!ok || n < 1 || n > 12)
                return QStringLiteral("%1 tem de ser um mês de 1 a 12 (e não \"%2\").").arg(name, args.value(name));
            choices.month = int(n);
            break;
        case reports::OptionActivity:
        // Both codes share one positivity check, then the value goes to activity or member
        // according to the option.
        case reports::OptionMember:
            if (!ok || n < 1)
                return QStringLiteral("%1 tem de ser um código, um número inteiro positivo (e não \"%2\").")
                    .arg(name, args.value(name));
            (option == reports::OptionActivity ? choices.activity : choices.member) = n;
            break;
        }
    }
    return QString();
}

} // namespace

int RunReportCommand(CommandContext &context)
{
    const Arguments args = context.arguments();
    // --lista cannot be combined with a report name or with --pdf.
    if (args.has(Lista)) {
        if (!args.positional().isEmpty() || args.has(Pdf))
            return context.wrongUsage(QStringLiteral("--lista não se junta a um relatório nem a --pdf."));
        return ListReports(context);
    }
    // The names are collected for the error texts that list the valid reports.
    QStringList names;
    for (const CatalogReport &r : reports::ReportCatalog())
        names << r.name;
    if (args.positional().isEmpty())
        return context.wrongUsage(
            QStringLiteral("Indique o relatório a guardar: %1 (veja tesselmar relatorio --lista).")
                .arg(names.join(QStringLiteral(", "))));
    const QString name = args.positional().first();
    const CatalogReport *report = reports::FindCatalogReport(name);
    if (!report)
        return context.wrongUsage(QStringLiteral("Relatório desconhecido: %1. Os relatórios são: %2 (veja tesselmar "
                                                 "relatorio --lista).")
                                      .arg(name, names.join(QStringLiteral(", "))));
    // An empty --pdf value is treated like a missing one.
    if (args.value(Pdf).isEmpty())
        return WrongReportUsage(*report, QStringLiteral("Falta --pdf FICHEIRO: o ficheiro onde guardar o relatório."));
    reports::ReportChoices choices;
    if (const QString problem = ReadChoices(args, *report, choices); !problem.isEmpty())
        return WrongReportUsage(*report, problem);

    const QFileInfo target(args.value(Pdf));
    const QString path = target.absoluteFilePath();
    // Tested before the parent check because, for an existing folder, absolutePath names its
    // parent, which exists and would pass.
    if (target.isDir())
        return context.fail(QStringLiteral("\"%1\" é uma pasta; indique com --pdf o nome do ficheiro PDF a criar.")
                                .arg(QDir::toNativeSeparators(path)));
    if (!QFileInfo(target.absolutePath()).isDir())
        return context.fail(QStringLiteral("A pasta \"%1\" não existe; crie-a ou escolha outro ficheiro com --pdf.")
                                .arg(QDir::toNativeSeparators(target.absolutePath())));

    report::Layout layout;
    try {
        // A ReportChoiceError carries its own text for the user. A DbError's message is wrapped in
        // advice to retry.
        layout = report->build(*context.dm, choices);
    } catch (const reports::ReportChoiceError &e) {
        return context.fail(e.text());
    } catch (const ds::DbError &e) {
        return context.fail(QStringLiteral("Não foi possível ler o registo para o relatório (%1). Repita o comando; "
                                           "se voltar a falhar, veja se o Tesselmar abre normalmente.")
                                .arg(e.message()));
    }
    // On a false return the message points at folder permissions and free disk space.
    if (!reports::RenderReportPdf(layout, path))
        return context.fail(QStringLiteral("Não foi possível escrever o ficheiro \"%1\"; veja se a pasta aceita "
                                           "ficheiros novos e se o disco tem espaço livre.")
                                .arg(QDir::toNativeSeparators(path)));
    // On success nothing but the absolute path is written out.
    context.out(path);
    return Done;
}

} // namespace cli
