/*
 * Plans and sends the pre-notices of a SEPA direct-debit collection, telling each debtor the
 * amount and the date before the bank takes it. PlanPrenotices and SendPrenotices both check the
 * collection through Refusal first, then take the lines from LinesToTell and split them by
 * HasAddress. SendPrenotices writes every letter into one PDF and records the written ones in a
 * single write scope. It then mails the rest one by one over a shared MailSession, recording each
 * accepted message together with its mail-log row. Particulars feeds both the message and the
 * letter, so both carry the same facts.
 */
#include "sepa/prenotification.h"

#include "data/data_module.h"
#include "data/sepa_collections.h"
#include "data/statement_data.h"
#include "data/write_scope.h"
#include "domain/identity.h"
#include "domain/mail_address.h"
#include "domain/money.h"
#include "mail/mail_delivery.h"
#include "mail/mail_message.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "reminders/letter_page.h"
#include "reminders/reminder_run.h"
#include "reminders/sent_mail_log.h"
#include "reports/report_bands.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// The mail log's category for pre-notices (one of the mail window's).
const QString LogCategory = QStringLiteral("Pagamento de Quota");
// Channel names RecordPrenotice stores on a line: ChannelLetter once its page is in a written PDF,
// ChannelEmail once the server accepted its message.
const char *ChannelEmail = "email";
const char *ChannelLetter = "carta";

// A debtor is mailed only when the trimmed address passes IsPlausibleAddress; any other line,
// including an empty address, goes into the letters.
bool HasAddress(const CollectionLine &line) { return IsPlausibleAddress(line.email.trimmed()); }

// The lines a run tells: waiting for the bank, not told yet.
QList<CollectionLine> LinesToTell(TDMDB &dm, qint64 collection, int *toldBefore)
{
    QList<CollectionLine> out;
    for (const CollectionLine &line : CollectionLines(dm, collection)) {
        // Only lines still in the DebitPending state are considered; any other state is neither
        // told nor counted.
        if (line.state != QLatin1String(DebitPending))
            continue;
        // A non-empty prenotice mark means an earlier run already told this debtor, so a rerun
        // after a stop skips it and only counts it in *toldBefore when a counter is given.
        if (!line.prenotice.isEmpty()) {
            if (toldBefore)
                ++*toldBefore;
            continue;
        }
        out << line;
    }
    return out;
}

// An empty result means the collection may be told. The text is both the plan's refusal and the
// run's stop reason, and only a collection in the CollectionSent state passes.
QString Refusal(const std::optional<CollectionSummary> &c, qint64 collection)
{
    if (!c)
        return QStringLiteral("A cobrança n.º %1 não existe.").arg(collection);
    if (c->state != QLatin1String(CollectionSent))
        return QStringLiteral("A cobrança n.º %1 está %2: só se avisam os devedores de uma cobrança enviada, à "
                              "espera do banco.")
            .arg(collection)
            .arg(c->state);
    return QString();
}

// Only the last four characters of the compacted IBAN are shown, so the whole account number never
// appears in the notice; right(4) gives the whole string when it is shorter.
QString LastDigits(const QString &iban) { return IBANCompact(iban).right(4); }

// What the debtor is told, a line each, shared by the message and the letter.
QStringList Particulars(const CollectionLine &line, const QDate &date, const QString &creditorId)
{
    // The amount is kept in cents and passes through FromCents before EuroText formats it.
    QStringList lines{QStringLiteral("Valor: %1").arg(EuroText(FromCents(line.amountCents))),
                      QStringLiteral("Data do débito: %1").arg(DateText(date)),
                      QStringLiteral("Conta de %1, IBAN terminado em %2").arg(line.debtorName, LastDigits(line.iban)),
                      QStringLiteral("Referência da autorização: %1").arg(line.mandateReference),
                      QStringLiteral("Identificador do credor: %1").arg(creditorId)};
    // The description line appears only when the line has remittance text; the member line always
    // closes the list.
    if (!line.remittance.isEmpty())
        lines << QStringLiteral("Descrição: %1").arg(line.remittance);
    lines << QStringLiteral("Sócio n.º %1: %2").arg(line.memberNumber, line.memberName);
    return lines;
}

QString Opening(const CollectionLine &line, const QDate &date)
{
    return QStringLiteral("Informamos que no dia %1 será cobrado por débito directo SEPA o valor de %2, "
                          "conforme a autorização de débito que nos concedeu.")
        .arg(DateText(date), EuroText(FromCents(line.amountCents)));
}

QString MessageBody(const CollectionLine &line, const QDate &date, const QString &creditorId,
                    const QString &association)
{
    // Greeting with the trimmed debtor name, a blank line, the same opening sentence the letter
    // uses, then another blank line.
    QStringList lines{QStringLiteral("Caro(a) %1,").arg(line.debtorName.trimmed()), QString(), Opening(line, date),
                      QString()};
    lines << Particulars(line, date, creditorId);
    lines << QString() << QStringLiteral("Caso pretenda alguma correcção, contacte a associação antes dessa data.")
          << QString() << QStringLiteral("Com os melhores cumprimentos,");
    if (!association.isEmpty())
        lines << association;
    // CRLF joins the lines, the line ending of mail text.
    return lines.join(QStringLiteral("\r\n"));
}

