/*
 * Builds, checks and reads the bank files of a SEPA direct-debit collection. SepaFileProblems
 * gathers, as readable messages, every reason a SepaCollectionFile cannot go to the bank.
 * Pain008Xml writes the pain.008 XML, one PmtInf per sequence type in the order FRST, RCUR, OOFF.
 * It does no checking of its own: texts are cleaned and cut with SepaText, and other values are
 * written as given. ReadBankAnswer walks a pain.002 status report or a notification with a stream
 * reader and returns the debits refused or returned; refusals of a whole file or batch come back
 * through its error text.
 */
#include "domain/sepa_file.h"

#include "domain/identity.h"
#include "domain/sepa_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Declared as the default namespace on Document, so the elements written by bare name below lie in
// it too.
const QString kNamespace = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.001.02");
const QString kSchemaInstance = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The longest texts the schema and the EPC rules let through.
constexpr int kNameLength = 70;
constexpr int kIdLength = 35;
constexpr int kRemittanceLength = 140;
// PmtInfId is the message id, a hyphen and the sequence type, in 35.
constexpr int kPaymentInfoPrefixLength = kIdLength - 5;
// 999 999 999,99 €: the largest amount of one SEPA debit.
constexpr qint64 kLargestDebitCents = 99999999999;
// Far beyond any field: SepaText with it only cleans, it does not cut.
constexpr int kUncut = 1 << 20;

// One list serves twice: SepaFileProblems refuses any other sequence, and Pain008Xml writes one
// PmtInf per entry in this order.
const QStringList &SequenceOrder()
{
    static const QStringList order = {QStringLiteral("FRST"), QStringLiteral("RCUR"), QStringLiteral("OOFF")};
    return order;
}

// Used for BICs as well as IBANs throughout.
QString Compact(const QString &text) { return IBANCompact(text); }

// The pattern of a BIC in the schema: stricter than 8 or 11 letters and
// digits (the location code's second character is never "0" or "1"…).
bool SchemaTakesBic(const QString &bic)
{
    // The seventh character is a letter or a digit from 2 to 9, the eighth any letter but O or any
    // digit, and a three-character branch may follow; a code with 1 as seventh character fails.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?$"));
    return pattern.match(bic).hasMatch();
}

// What keeps `id` from serving as a SEPA identifier (EndToEndId, MsgId):
// 1 to 35 SEPA characters, no "/" at either end, no "//". Empty when right.
QString IdentifierProblem(const QString &id)
{
    if (id.isEmpty())
        return QStringLiteral("está vazia");
    if (id.size() > kIdLength)
        return QStringLiteral("tem %1 caracteres e o banco aceita até %2").arg(id.size()).arg(kIdLength);
    // SepaText at the longest length only cleans, so any difference means a character it would
    // change; the trimmed test catches spaces at either end.
    if (SepaText(id, kIdLength) != id || id.trimmed() != id)
        return QStringLiteral(
            "só pode ter letras sem acentos, algarismos, espaços entre palavras e / - ? : ( ) . , ' +");
    // For example, "A/B" passes, while "/AB", "AB/" and "A//B" do not.
    if (id.startsWith(QLatin1Char('/')) || id.endsWith(QLatin1Char('/')) || id.contains(QLatin1String("//")))
        return QStringLiteral("não pode começar nem acabar por \"/\" nem ter \"//\"");
    return QString();
}

// "Débito de Maria Silva (autorização ABC-1)", or the EndToEndId when the
// name is missing.
QString DebitLabel(const SepaDebit &debit, int index)
{
    // The name is simplified before the test, so one made of spaces counts as missing; then comes
    // the EndToEndId, then "nº" with the 1-based position.
    QString who = debit.debtorName.simplified();
    if (who.isEmpty())
        who = debit.endToEndId.isEmpty() ? QStringLiteral("nº %1").arg(index + 1) : debit.endToEndId;
    if (debit.mandateReference.isEmpty())
        return QStringLiteral("Débito de %1").arg(who);
    return QStringLiteral("Débito de %1 (autorização %2)").arg(who, debit.mandateReference);
}

void WriteText(QXmlStreamWriter &xml, const QString &name, const QString &text) { xml.writeTextElement(name, text); }

