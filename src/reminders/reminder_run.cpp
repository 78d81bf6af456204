/*
 * Plans and carries out a dues reminder run. The preview is worked out again at run time and split
 * into members who get a letter and members who get a message. Letter members who still owe are
 * written into one PDF and each recorded as printed or failed. The messages then work in a
 * pipeline: while one member's message is composed and delivered, a worker thread writes the next
 * owing member's statement into the other of two alternating folders. Each delivered message is
 * recorded with its mail log row in one write scope; a refused message is recorded as failed, and
 * any other delivery failure stops the run.
 */
#include "reminders/reminder_run.h"

#include "data/data_module.h"
#include "data/reminder_register.h"
#include "data/statement_data.h"
#include "data/write_scope.h"
#include "domain/money.h"
#include "mail/mail_delivery.h"
#include "mail/mail_message.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "reminders/sent_mail_log.h"
#include "reminders/statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <future>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The mail log's category for reminders (one of the mail window's).
const QString LogCategory = QStringLiteral("Dívidas");

// The current association's name, trimmed; empty when no row matches, and MessageBody then leaves
// out the name line under the closing.
QString AssociationTitle(TDMDB &dm)
{
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT nome FROM associacao WHERE id = ?"), {dm.CurrentAssociationId()});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QList<qint64> DueIds(const QList<OwedDue> &dues)
{
    QList<qint64> ids;
    for (const OwedDue &d : dues)
        ids << d.id;
    return ids;
}

// The message of one member: the level's opening, what is owed and for
// which months, the statement named as attached.
QString MessageBody(const QString &name, const ReminderText &text, const QList<OwedDue> &dues,
                    const QString &association)
{
    // The lines are joined with CRLF as mail bodies expect; the empty strings make the blank lines
    // between paragraphs.
    QStringList lines = {QStringLiteral("Caro(a) sócio(a) %1,").arg(name.trimmed()),
                         QString(),
                         text.opening.trimmed(),
                         QString(),
                         QStringLiteral("Valor em dívida: %1").arg(EuroText(FromCents(OwedTotalCents(dues)))),
                         QStringLiteral("Quotas: %1").arg(OwedMonthsText(dues)),
                         QString(),
                         QStringLiteral("Segue em anexo o extrato das quotas em dívida."),
                         QString(),
                         QStringLiteral("Com os melhores cumprimentos,")};
    if (!association.isEmpty())
        lines << association;
    return lines.join(QStringLiteral("\r\n"));
}

ReminderRecord Record(const OwingMember &member, const ReminderChoice &choice, QDate today, const char *channel,
                      const QList<OwedDue> &dues, const char *outcome, const QString &detail = QString())
{
    ReminderRecord r;
    r.member = member.id;
    r.date = today;
    r.level = choice.level;
    r.channel = QString::fromLatin1(channel);
    // Only reminders sent by message keep a recipient, trimmed and cut to 80 characters; letters
    // leave it empty.
    if (r.channel == QLatin1String(ChannelEmail))
        r.to = member.email.trimmed().left(80);
    // Amount, month count and month text all come from the same dues list, so the record matches
    // what the page or message showed.
    r.owedCents = OwedTotalCents(dues);
    r.months = OwedMonthCount(dues);
    r.monthsText = OwedMonthsText(dues);
    r.outcome = QString::fromLatin1(outcome);
    r.detail = detail;
    return r;
}

QString FailureLine(const OwingMember &member, const QString &what)
{
    return RunFailureLine(member.name, member.email, what);
}

} // namespace

ReminderChoice ClubReminderChoice(TDMDB &dm, int level)
{
    ReminderChoice choice;
    // Levels out of range are clamped: 0 becomes 1, and anything above ReminderLevels becomes
    // ReminderLevels.
    choice.level = qBound(1, level, ReminderLevels);
    choice.intervalDays = ReminderIntervalDays(dm);
    return choice;
}

QList<ReminderLine> PreviewReminders(TDMDB &dm, const ReminderChoice &choice, qint64 activity, QDate today)
{
    return PlanReminders(OwingMembers(dm, activity), choice, today);
}

std::optional<MailAccount> ConfiguredMailAccount(TDMDB &dm)
{
    // Accounts with a blank address are skipped, and the lowest id among the rest is used.
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT gmail, password FROM gmail_account WHERE TRIM(gmail) <> '' "
                                             "ORDER BY id LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    return MailAccount{q.value(0).toString().trimmed(), q.value(1).toString()};
}

QString DefaultLettersFile(QDate today)
{
    const QString folder = AppDir() + QStringLiteral("AppData/avisos/");
    const QString base = QStringLiteral("cartas_") + today.toString(QStringLiteral("yyyy-MM-dd"));
    QString file = folder + base + QStringLiteral(".pdf");
    // Suffixes start at 2, so a day's second run gets cartas_<date>_2.pdf; the loop stops at the
    // first name not on disk.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = folder + base + QStringLiteral("_%1.pdf").arg(n);
    return file;
}

