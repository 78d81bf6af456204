// `tesselmar sepa …`: direct debits from a script. The mandates imported
// from a file, a collection planned or made (its pain.008 file written),
// a collection confirmed or the bank's returns applied, and the list of
// collections. Each sub-command's arguments are checked before the register
// is opened (SepaUsageProblem); the work is the data layer's.
#include "cli/command.h"
#include "cli/command_functions.h"

#include "app/instance_lock.h"
#include "data/data_module.h"
#include "data/sepa_collections.h"
#include "data/sepa_mandates.h"
#include "domain/money.h"
#include "platform/dataset/format.h"
#include "platform/prompt/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace cli {

namespace {

// The sub-command names as typed after sepa, and below them the options the sub-commands accept.
const QString Mandatos = QStringLiteral("mandatos");
const QString Cobranca = QStringLiteral("cobranca");
const QString Cobrancas = QStringLiteral("cobrancas");
const QString Confirmar = QStringLiteral("confirmar");
const QString Resposta = QStringLiteral("resposta");

const QString Data = QStringLiteral("--data");
const QString Ate = QStringLiteral("--ate");
const QString Modalidade = QStringLiteral("--modalidade");
const QString Xml = QStringLiteral("--xml");
const QString Verificar = QStringLiteral("--verificar");
const QString Recibos = QStringLiteral("--recibos");

// What each sub-command takes: its plain values after the sub-command's
// name, and the options and flags it knows.
struct SubCommand {
    QString name;
    int values;
    QStringList options;
};

// Built once, on the first call. FindSubCommand returns pointers into it, and they stay valid
// after that.
const QList<SubCommand> &SubCommands()
{
    static const QList<SubCommand> list = {
        {Mandatos, 1, {}},  {Cobranca, 0, {Data, Ate, Modalidade, Xml, Verificar}},
        {Cobrancas, 0, {}}, {Confirmar, 1, {Recibos}},
        {Resposta, 2, {}},
    };
    return list;
}

// Returns null when no sub-command has that exact name.
const SubCommand *FindSubCommand(const QString &name)
{
    for (const SubCommand &s : SubCommands())
        if (s.name == name)
            return &s;
    return nullptr;
}

// A date written AAAA-MM-DD; null when it is not one.
QDate IsoDate(const QString &text)
{
    // The regular expression insists on exactly four, two and two digits; fromString then refuses
    // impossible days such as 2027-02-30 by returning an invalid date.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// A month written AAAA-MM; false when it is not one.
bool IsoMonth(const QString &text, int *year, int *month)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return false;
    *year = m.captured(1).toInt();
    *month = m.captured(2).toInt();
    // Years before 1900 and months outside 1..12 are refused. The outputs are written even when
    // false is returned.
    return *year >= 1900 && *month >= 1 && *month <= 12;
}

// A positive whole number (a collection's or an activity's code); 0 when
// the text is not one.
qint64 Code(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are allowed. Zero, negative numbers and text all give 0, which callers
    // read as not a code.
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

QString Plural(qint64 n, const char *one, const char *many)
{
    // The singular is used only for exactly 1; 0 takes the plural, as in "0 débitos".
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// The member as the lists name it: number, then name.
QString MemberText(const QString &number, const QString &name) { return QStringLiteral("Nº %1 %2").arg(number, name); }

// The windows keep the rows they read: what a command changed under them
// shows once they start again.
void NoteOpenWindows(const CommandContext &context)
{
    // Only when the windows hold the instance lock; a command run with the application closed
    // prints nothing.
    if (InstanceLock::Holder() == LockHolder::Windows)
        context.out(QStringLiteral("O Tesselmar está aberto: reinicie-o para ver estas alterações."));
}

// What is wrong with the arguments of `sepa`, in Portuguese; empty when
// they are well formed. Needs nothing of the register.
QString SepaUsageProblem(const Arguments &given)
{
    // The checks run in order, and the first problem found is returned: a missing or unknown
    // sub-command, an option the sub-command does not take, then the count of plain values.
    const QStringList values = given.positional();
    if (values.isEmpty())
        return QStringLiteral("Falta o que fazer: mandatos, cobranca, cobrancas, confirmar ou resposta.");
    const SubCommand *sub = FindSubCommand(values.first());
    if (!sub)
        return QStringLiteral("Operação desconhecida: %1 (mandatos, cobranca, cobrancas, confirmar ou resposta).")
            .arg(values.first());
    // Every option of any sub-command is checked, so, for example, sepa confirmar --xml is
    // refused.
    for (const QString &option : {Data, Ate, Modalidade, Xml, Verificar, Recibos})
        if (given.has(option) && !sub->options.contains(option))
            return QStringLiteral("%1 não serve para sepa %2.").arg(option, sub->name);
    if (values.size() - 1 < sub->values)
        return QStringLiteral("Faltam argumentos de sepa %1.").arg(sub->name);
    // The last value is named as the extra one.
    if (values.size() - 1 > sub->values)
        return QStringLiteral("Argumento a mais: %1.").arg(values.last());

    if (sub->name == Cobranca) {
        if (!given.has(Data) || !given.has(Ate))
            return QStringLiteral("sepa cobranca precisa da data da cobrança (--data AAAA-MM-DD) e do último mês a "
                                  "cobrar (--ate AAAA-MM).");
        if (!IsoDate(given.value(Data)).isValid())
            return QStringLiteral("A data da cobrança (--data) escreve-se AAAA-MM-DD, por exemplo 2027-01-05.");
        int year = 0, month = 0;
        if (!IsoMonth(given.value(Ate), &year, &month))
            return QStringLiteral("O último mês a cobrar (--ate) escreve-se AAAA-MM, por exemplo 2026-12.");
        if (given.has(Modalidade) && Code(given.value(Modalidade)) == 0)
            return QStringLiteral("--modalidade é o código de uma modalidade.");
        // Only one of --xml and --verificar is required; when both are given, MakeCollection takes
        // the --verificar path and writes nothing.
        if (!given.has(Xml) && !given.has(Verificar))
            return QStringLiteral("Diga onde escrever o ficheiro para o banco (--xml FICHEIRO.xml), ou só verifique a "
                                  "cobrança (--verificar).");
        if (given.has(Xml) && !given.value(Xml).endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
            return QStringLiteral("O ficheiro para o banco (--xml) deve terminar em .xml.");
    } else if (sub->name == Confirmar || sub->name == Resposta) {
        // values[1] exists here because confirmar and resposta take at least one value and the
        // count was checked above.
        if (Code(values[1]) == 0)
            return QStringLiteral("%1 não é o número de uma cobrança (veja-os com sepa cobrancas).").arg(values[1]);
    }
    return QString();
}

} // namespace

// The register is opened shared only for well-formed arguments; otherwise nothing is opened and
// the command reports the problem itself.
Access SepaAccess(const Arguments &given)
{
    // Wrong arguments are told without opening anything.
    return SepaUsageProblem(given).isEmpty() ? Access::Shared : Access::None;
}

namespace {

int ImportMandatesFile(CommandContext &context, const QString &name)
{
    const QString file = QFileInfo(name).absoluteFilePath();
    // A file-level error stops everything. Refused lines do not stop the lines that were accepted
    // from being stored.
    const MandateImport result = ImportMandates(*context.dm, file);
    // The reason names the file.
    if (!result.error.isEmpty())
        return context.fail(result.error);
    // The refused lines are printed before the count, and the command still fails when any were
    // refused, so a script sees a non-zero status.
    for (const QString &line : result.refused)
        context.out(line);
    context.out(result.stored == 1 ? QStringLiteral("1 autorização importada")
                                   : QStringLiteral("%1 autorizações importadas").arg(result.stored));
    // The mandates are read afresh by every window that shows them: no
    // note about the open windows is needed.
    if (result.refused.size() == 1)
        return context.fail(
            QStringLiteral("1 linha do ficheiro foi recusada (ver acima); corrija-a e importe só essa de novo."));
    if (!result.refused.isEmpty())
        return context.fail(QStringLiteral("%1 linhas do ficheiro foram recusadas (ver acima); corrija-as e importe "
                                           "só essas de novo.")
                                .arg(result.refused.size()));
    return Done;
}

// Prints nothing when no member is left out; otherwise a count line, then one indented line per
// member with its reason.
void ShowLeftOut(const CommandContext &context, const QList<LeftOutMember> &leftOut)
{
    if (leftOut.isEmpty())
        return;
    context.out(QStringLiteral("Ficam de fora: %1.").arg(Plural(leftOut.size(), "sócio", "sócios")));
    for (const LeftOutMember &m : leftOut)
        context.out(QStringLiteral("  %1: %2").arg(MemberText(m.memberNumber, m.memberName), m.reason));
}

// The problems that stop the whole collection, on stderr, and the date
// that would do when the date was refused; returns Failed.
int FailBlocking(const CommandContext &context, const CollectionChoice &choice, const CollectionPlan &plan,
                 const QString &error)
{
    // The plan's blocking problems come first; the separate error is used only when the plan gave
    // none.
    QStringList lines = plan.blocking;
    if (lines.isEmpty() && !error.isEmpty())
        lines << error;
    QDate suggested = plan.suggestedDate;
    // When the plan gives no date, the date rule is asked directly, and its first possible date is
    // used only if it finds a problem with the chosen date.
    if (!suggested.isValid()) {
        // A plan stopped before the date was looked at: the date's own rule.
        QDate first;
        if (!CollectionDateProblem(choice.collectionDate, QDate::currentDate(), &first).isEmpty())
            suggested = first;
    }
    if (suggested.isValid())
        lines << QStringLiteral("Primeira data de cobrança possível: --data %1.")
                     .arg(suggested.toString(QStringLiteral("yyyy-MM-dd")));
    // Every line but the last is reported on its own; the last one carries the closing sentence,
    // and its status is returned.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        context.fail(lines[i]);
    return context.fail(lines.isEmpty() ? QStringLiteral("Nada foi escrito nem registado.")
                                        : lines.last() + QStringLiteral(" Nada foi escrito nem registado."));
}

int MakeCollection(CommandContext &context)
{
    const Arguments given = context.arguments();
    TDMDB &dm = *context.dm;
    CollectionChoice choice;
    // The arguments were checked by SepaUsageProblem, so this date and month are valid here.
    choice.collectionDate = IsoDate(given.value(Data));
    IsoMonth(given.value(Ate), &choice.untilYear, &choice.untilMonth);
    choice.activity = given.has(Modalidade) ? Code(given.value(Modalidade)) : 0;
    if (choice.activity > 0) {
        bool known = false;
        // The code must match the first element of one of the activities listed; an unknown code
        // fails before any planning.
        for (const auto &a : dm.ActivityList())
            known = known || a.first == choice.activity;
        if (!known)
            return context.fail(QStringLiteral("A modalidade %1 não existe. Veja os códigos das modalidades na lista "
                                               "de modalidades do Tesselmar.")
                                    .arg(choice.activity));
    }

    if (given.has(Verificar)) {
        // The check only plans: each debit is listed with its sequence, amount, mandate reference
        // and remittance text, and nothing is stored.
        const CollectionPlan plan = PlanCollection(dm, choice);
        for (const PlannedDebit &d : plan.debits)
            context.out(QStringLiteral("  %1 | %2 | %3 | %4 | %5")
                            .arg(MemberText(d.memberNumber, d.memberName), d.debit.sequence,
                                 EuroText(FromCents(d.debit.amountCents)), d.debit.mandateReference,
                                 d.debit.remittance));
        ShowLeftOut(context, plan.leftOut);
        if (!plan.blocking.isEmpty())
            return FailBlocking(context, choice, plan, QString());
        context.out(QStringLiteral("Cobrança de %1: %2, %3.")
                        .arg(DateText(choice.collectionDate), Plural(plan.debits.size(), "débito", "débitos"),
                             EuroText(FromCents(plan.totalCents))));
        context.out(QStringLiteral("Nada foi escrito nem registado; sem --verificar a cobrança é registada e o "
                                   "ficheiro escrito."));
        return Done;
    }

    // The folder must exist and the file must not, both checked before CreateCollection runs.
    const QFileInfo xml(given.value(Xml));
    if (!QFileInfo(xml.absolutePath()).isDir())
        return context.fail(QStringLiteral("A pasta \"%1\" não existe; crie-a ou escolha outra com --xml.")
                                .arg(QDir::toNativeSeparators(xml.absolutePath())));
    // The file of an earlier collection is never written over.
    if (xml.exists())
        return context.fail(QStringLiteral("O ficheiro \"%1\" já existe; escolha outro nome com --xml.")
                                .arg(QDir::toNativeSeparators(xml.absoluteFilePath())));
    const CreatedCollection made = CreateCollection(dm, choice, xml.absoluteFilePath());
    ShowLeftOut(context, made.plan.leftOut);
    // An id of 0 means nothing was created; the plan's problems and the error are then reported
    // through FailBlocking.
    if (made.id == 0)
        return FailBlocking(context, choice, made.plan, made.error);
    // The file's path is printed first, then the summary line with the new collection's id.
    context.out(QDir::toNativeSeparators(xml.absoluteFilePath()));
    // The line scripts read: always "débitos", whatever the count.
    context.out(QStringLiteral("cobranca %1: %2 débitos, %3")
                    .arg(made.id)
                    .arg(made.debits)
                    .arg(EuroText(FromCents(made.totalCents))));
    return Done;
}

int ListCollections(CommandContext &context)
{
    // Prints one line per collection; with none, a single message instead, and the status is still
    // Done.
    const QList<CollectionSummary> list = Collections(*context.dm);
    if (list.isEmpty())
        context.out(QStringLiteral("Nenhuma cobrança registada."));
    for (const CollectionSummary &c : list) {
        QString line = QStringLiteral("cobranca %1 | %2 | %3 | %4 | %5")
                           .arg(c.id)
                           .arg(DateText(c.collectionDate), c.state, Plural(c.debits, "débito", "débitos"),
                                EuroText(FromCents(c.totalCents)));
        // Returned debits are added only when there are any.
        if (c.returned > 0)
            line += QStringLiteral(" | %1 (%2)")
                        .arg(Plural(c.returned, "devolvido", "devolvidos"), EuroText(FromCents(c.returnedCents)));
        context.out(line);
    }
    return Done;
}

// The collection named by the command, or Failed told.
bool KnownCollection(const CommandContext &context, qint64 id, int *status)
{
    // Fails with a message when no collection has that id; status receives the failing code, which
    // the caller returns.
    if (FindCollection(*context.dm, id))
        return true;
    *status = context.fail(QStringLiteral("A cobrança %1 não existe; veja as cobranças com sepa cobrancas.").arg(id));
    return false;
}

int Confirm(CommandContext &context, qint64 id)
{
    int status = Done;
    if (!KnownCollection(context, id, &status))
        return status;
    ConfirmOutcome outcome;
    try {
        // A cancellable progress. When cancelled, WorkCancelled is thrown out of
        // ConfirmCollection, and the command fails with the cancelled text.
        WorkProgress progress(QStringLiteral("Confirmar cobrança"), 0, true);
        outcome = ConfirmCollection(*context.dm, id, context.arguments().has(Recibos), &progress);
    } catch (const WorkCancelled &) {
        return context.fail(CancelledText());
    }
    // A refusal from the data layer is reported as a failure; the counts and notes are printed
    // only on success.
    if (!outcome.refusal.isEmpty())
        return context.fail(outcome.refusal);
    context.out(QStringLiteral("Quotas pagas: %1").arg(outcome.paidDues));
    context.out(QStringLiteral("Sócios: %1").arg(outcome.members));
    context.out(QStringLiteral("Recibos: %1").arg(outcome.receipts));
    for (const QString &note : std::as_const(outcome.notes))
        context.out(QStringLiteral("Nota: ") + note);
    NoteOpenWindows(context);
    return Done;
}

int ApplyAnswer(CommandContext &context, qint64 id, const QString &name)
{
    int status = Done;
    if (!KnownCollection(context, id, &status))
        return status;
    const QString shown = QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return context.fail(
            QStringLiteral("Não foi possível ler o ficheiro \"%1\": %2").arg(shown, file.errorString()));
    QString error;
    // An empty list with an error means the file could not be read as a bank answer; an empty list
    // with no error is a valid answer that returns no debit.
    const QList<ReturnedDebit> answer = ReadBankAnswer(file.readAll(), &error);
    if (answer.isEmpty() && !error.isEmpty())
        return context.fail(
            QStringLiteral("\"%1\" não é uma resposta do banco que o Tesselmar leia: %2").arg(shown, error));
    if (answer.isEmpty()) {
        context.out(QStringLiteral("A resposta do banco não devolve nenhum débito."));
        return Done;
    }
    // The returns are applied to the collection named on the command line; a refusal prints
    // nothing else.
    const AnswerOutcome outcome = ApplyBankAnswer(*context.dm, id, answer);
    if (!outcome.refusal.isEmpty())
        return context.fail(outcome.refusal);
    for (const ReturnOutcome &r : outcome.returned) {
        QString line = QStringLiteral("Devolvido: %1: %2").arg(r.memberName, r.reasonText);
        if (r.suggestRevoking)
            line += QStringLiteral(" (convém revogar a autorização)");
        context.out(line);
    }
    for (const QString &u : outcome.unmatched)
        context.out(QStringLiteral("Sem débito correspondente: ") + u);
    context.out(QStringLiteral("Débitos devolvidos: %1").arg(outcome.returned.size()));
    // The note about open windows is printed only when some debit was in fact returned.
    if (!outcome.returned.isEmpty())
        NoteOpenWindows(context);
    // Returns that match no debit of this collection are listed above, and they make the command
    // fail even though the matching ones were applied. With one return the verb stays singular;
    // with more an "m" is added.
    if (!outcome.unmatched.isEmpty())
        return context.fail(
            QStringLiteral("%1 da resposta não corresponde%2 a débitos por devolver da cobrança %3 (ver acima).")
                .arg(Plural(outcome.unmatched.size(), "devolução", "devoluções"),
                     outcome.unmatched.size() == 1 ? QString() : QStringLiteral("m"))
                .arg(id));
    return Done;
}

} // namespace

int RunSepaCommand(CommandContext &context)
{
    const Arguments given = context.arguments();
    // Checked again here, because the command can be run without SepaAccess having been asked, and
    // a wrong usage is reported as such.
    if (const QString problem = SepaUsageProblem(given); !problem.isEmpty())
        return context.wrongUsage(problem);
    const QStringList values = given.positional();
    const QString &sub = values.first();
    if (sub == Mandatos)
        return ImportMandatesFile(context, values[1]);
    if (sub == Cobranca)
        return MakeCollection(context);
    if (sub == Cobrancas)
        return ListCollections(context);
    if (sub == Confirmar)
        return Confirm(context, Code(values[1]));
    // Only resposta is left after the checks: its collection code and the answer file's name.
    return ApplyAnswer(context, Code(values[1]), values[2]);
}

} // namespace cli