// FinInstnId with the BIC, or "NOTPROVIDED" when it is not known.
void WriteAgent(QXmlStreamWriter &xml, const QString &name, const QString &bic)
{
    // Serves both creditor and debtor: a BIC that compacts to nothing is written as the Othr code
    // NOTPROVIDED rather than an empty BIC element.
    const QString compact = Compact(bic);
    xml.writeStartElement(name);
    xml.writeStartElement(QStringLiteral("FinInstnId"));
    if (compact.isEmpty()) {
        xml.writeStartElement(QStringLiteral("Othr"));
        WriteText(xml, QStringLiteral("Id"), QStringLiteral("NOTPROVIDED"));
        xml.writeEndElement();
    } else {
        WriteText(xml, QStringLiteral("BIC"), compact);
    }
    xml.writeEndElement();
    xml.writeEndElement();
}

void WriteAccount(QXmlStreamWriter &xml, const QString &name, const QString &iban)
{
    xml.writeStartElement(name);
    xml.writeStartElement(QStringLiteral("Id"));
    WriteText(xml, QStringLiteral("IBAN"), Compact(iban));
    xml.writeEndElement();
    xml.writeEndElement();
}

void WriteParty(QXmlStreamWriter &xml, const QString &name, const QString &partyName)
{
    xml.writeStartElement(name);
    WriteText(xml, QStringLiteral("Nm"), SepaText(partyName, kNameLength));
    xml.writeEndElement();
}

void WriteDebit(QXmlStreamWriter &xml, const SepaDebit &debit)
{
    xml.writeStartElement(QStringLiteral("DrctDbtTxInf"));

    xml.writeStartElement(QStringLiteral("PmtId"));
    // Texts are cleaned and cut to the field's length here without complaint; SepaFileProblems is
    // where a bad EndToEndId is reported.
    WriteText(xml, QStringLiteral("EndToEndId"), SepaText(debit.endToEndId, kIdLength));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("InstdAmt"));
    xml.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    // SepaAmount gives a dot and two decimals, 1250 cents as "12.50".
    xml.writeCharacters(SepaAmount(debit.amountCents));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("DrctDbtTx"));
    xml.writeStartElement(QStringLiteral("MndtRltdInf"));
    WriteText(xml, QStringLiteral("MndtId"), SepaText(debit.mandateReference, kIdLength));
    WriteText(xml, QStringLiteral("DtOfSgntr"), debit.mandateSigned.toString(Qt::ISODate));
    WriteText(xml, QStringLiteral("AmdmntInd"), debit.amended ? QStringLiteral("true") : QStringLiteral("false"));
    // Only an amended mandate gets AmdmntInfDtls, holding either the SMNDA code for a new bank or
    // the previous account.
    if (debit.amended) {
        xml.writeStartElement(QStringLiteral("AmdmntInfDtls"));
        // SepaFileProblems refuses such a debit unless it goes as FRST, and asks for originalIban
        // only in the other branch.
        if (debit.bankChanged) {
            // Another bank: the rulebook's "same mandate, new debtor agent".
            xml.writeStartElement(QStringLiteral("OrgnlDbtrAgt"));
            xml.writeStartElement(QStringLiteral("FinInstnId"));
            xml.writeStartElement(QStringLiteral("Othr"));
            WriteText(xml, QStringLiteral("Id"), QStringLiteral("SMNDA"));
            xml.writeEndElement();
            xml.writeEndElement();
            xml.writeEndElement();
        } else {
            WriteAccount(xml, QStringLiteral("OrgnlDbtrAcct"), debit.originalIban);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // MndtRltdInf
    xml.writeEndElement(); // DrctDbtTx

    WriteAgent(xml, QStringLiteral("DbtrAgt"), debit.debtorBic);
    WriteParty(xml, QStringLiteral("Dbtr"), debit.debtorName);
    WriteAccount(xml, QStringLiteral("DbtrAcct"), debit.debtorIban);

    // Cut to 140 characters here, and the element is left out when nothing remains after cleaning;
    // SepaFileProblems reports a longer text instead of letting it pass.
    const QString remittance = SepaText(debit.remittance, kRemittanceLength);
    if (!remittance.isEmpty()) {
        xml.writeStartElement(QStringLiteral("RmtInf"));
        WriteText(xml, QStringLiteral("Ustrd"), remittance);
        xml.writeEndElement();
    }

    xml.writeEndElement(); // DrctDbtTxInf
}

} // namespace

