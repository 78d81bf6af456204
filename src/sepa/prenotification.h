#pragma once
// Telling each debtor of a collection, before the bank takes it, the amount
// and the date of the debit: one message through the mail account to the
// members with a valid address, one page of a letters PDF (for a window
// envelope) to the others. Each debtor told is recorded on the line as it
// happens, so a run that stops leaves what was done recorded and the next
// run tells only those left.
#include "mail/account_choice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class TDMDB;
class WorkProgress;

// Whom a run would tell now: the lines still waiting for the bank that
// were not told yet, by e-mail or by letter, and those told before.
struct PrenoticePlan {
    int email = 0;
    int letter = 0;
    int toldBefore = 0;
    QString refusal; // why the collection's debtors cannot be told (not waiting for the bank)
};
PrenoticePlan PlanPrenotices(TDMDB &dm, qint64 collection);

// Where a collection's letters go unless told otherwise:
// AppData/avisos/pre_aviso_cobranca_<n>.pdf, numbered (_2, _3…) when a
// run already left letters there.
QString DefaultPrenoticeLettersFile(qint64 collection);

// The subject of the message and of the letter: "Aviso de débito directo
// – <associação>".
QString PrenoticeSubject(const QString &association);

struct PrenoticeResult {
    int sent = 0;         // messages the server accepted
    int printed = 0;      // letters written
    int failed = 0;       // debtors not told (the server refused the address, a letter not written)
    QString lettersPdf;   // the letters written; empty when there were none
    QStringList failures; // "Nome <endereço>: what went wrong"
    bool stopped = false; // the run ended before every debtor was reached
    QString stopReason;
    QStringList notes; // what went but was not fully kept (a mail log row not stored)
    bool allWent() const { return failed == 0 && !stopped; }
};

// Tells the debtors of `collection` (its lines still waiting for the bank
// and not told yet): the letters first (one PDF to `lettersFile`, empty:
// DefaultPrenoticeLettersFile), each line recorded "carta", then one
// message per debtor with a valid address, recorded "email" when the
// server accepted it. A refused recipient fails that debtor only; a
// connection that cannot be made or is lost stops the run there. `account`:
// the configured one when not given. `progress` (may be null) counts the
// debtors and is asked between them whether to stop.
PrenoticeResult SendPrenotices(TDMDB &dm, qint64 collection, const QString &lettersFile, WorkProgress *progress,
                               const std::optional<MailAccount> &account = std::nullopt);