report::Layout PrenoticeLetter(const StatementSender &sender, const StatementMember &member, const CollectionLine &line,
                               const QDate &date, const QImage &logo)
{
    // The letter uses the same subject as the message, built from the sender's name.
    const QString subject = PrenoticeSubject(sender.name);
    report::Layout layout = NewLetterLayout(subject, QStringLiteral("Aviso de Débito Directo"));
    AddLetterTop(layout, sender, member, subject, Opening(line, date), logo);
    // A 48-high summary band holds one 44-high text block placed 2 from its top, so the block
    // stays inside the band.
    report::Band &body = layout.add(report::BandKind::Summary, 48);
    report::Element e = report::LabelElement(QRectF(0, 2, layout.printableWidth(), 44),
                                             Particulars(line, date, sender.creditorId).join(QLatin1Char('\n')),
                                             reports::Verdana(9), Qt::AlignLeft | Qt::AlignTop);
    // Built as a label for its rectangle and font, then switched to rich text.
    e.kind = report::ElementKind::RichText;
    e.name = QStringLiteral("debito");
    body.add(e);
    AddLetterEnd(layout, sender, QStringLiteral("Sócio ") + line.memberNumber);
    return layout;
}

QString FailureLine(const CollectionLine &line, const QString &what)
{
    return RunFailureLine(line.memberName, line.email, what);
}

} // namespace

// Counts only and changes nothing; with a refusal the counts stay at zero.
PrenoticePlan PlanPrenotices(TDMDB &dm, qint64 collection)
{
    PrenoticePlan plan;
    plan.refusal = Refusal(FindCollection(dm, collection), collection);
    if (!plan.refusal.isEmpty())
        return plan;
    for (const CollectionLine &line : LinesToTell(dm, collection, &plan.toldBefore))
        ++(HasAddress(line) ? plan.email : plan.letter);
    return plan;
}

QString DefaultPrenoticeLettersFile(qint64 collection)
{
    const QString folder = AppDir() + QStringLiteral("AppData/avisos/");
    const QString base = QStringLiteral("pre_aviso_cobranca_%1").arg(collection);
    QString file = folder + base + QStringLiteral(".pdf");
    // Takes the first name not on disk. If pre_aviso_cobranca_7.pdf exists, it tries
    // pre_aviso_cobranca_7_2.pdf, then _3, and so on. Existence is only checked at the moment of
    // the call.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = folder + base + QStringLiteral("_%1.pdf").arg(n);
    return file;
}

QString PrenoticeSubject(const QString &association)
{
    const QString subject = QStringLiteral("Aviso de débito directo");
    // Both the test and the joined name use the trimmed association. "Clube" gives "Aviso de
    // débito directo – Clube"; a blank name gives the bare subject.
    return association.trimmed().isEmpty() ? subject : subject + QStringLiteral(" – ") + association.trimmed();
}