// A plain sum of the amounts as given; Pain008Xml calls it for the whole file and again for each
// sequence batch.
qint64 SepaControlSumCents(const QList<SepaDebit> &debits)
{
    qint64 sum = 0;
    for (const SepaDebit &debit : debits)
        sum += debit.amountCents;
    return sum;
}

QString SepaAmount(qint64 cents)
{
    const bool negative = cents < 0;
    // Through unsigned so the smallest qint64 has an opposite too.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QStringList SepaFileProblems(const SepaCollectionFile &file)
{
    QStringList problems;

    // Every problem found is added and checking goes on to the end, so the list holds all of them
    // at once.
    if (const QString problem = IdentifierProblem(file.messageId); !problem.isEmpty())
        problems << QStringLiteral("A identificação do ficheiro (\"%1\") %2.").arg(file.messageId, problem);

    // A name that SepaText would turn into nothing counts as missing, since only the cleaned text
    // is ever written.
    if (SepaText(file.creditorName, kNameLength).trimmed().isEmpty())
        problems << QStringLiteral("Falta o nome do credor (a associação).");
    const QString creditorIban = Compact(file.creditorIban);
    if (creditorIban.isEmpty())
        problems << QStringLiteral("Falta o IBAN da associação, a conta onde as cobranças são creditadas.");
    else if (const QString problem = IBANProblem(creditorIban); !problem.isEmpty())
        problems << QStringLiteral("IBAN da associação: %1").arg(problem);
    const QString creditorBic = Compact(file.creditorBic);
    // The schema pattern is tried only on a non-empty BIC that BICProblem let through; an empty
    // one is written as NOTPROVIDED.
    if (const QString problem = BICProblem(creditorBic); !problem.isEmpty())
        problems << QStringLiteral("BIC da associação: %1").arg(problem);
    else if (!creditorBic.isEmpty() && !SchemaTakesBic(creditorBic))
        problems << QStringLiteral("BIC da associação: o banco não aceita \"%1\" como BIC.").arg(creditorBic);
    // Emptiness is judged on the compact form, which is what Pain008Xml writes, and the further
    // checks on the id as typed.
    if (CreditorIdCompact(file.creditorId).isEmpty())
        problems << QStringLiteral("Falta o identificador de credor SEPA da associação.");
    else if (const QString problem = CreditorIdProblem(file.creditorId); !problem.isEmpty())
        problems << QStringLiteral("Identificador de credor SEPA: %1").arg(problem);

    // A null date also skips the signing-date comparison for each debit below.
    if (file.collectionDate.isNull())
        problems << QStringLiteral("Falta a data da cobrança.");
    if (file.debits.isEmpty())
        problems << QStringLiteral("A cobrança não tem débitos.");

    // Maps each accepted EndToEndId to the index of its first debit, so a repeat names the earlier
    // one by its 1-based number.
    QHash<QString, int> endToEndSeen;
    for (int i = 0; i < file.debits.size(); ++i) {
        const SepaDebit &debit = file.debits.at(i);
        const QString label = DebitLabel(debit, i);
        // Prefixes each problem with the debit's label, so all of one debit's problems read under
        // the same name.
        const auto add = [&](const QString &what) { problems << QStringLiteral("%1: %2").arg(label, what); };

        // Zero and negative amounts are refused, and so is anything above 99999999999 cents.
        if (debit.amountCents <= 0)
            add(QStringLiteral("o valor tem de ser maior do que zero."));
        else if (debit.amountCents > kLargestDebitCents)
            add(QStringLiteral("o valor %1 € passa o máximo de um débito SEPA (999999999.99 €).")
                    .arg(SepaAmount(debit.amountCents)));

        // The sequence must be one of SequenceOrder's three, since Pain008Xml writes debits only
        // into those batches; a mandate moved to another bank must go as FRST.
        if (!SequenceOrder().contains(debit.sequence))
            add(QStringLiteral("o tipo de sequência \"%1\" não é FRST, RCUR nem OOFF.").arg(debit.sequence));
        else if (debit.amended && debit.bankChanged && debit.sequence != QLatin1String("FRST"))
            add(QStringLiteral("a conta passou para outro banco, por isso o débito tem de ir como primeiro (FRST) "
                               "e não como %1.")
                    .arg(debit.sequence));

        if (const QString problem = MandateReferenceProblem(debit.mandateReference); !problem.isEmpty())
            add(QStringLiteral("referência da autorização: %1").arg(problem));
        // The signing date is compared with the collection date only when both are set.
        if (debit.mandateSigned.isNull())
            add(QStringLiteral("falta a data de assinatura da autorização."));
        else if (!file.collectionDate.isNull() && debit.mandateSigned > file.collectionDate)
            add(QStringLiteral("a autorização foi assinada a %1, depois da data da cobrança (%2).")
                    .arg(debit.mandateSigned.toString(QStringLiteral("dd-MM-yyyy")),
                         file.collectionDate.toString(QStringLiteral("dd-MM-yyyy"))));

        if (SepaText(debit.debtorName, kNameLength).trimmed().isEmpty())
            add(QStringLiteral("falta o nome do devedor (ou só tem caracteres que o banco não aceita)."));

        // Empty and invalid IBANs get different messages; IBANProblem is asked only about a
        // non-empty one.
        const QString iban = Compact(debit.debtorIban);
        if (iban.isEmpty())
            add(QStringLiteral("falta o IBAN do devedor."));
        else if (const QString problem = IBANProblem(iban); !problem.isEmpty())
            add(QStringLiteral("o IBAN %1 não serve. %2").arg(iban, problem));
        const QString bic = Compact(debit.debtorBic);
        if (const QString problem = BICProblem(bic); !problem.isEmpty())
            add(QStringLiteral("BIC do devedor: %1").arg(problem));
        else if (!bic.isEmpty() && !SchemaTakesBic(bic))
            add(QStringLiteral("o banco não aceita \"%1\" como BIC.").arg(bic));

        // Mirrors WriteDebit: only an amended mandate at the same bank writes OrgnlDbtrAcct, so
        // only then is the earlier IBAN required.
        if (debit.amended && !debit.bankChanged) {
            const QString original = Compact(debit.originalIban);
            if (original.isEmpty())
                add(QStringLiteral("a conta mudou mas falta o IBAN anterior."));
            else if (const QString problem = IBANProblem(original); !problem.isEmpty())
                add(QStringLiteral("o IBAN anterior %1 não serve. %2").arg(original, problem));
        }

        // An id that fails IdentifierProblem is never recorded, so it cannot also be reported as a
        // repeat; if debits 1 and 3 both carry "Q-7", debit 3 gets "repete a do débito nº 1".
        if (const QString problem = IdentifierProblem(debit.endToEndId); !problem.isEmpty())
            add(QStringLiteral("a identificação do débito (\"%1\") %2.").arg(debit.endToEndId, problem));
        else if (const auto seen = endToEndSeen.constFind(debit.endToEndId); seen != endToEndSeen.cend())
            add(QStringLiteral("a identificação do débito \"%1\" repete a do débito nº %2.")
                    .arg(debit.endToEndId)
                    .arg(seen.value() + 1));
        else
            endToEndSeen.insert(debit.endToEndId, i);

        // Measured on the cleaned text with no cut, so a 150-character remittance is reported
        // here, though WriteDebit would cut it to 140.
        if (const int length = SepaText(debit.remittance, kUncut).size(); length > kRemittanceLength)
            add(QStringLiteral("o texto do débito tem %1 caracteres e o banco aceita até %2.")
                    .arg(length)
                    .arg(kRemittanceLength));
    }
    return problems;
}

QByteArray Pain008Xml(const SepaCollectionFile &file)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(kNamespace);
    xml.writeNamespace(kSchemaInstance, QStringLiteral("xsi"));
    xml.writeStartElement(kNamespace, QStringLiteral("Document"));
    xml.writeStartElement(kNamespace, QStringLiteral("CstmrDrctDbtInitn"));

    const QString messageId = SepaText(file.messageId, kIdLength);
    // A file without a creation time is stamped with the current local time.
    const QDateTime created = file.created.isValid() ? file.created : QDateTime::currentDateTime();

    xml.writeStartElement(QStringLiteral("GrpHdr"));
    WriteText(xml, QStringLiteral("MsgId"), messageId);
    // Seconds are enough; a bank's parser need not take fractions.
    WriteText(xml, QStringLiteral("CreDtTm"), created.toString(Qt::ISODate));
    // The group header counts and sums every debit in file.debits; each PmtInf below repeats the
    // count and sum for its own batch.
    WriteText(xml, QStringLiteral("NbOfTxs"), QString::number(file.debits.size()));
    WriteText(xml, QStringLiteral("CtrlSum"), SepaAmount(SepaControlSumCents(file.debits)));
    WriteParty(xml, QStringLiteral("InitgPty"), file.creditorName);
    xml.writeEndElement(); // GrpHdr

    // A sequence with no debits writes no PmtInf, so a file of RCUR debits alone has a single
    // batch.
    for (const QString &sequence : SequenceOrder()) {
        QList<SepaDebit> debits;
        for (const SepaDebit &debit : file.debits)
            if (debit.sequence == sequence)
                debits << debit;
        if (debits.isEmpty())
            continue;

        xml.writeStartElement(QStringLiteral("PmtInf"));
        // The message id is cut to 30 characters so that, with the hyphen and the four-letter
        // sequence, PmtInfId stays within 35; a 40-character id gives its first 30 plus "-RCUR".
        WriteText(xml, QStringLiteral("PmtInfId"),
                  SepaText(file.messageId, kPaymentInfoPrefixLength) + QLatin1Char('-') + sequence);
        WriteText(xml, QStringLiteral("PmtMtd"), QStringLiteral("DD"));
        WriteText(xml, QStringLiteral("BtchBookg"), QStringLiteral("true"));
        WriteText(xml, QStringLiteral("NbOfTxs"), QString::number(debits.size()));
        WriteText(xml, QStringLiteral("CtrlSum"), SepaAmount(SepaControlSumCents(debits)));

        xml.writeStartElement(QStringLiteral("PmtTpInf"));
        xml.writeStartElement(QStringLiteral("SvcLvl"));
        WriteText(xml, QStringLiteral("Cd"), QStringLiteral("SEPA"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("LclInstrm"));
        WriteText(xml, QStringLiteral("Cd"), QStringLiteral("CORE"));
        xml.writeEndElement();
        WriteText(xml, QStringLiteral("SeqTp"), sequence);
        xml.writeEndElement(); // PmtTpInf

        // Every batch asks for the same collection date, the file's.
        WriteText(xml, QStringLiteral("ReqdColltnDt"), file.collectionDate.toString(Qt::ISODate));
        WriteParty(xml, QStringLiteral("Cdtr"), file.creditorName);
        WriteAccount(xml, QStringLiteral("CdtrAcct"), file.creditorIban);
        WriteAgent(xml, QStringLiteral("CdtrAgt"), file.creditorBic);
        WriteText(xml, QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));

        xml.writeStartElement(QStringLiteral("CdtrSchmeId"));
        xml.writeStartElement(QStringLiteral("Id"));
        xml.writeStartElement(QStringLiteral("PrvtId"));
        xml.writeStartElement(QStringLiteral("Othr"));
        // Written in compact form, the same form SepaFileProblems checked for emptiness.
        WriteText(xml, QStringLiteral("Id"), CreditorIdCompact(file.creditorId));
        xml.writeStartElement(QStringLiteral("SchmeNm"));
        WriteText(xml, QStringLiteral("Prtry"), QStringLiteral("SEPA"));
        xml.writeEndElement(); // SchmeNm
        xml.writeEndElement(); // Othr
        xml.writeEndElement(); // PrvtId
        xml.writeEndElement(); // Id
        xml.writeEndElement(); // CdtrSchmeId

        for (const SepaDebit &debit : debits)
            WriteDebit(xml, debit);

        xml.writeEndElement(); // PmtInf
    }

    xml.writeEndElement(); // CstmrDrctDbtInitn
    xml.writeEndElement(); // Document
    xml.writeEndDocument();
    // writeEndDocument has closed any elements still open, so the bytes hold the whole document.
    return bytes;
}