ReminderRunResult RunReminders(TDMDB &dm, const ReminderChoice &choice, qint64 activity, const QString &lettersFile,
                               WorkProgress *progress, const std::optional<MailAccount> &account)
{
    ReminderRunResult result;
    const QDate today = QDate::currentDate();
    QList<OwingMember> letters, emails;
    // Members the plan neither writes to nor emails are dropped here.
    for (const ReminderLine &line : PreviewReminders(dm, choice, activity, today)) {
        if (line.way == ReminderWay::Email)
            emails << line.member;
        else if (line.way == ReminderWay::Letter)
            letters << line.member;
    }

    // An account passed in is used instead of the stored one; a missing account stops the run only
    // when there are messages to send.
    const std::optional<MailAccount> from = account ? account : ConfiguredMailAccount(dm);
    if (!emails.isEmpty() && !from) {
        result.stopped = true;
        result.stopReason = QStringLiteral("Não há nenhuma conta de correio para enviar os avisos; acrescente uma "
                                           "em Contas Gmail.");
        return result;
    }
    // Marks the result as stopped when the progress reports a cancel; each caller returns at once
    // when this is true.
    auto cancelled = [&] {
        if (!progress || !progress->cancelled())
            return false;
        result.stopped = true;
        result.stopReason = QStringLiteral("Cancelado.");
        return true;
    };

    // The letters: one PDF, then each member recorded as printed. The dues
    // are read before the PDF so each record names what its page showed;
    // a member who paid since the list was read gets no letter.
    QList<QList<OwedDue>> letterDues;
    QList<qint64> members;
    // The index moves on only when a member is kept, because removeAt shifts the next member into
    // position i. This keeps letters, letterDues and members aligned index by index.
    for (qsizetype i = 0; i < letters.size();) {
        const QList<OwedDue> dues = MemberOwedDues(dm, letters[i].id, activity);
        if (OwedTotalCents(dues) <= 0) {
            letters.removeAt(i);
            continue;
        }
        letterDues << dues;
        members << letters[i++].id;
    }
    // Counts the email members before their dues are read again, so those later skipped as paid
    // are still counted and stepped past.
    const int total = int(letters.size() + emails.size());
    if (progress) {
        progress->setMaximum(total);
        progress->setValue(0);
    }
    if (!letters.isEmpty()) {
        if (cancelled())
            return result;
        // The folder is created first, since the default AppData/avisos folder may not exist yet.
        const QString file = lettersFile.isEmpty() ? DefaultLettersFile(today) : lettersFile;
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (progress)
            progress->setText(QStringLiteral("A preparar %1 cartas…").arg(letters.size()));
        QString error;
        bool written = false;
        // A WorkCancelled thrown while writing is treated like a false return; the cancelled check
        // below decides whether the run stops.
        try {
            written = WriteLettersPdf(dm, members, choice.level, file, progress, &error, activity);
        } catch (const WorkCancelled &) {
            written = false;
        }
        // Only a cancel removes the file and records nothing; any other failure records every
        // letter member as failed with the same error.
        if (!written && cancelled()) {
            QFile::remove(file);
            return result;
        }
        for (qsizetype i = 0; i < letters.size(); ++i) {
            if (written) {
                RecordReminder(dm, Record(letters[i], choice, today, ChannelLetter, letterDues[i], ReminderPrinted),
                               DueIds(letterDues[i]));
                ++result.printed;
            } else {
                RecordReminder(dm,
                               Record(letters[i], choice, today, ChannelLetter, letterDues[i], ReminderFailed, error),
                               DueIds(letterDues[i]));
                ++result.failed;
                result.failures << FailureLine(letters[i], error);
            }
        }
        if (written)
            result.lettersPdf = QFileInfo(file).absoluteFilePath();
        // Puts back the run's own maximum after the PDF step and counts every letter member as
        // done.
        if (progress) {
            progress->setMaximum(total);
            progress->setValue(int(letters.size()));
        }
    }

    if (emails.isEmpty())
        return result;
    // The statements go in a temporary folder, removed together with work when the function
    // returns.
    QTemporaryDir work;
    if (!work.isValid()) {
        result.stopped = true;
        result.stopReason =
            QStringLiteral("Não foi possível criar a pasta temporária dos extratos: %1").arg(work.errorString());
        return result;
    }
    const SmtpServer server = ConfiguredSmtpServer();
    // One connection and one login for the whole run.
    MailSession session;
    const StatementSender sender = FindStatementSender(dm);
    const ReminderText text = ReminderLevelText(dm, choice.level);
    const QString association = AssociationTitle(dm);

    // A member's statement is written to PDF on another thread while the
    // previous member's message is sent: the two take turns in two folders,
    // so the attachment keeps its name.
    const QStringList statementFiles{work.filePath(QStringLiteral("a/extrato_quotas.pdf")),
                                     work.filePath(QStringLiteral("b/extrato_quotas.pdf"))};
    for (const QString &file : statementFiles)
        QDir().mkpath(QFileInfo(file).absolutePath());
    // The error string is shared with the worker thread, so it outlives a Prepared that is moved
    // or dropped while the thread still writes to it.
    struct Prepared {
        qsizetype index = 0; // in `emails`
        QList<OwedDue> dues;
        QString file;
        std::shared_ptr<QString> error = std::make_shared<QString>();
        // Stays invalid when the layout failed; the loop treats an invalid future as a statement
        // that could not be made.
        std::future<bool> written;
    };
    // The first member from `from` on who still owes, read now (one paid
    // meanwhile is no longer reminded), laid out, its PDF begun.
    auto prepare = [&](qsizetype from, const QString &file) -> std::optional<Prepared> {
        // Dues are read and pages laid out on this thread. A member who no longer owes is stepped
        // past in the progress and skipped; the first who still owes is returned with its writing
        // already begun.
        for (qsizetype i = from; i < emails.size(); ++i) {
            Prepared p;
            p.index = i;
            p.dues = MemberOwedDues(dm, emails[i].id, activity);
            if (OwedTotalCents(p.dues) <= 0) {
                if (progress)
                    progress->step();
                continue;
            }
            p.file = file;
            std::optional<report::LaidOutPages> pages = LayOutStatement(dm, emails[i].id, sender, p.dues,
                                                                        p.error.get());
            if (pages)
                p.written = std::async(std::launch::async, [pages = std::move(*pages), file, error = p.error] {
                    return WriteStatementPages(pages, file, error.get());
                });
            return p;
        }
        return std::nullopt;
    };

    int turn = 0;
    // turn switches between 0 and 1, so the next statement goes to the other folder while the
    // current file is still in use.
    for (std::optional<Prepared> next = prepare(0, statementFiles[turn]); next;) {
        Prepared current = std::move(*next);
        next.reset();
        const OwingMember &m = emails[current.index];
        const QList<OwedDue> &dues = current.dues;
        // Returning here still waits for any statement being written, since a future from
        // std::async blocks in its destructor.
        if (cancelled())
            return result;
        if (progress)
            progress->setText(QStringLiteral("A enviar o aviso a %1…").arg(m.name));
        turn = 1 - turn;
        // The next member is prepared before this one is sent, so that member's statement is
        // written on the worker during this delivery.
        next = prepare(current.index + 1, statementFiles[turn]);
        auto fail = [&](const QString &why) {
            RecordReminder(dm, Record(m, choice, today, ChannelEmail, dues, ReminderFailed, why), DueIds(dues));
            ++result.failed;
            result.failures << FailureLine(m, why);
        };

        // get() waits for the worker if it has not finished; an invalid future means the layout
        // failed and its error was set.
        if (!current.written.valid() || !current.written.get()) {
            fail(QStringLiteral("Não foi possível preparar o extrato: %1").arg(*current.error));
            if (progress)
                progress->step();
            continue;
        }
        const QString statement = current.file;
        MailDraft draft;
        draft.fromAddress = from->address;
        draft.fromName = association;
        draft.recipients = m.email.trimmed();
        draft.subject = text.subject.simplified(); // a subject is one line, whatever was typed
        draft.body = MessageBody(m.name, text, dues, association);
        draft.attachments = {statement};
        const ComposedMail mail = ComposeMessage(draft);
        // The file is removed once the message holds the attachment, which frees this folder for
        // the member after next.
        QFile::remove(statement);
        if (!mail.ok()) {
            fail(mail.error);
            if (progress)
                progress->step();
            continue;
        }
        // The display repaints and answers while the message is on its way.
        const DeliveryResult delivery = DeliverMail(server, from->address, from->password, from->address,
                                                    mail.recipients, mail.bytes,
                                                    [progress](qint64, qint64) {
                                                        // The byte counts are ignored; the value is set to
                                                        // itself, so the bar does not move during a
                                                        // transfer.
                                                        if (progress)
                                                            progress->setValue(progress->value());
                                                    },
                                                    &session);
        if (delivery.ok()) {
            // The reminder and its row of the mail log, kept together.
            WriteScope scope(dm, {dm.ztEmails});
            // The recipients and subject logged are the draft's, the same ones that went out.
            RecordReminder(dm, Record(m, choice, today, ChannelEmail, dues, ReminderSent), DueIds(dues));
            LogSentMessage(dm, LogCategory, draft.recipients, draft.subject, draft.body, today, &result.notes);
            scope.commit();
            ++result.sent;
        } else if (delivery.outcome == DeliveryResult::SendFailed && !delivery.refusal.isEmpty()) {
            fail(delivery.refusal);
        } else {
            // Nothing more can go through this server now; the member is
            // left for the next run.
            result.stopped = true;
            result.stopReason = RunStopReason(delivery);
            return result;
        }
        if (progress)
            progress->step();
    }
    return result;
}