PrenoticeResult SendPrenotices(TDMDB &dm, qint64 collection, const QString &lettersFile, WorkProgress *progress,
                               const std::optional<MailAccount> &account)
{
    PrenoticeResult result;
    const std::optional<CollectionSummary> summary = FindCollection(dm, collection);
    if (const QString refusal = Refusal(summary, collection); !refusal.isEmpty()) {
        result.stopped = true;
        result.stopReason = refusal;
        return result;
    }
    // Refusal is empty only for a found collection, so summary holds a value here.
    const QDate date = summary->collectionDate;
    QList<CollectionLine> letters, emails;
    for (const CollectionLine &line : LinesToTell(dm, collection, nullptr))
        (HasAddress(line) ? emails : letters) << line;

    // An account passed in wins over the configured one. An account is required only when someone
    // is to be mailed, so a letters-only run goes ahead without one.
    const std::optional<MailAccount> from = account ? account : ConfiguredMailAccount(dm);
    if (!emails.isEmpty() && !from) {
        result.stopped = true;
        result.stopReason = QStringLiteral(
            "Não há nenhuma conta de correio para enviar os avisos; acrescente uma em Contas Gmail.");
        return result;
    }
    // Besides answering, a true result marks the run stopped with the reason "Cancelado.", so
    // every caller just returns result.
    auto cancelled = [&] {
        if (!progress || !progress->cancelled())
            return false;
        result.stopped = true;
        result.stopReason = QStringLiteral("Cancelado.");
        return true;
    };
    // The progress counts debtors across both phases: letters first, then messages.
    const int total = int(letters.size() + emails.size());
    if (progress) {
        progress->setMaximum(total);
        progress->setValue(0);
    }
    const StatementSender sender = FindStatementSender(dm);
    const QString subject = PrenoticeSubject(sender.name);

    // The letters: one PDF, then each line recorded. A member gone from
    // the register has no address to write to.
    if (!letters.isEmpty()) {
        // Cancellation is checked once before the PDF; during writing, WriteLetterPages gets the
        // progress itself.
        if (cancelled())
            return result;
        const QString file = lettersFile.isEmpty() ? DefaultPrenoticeLettersFile(collection) : lettersFile;
        // Creates the PDF's folder, with any missing parents, before writing into it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (progress)
            progress->setText(QStringLiteral("A preparar %1 cartas…").arg(letters.size()));
        const QImage logo = reports::LoadPicture(reports::LogoFile(dm.ztAssociacao));
        // Marks which pages were made. The callback returns nullopt for a member no longer found,
        // and that page is left out.
        QList<bool> written(letters.size(), false);
        QString error;
        bool ok = false;
        try {
            ok = WriteLetterPages(
                file, subject, int(letters.size()),
                [&](int i) -> std::optional<report::Layout> {
                    const std::optional<StatementMember> member = FindStatementMember(dm, letters[i].member);
                    if (!member)
                        return std::nullopt;
                    written[i] = true;
                    return PrenoticeLetter(sender, *member, letters[i], date, logo);
                },
                progress, &error);
        } catch (const WorkCancelled &) {
            ok = false;
        }
        // A cancelled run removes the partial PDF and records no letter. A failure without a
        // cancel falls through, so every letter is counted failed with the writer's error.
        if (!ok && cancelled()) {
            QFile::remove(file);
            return result;
        }
        // The letters written are recorded together.
        WriteScope scope(dm);
        for (qsizetype i = 0; i < letters.size(); ++i) {
            // A letter counts as printed only when the whole PDF was written and its own page
            // made.
            if (ok && written[i]) {
                RecordPrenotice(dm, letters[i].id, QString::fromLatin1(ChannelLetter));
                ++result.printed;
            } else {
                ++result.failed;
                // The reason depends on ok: with a written PDF, a missing page means the member
                // left the register; otherwise it is the writer's error.
                result.failures << FailureLine(letters[i],
                                               ok ? QStringLiteral("o sócio já não está no registo.") : error);
            }
        }
        scope.commit();
        // The path is reported only for a PDF that was fully written.
        if (ok)
            result.lettersPdf = QFileInfo(file).absoluteFilePath();
        if (progress) {
            // WriteLetterPages used the same progress, so its maximum is set back to the whole run
            // and the letters are counted done.
            progress->setMaximum(total);
            progress->setValue(int(letters.size()));
        }
    }

    if (emails.isEmpty())
        return result;
    const SmtpServer server = ConfiguredSmtpServer();
    MailSession session; // one connection and one login for the whole run
    // One date for the whole run, used for both the line record and the mail-log row.
    const QDate today = QDate::currentDate();
    for (const CollectionLine &line : std::as_const(emails)) {
        if (cancelled())
            return result;
        if (progress)
            progress->setText(QStringLiteral("A avisar %1…").arg(line.memberName));
        MailDraft draft;
        draft.fromAddress = from->address;
        draft.fromName = sender.name;
        draft.recipients = line.email.trimmed();
        draft.subject = subject;
        draft.body = MessageBody(line, date, sender.creditorId, sender.name);
        const ComposedMail mail = ComposeMessage(draft);
        // A message that cannot be composed fails only this debtor, and the run moves on to the
        // next.
        if (!mail.ok()) {
            ++result.failed;
            result.failures << FailureLine(line, mail.error);
            if (progress)
                progress->step();
            continue;
        }
        // The display repaints and answers while the message is on its way.
        const DeliveryResult delivery = DeliverMail(
            server, from->address, from->password, from->address, mail.recipients, mail.bytes,
            [progress](qint64, qint64) {
                if (progress)
                    progress->setValue(progress->value());
            },
            &session);
        if (delivery.ok()) {
            // The record and its row of the mail log, kept together.
            WriteScope scope(dm, {dm.ztEmails});
            RecordPrenotice(dm, line.id, QString::fromLatin1(ChannelEmail), today);
            // A log row that cannot be stored is added to result.notes instead of undoing the
            // send.
            LogSentMessage(dm, LogCategory, draft.recipients, draft.subject, draft.body, today, &result.notes);
            scope.commit();
            ++result.sent;
        } else if (delivery.outcome == DeliveryResult::SendFailed && !delivery.refusal.isEmpty()) {
            ++result.failed;
            result.failures << FailureLine(line, delivery.refusal);
        } else {
            // Nothing more goes through this server now; the debtor is left
            // for the next run.
            result.stopped = true;
            // Any other outcome ends the run; this debtor stays unmarked and is picked up by the
            // next run.
            result.stopReason = RunStopReason(delivery);
            return result;
        }
        // Each debtor handled, whether sent or failed, moves the progress one step.
        if (progress)
            progress->step();
    }
    return result;
}