namespace {

// The answers the reader knows, by the local name of the element under
// Document: a payment status report, and the bank-to-customer
// notifications and statements (their entries are alike).
enum class AnswerKind { None, StatusReport, Notification };

// ReadBankAnswer passes only the root or its child here; any other name leaves the kind undecided.
AnswerKind KindOf(QStringView name)
{
    if (name == u"CstmrPmtStsRpt")
        return AnswerKind::StatusReport;
    if (name == u"BkToCstmrDbtCdtNtfctn" || name == u"BkToCstmrStmt" || name == u"BkToCstmrAcctRpt")
        return AnswerKind::Notification;
    return AnswerKind::None;
}

// True when path ends with tail in order; the path Document, CstmrPmtStsRpt, OrgnlGrpInfAndSts,
// GrpSts matches {"OrgnlGrpInfAndSts", "GrpSts"} but not {"GrpSts", "OrgnlGrpInfAndSts"}.
bool EndsWith(const QStringList &path, std::initializer_list<const char *> tail)
{
    if (path.size() < qsizetype(tail.size()))
        return false;
    qsizetype i = path.size() - qsizetype(tail.size());
    for (const char *name : tail)
        if (path.at(i++) != QLatin1String(name))
            return false;
    return true;
}

// "a cobrança inteira (motivo AM05: …)", or without the reason's words
// when the code is not one the program knows.
QString RefusalText(const QString &what, const QString &reason)
{
    if (reason.isEmpty())
        return what;
    const QString text = ReturnReasonText(reason);
    // A text that ends with the code itself is taken as ReturnReasonText having no words for it,
    // and only the code is shown.
    if (text.endsWith(reason))
        return QStringLiteral("%1 (motivo %2)").arg(what, reason);
    return QStringLiteral("%1 (motivo %2: %3)").arg(what, reason, text);
}

} // namespace

// Returns the refused or returned debits, each end-to-end id once. An empty list with *error set
// means unreadable XML, an unknown kind of file, or refusals that name no debit.
QList<ReturnedDebit> ReadBankAnswer(const QByteArray &xml, QString *error)
{
    QList<ReturnedDebit> found;
    if (error)
        error->clear();

    QXmlStreamReader reader(xml);
    AnswerKind kind = AnswerKind::None;
    QStringList path; // local names from the root to the current element

    // The transaction being read (TxInfAndSts or TxDtls).
    bool inTransaction = false;
    // Filled while a transaction is open and emptied by startTransaction, so nothing carries over
    // from one transaction to the next.
    QString endToEndId, status, reasonCode, reasonProprietary;
    bool returned = false;
    // The status of the PmtInf a pain.002 transaction belongs to: a
    // transaction without its own status shares it.
    QString paymentInfoStatus;
    // Refusals of a whole file or batch that name no transaction: the
    // treasurer must hear of them even though no debit can be marked.
    QString groupStatus, groupReason, paymentInfoId, paymentInfoReason;
    // Set when the current batch holds any TxInfAndSts; a rejected batch with transactions is
    // reported through them, not as a whole.
    bool paymentInfoHasTransactions = false;
    QStringList refusedWhole;

    const auto startTransaction = [&] {
        inTransaction = true;
        endToEndId.clear();
        status.clear();
        reasonCode.clear();
        reasonProprietary.clear();
        returned = false;
    };
    const auto finishTransaction = [&] {
        inTransaction = false;
        // In a notification a transaction counts as refused when it carried RtrInf. In a status
        // report it counts as refused when its TxSts is RJCT, or the batch's PmtInfSts when it has
        // none.
        bool refused = returned;
        if (kind == AnswerKind::StatusReport) {
            const QString effective = status.isEmpty() ? paymentInfoStatus : status;
            refused = effective == QLatin1String("RJCT");
        }
        // A refusal without an end-to-end id is dropped, since no debit could be marked from it.
        if (!refused || endToEndId.isEmpty())
            return;
        // A repeated id keeps only its first reason.
        for (const ReturnedDebit &known : std::as_const(found))
            if (known.endToEndId == endToEndId)
                return;
        // The code wins over the proprietary reason when both are given.
        found << ReturnedDebit{endToEndId, reasonCode.isEmpty() ? reasonProprietary : reasonCode};
    };

    // Characters may arrive in several tokens, so they are joined; clearing at every start and end
    // tag means a value holds only text read since the last tag.
    QString text; // the text of the innermost element, gathered until it ends
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            path << name;
            text.clear();
            // The kind is fixed by the first element at depth one or two that KindOf knows: the
            // root, or the element directly under it.
            if (kind == AnswerKind::None && path.size() <= 2)
                kind = KindOf(name);
            // Each OrgnlPmtInfAndSts starts fresh, so one batch's status, id and reason never
            // reach the next.
            if (kind == AnswerKind::StatusReport && name == QLatin1String("OrgnlPmtInfAndSts")) {
                paymentInfoStatus.clear();
                paymentInfoId.clear();
                paymentInfoReason.clear();
                paymentInfoHasTransactions = false;
            } else if (kind == AnswerKind::StatusReport && name == QLatin1String("TxInfAndSts")) {
                startTransaction();
                paymentInfoHasTransactions = true;
            } else if (kind == AnswerKind::Notification && name == QLatin1String("TxDtls"))
                startTransaction();
            else if (kind == AnswerKind::Notification && inTransaction && name == QLatin1String("RtrInf"))
                returned = true;
        } else if (token == QXmlStreamReader::Characters) {
            text += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            // Surrounding whitespace is dropped before any value is stored.
            const QString value = text.trimmed();
            text.clear();
            if (kind == AnswerKind::StatusReport) {
                // Values are matched by the tail of the path, so the same leaf name under
                // different parents lands in different fields.
                if (EndsWith(path, {"OrgnlGrpInfAndSts", "GrpSts"}))
                    groupStatus = value;
                else if (EndsWith(path, {"OrgnlGrpInfAndSts", "StsRsnInf", "Rsn", "Cd"}))
                    groupReason = value;
                else if (EndsWith(path, {"OrgnlPmtInfAndSts", "OrgnlPmtInfId"}))
                    paymentInfoId = value;
                else if (EndsWith(path, {"OrgnlPmtInfAndSts", "PmtInfSts"}))
                    paymentInfoStatus = value;
                else if (EndsWith(path, {"OrgnlPmtInfAndSts", "StsRsnInf", "Rsn", "Cd"}))
                    paymentInfoReason = value;
                else if (inTransaction && EndsWith(path, {"TxInfAndSts", "OrgnlEndToEndId"}))
                    endToEndId = value;
                else if (inTransaction && EndsWith(path, {"TxInfAndSts", "TxSts"}))
                    status = value;
                else if (inTransaction && EndsWith(path, {"TxInfAndSts", "StsRsnInf", "Rsn", "Cd"}))
                    reasonCode = value;
                else if (inTransaction && EndsWith(path, {"TxInfAndSts", "StsRsnInf", "Rsn", "Prtry"}))
                    reasonProprietary = value;
            } else if (kind == AnswerKind::Notification && inTransaction) {
                // Notification values are stored only inside a TxDtls; outside one they are
                // ignored.
                if (EndsWith(path, {"TxDtls", "Refs", "EndToEndId"}))
                    endToEndId = value;
                else if (EndsWith(path, {"TxDtls", "RtrInf", "Rsn", "Cd"}))
                    reasonCode = value;
                else if (EndsWith(path, {"TxDtls", "RtrInf", "Rsn", "Prtry"}))
                    reasonProprietary = value;
            }
            const QStringView name = reader.name();
            // The transaction is judged at its own end tag, after all its children's values are
            // in.
            if (inTransaction && (name == u"TxInfAndSts" || name == u"TxDtls"))
                finishTransaction();
            // A rejected batch with no transactions of its own names no debit, so it is kept as a
            // whole refusal with its id and reason.
            if (kind == AnswerKind::StatusReport && name == u"OrgnlPmtInfAndSts" &&
                paymentInfoStatus == QLatin1String("RJCT") && !paymentInfoHasTransactions)
                refusedWhole << RefusalText(QStringLiteral("o lote %1").arg(paymentInfoId), paymentInfoReason);
            // The tests above ran while the ending element was still the last entry of path;
            // popping here keeps path equal to the open elements.
            if (!path.isEmpty())
                path.removeLast();
        }
    }

    // A read error discards whatever was found and returns an empty list.
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("O ficheiro do banco não é um XML legível (linha %1: %2).")
                         .arg(reader.lineNumber())
                         .arg(reader.errorString());
        return {};
    }
    if (kind == AnswerKind::None) {
        if (error)
            *error = QStringLiteral("O ficheiro não é uma resposta do banco a uma cobrança: esperava um relatório de "
                                    "estado (pain.002) ou um aviso de débitos (camt.054).");
        return {};
    }
    // The whole collection's refusal counts only when no debit was found, and it is put first so
    // it leads the message.
    if (found.isEmpty() && groupStatus == QLatin1String("RJCT"))
        refusedWhole.prepend(RefusalText(QStringLiteral("a cobrança inteira"), groupReason));
    // Whole refusals reach the caller only through *error, and only when no single debit was
    // found, so the list returned is then empty.
    if (found.isEmpty() && !refusedWhole.isEmpty() && error)
        *error = QStringLiteral("O banco recusou %1; nenhum débito foi cobrado.")
                     .arg(refusedWhole.join(QStringLiteral("; ")));
    return found;
}
