// The direct-debit collection file (pain.008.001.02) checked against the
// standard's schema by xmllint and read back element by element, its sums
// in cents, what a bank would refuse, and the bank's answers.
#include "domain/sepa_file.h"
#include "support/sepa_schema.h"
#include "support/test_files.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QXmlStreamReader>

// Tests the writer of direct-debit collection files, its problem check and the reader of bank
// answers, using a fixed six-debit collection and small variations on it. Written bytes go two
// ways: to xmllint through the schema helper, skipped when the schema file is absent, and back
// through a stream reader that flattens the header, each batch and each debit into maps keyed by
// element path, so counts, sums, order and text cleaning can be compared field by field. Bank
// answers are built as pain.002 and camt.054 strings and fed to the reader, which must list the
// returned debits or explain why the file cannot be read. The metatype declaration lets a whole
// collection sit in a data-driven column.
Q_DECLARE_METATYPE(SepaCollectionFile)

namespace {

// Expected namespace of the written root element; writtenFileValidates compares it with what
// ReadBack records from the first start element.
const QString kPain008 = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.001.02");

// Accounts and identifiers with right check digits.
const QString kClubIban = QStringLiteral("PT50003501230000123456777");
// The creditor identifier every batch must carry under CdtrSchmeId; countsAndSumsAgree compares it
// unchanged, and fileProblems alters its check digits to get a refusal.
const QString kClubId = QStringLiteral("PT73ZZZ123456");
// Debtor accounts; kIbanE is used only as the earlier account of an amended mandate, where
// debitsAsWritten expects it under OrgnlDbtrAcct.
const QString kIbanA = QStringLiteral("PT50003509990000765432123");
const QString kIbanB = QStringLiteral("PT50003300004567890123437");
const QString kIbanC = QStringLiteral("PT50001000001234567890143");
const QString kIbanD = QStringLiteral("PT50000700001111222233387");
const QString kIbanE = QStringLiteral("PT50001800009999888877751");
// An account from another country, used for the debit whose bank changed, together with a BIC from
// that country.
const QString kIbanGerman = QStringLiteral("DE89370400440532013000");

// Builds one debit with the fields every test shares: the mandate reference is the id prefixed by
// ADC-, which the bank-answer fixtures and the expected problem messages rely on, and the signing
// date lies well before the collection date set by Collection, so the signature-date rule passes
// unless a row changes it. An empty bic means the BIC is not known.
SepaDebit Debit(const QString &id, qint64 cents, const QString &sequence, const QString &name, const QString &iban,
                const QString &bic = QString())
{
    SepaDebit debit;
    debit.endToEndId = id;
    debit.amountCents = cents;
    debit.sequence = sequence;
    debit.mandateReference = QStringLiteral("ADC-") + id;
    debit.mandateSigned = QDate(2025, 3, 14);
    debit.debtorName = name;
    debit.debtorIban = iban;
    debit.debtorBic = bic;
    debit.remittance = QStringLiteral("Quotas 2026 Jan-Mar Socio 00123");
    return debit;
}

// Wraps the debits in a fixed header: the message id reappears as OrgnlMsgId and MsgId in the
// answer fixtures, and the creation time carries 250 milliseconds so countsAndSumsAgree can check
// they are dropped when written.
SepaCollectionFile Collection(const QList<SepaDebit> &debits)
{
    SepaCollectionFile file;
    file.messageId = QStringLiteral("TESSELMAR-2026-0001");
    file.created = QDateTime(QDate(2026, 12, 13), QTime(10, 15, 30, 250));
    // Collection date 22-12-2026, against which the signature-date rows in fileProblems compare:
    // signed the same day passes, a day later fails.
    file.collectionDate = QDate(2026, 12, 22);
    file.creditorName = QStringLiteral("Associação Recreativa São João");
    file.creditorIban = kClubIban;
    file.creditorBic = QStringLiteral("CGDIPTPL");
    file.creditorId = kClubId;
    file.debits = debits;
    return file;
}

// One debit of every kind a collection carries.
SepaCollectionFile EveryCase()
{
    // Sequence FRST with a known BIC; as the first debit, its problem comes right after any
    // file-level one, which everyProblemAtOnce relies on.
    SepaDebit first = Debit(QStringLiteral("C1-L1"), 1750, QStringLiteral("FRST"),
                            QStringLiteral("João Conceição Gonçalves"), kIbanA, QStringLiteral("CGDIPTPL"));
    // Recurring with an empty BIC, written with NOTPROVIDED in place of a BIC; every withDebit row
    // in fileProblems_data alters this debit, index 1.
    SepaDebit recurring = Debit(QStringLiteral("C1-L2"), 1250, QStringLiteral("RCUR"), QStringLiteral("Maria Silva"),
                                kIbanB); // BIC not known
    // One-off debit whose name holds an ampersand, dropped when written, and whose BIC has eleven
    // characters.
    SepaDebit once = Debit(QStringLiteral("C1-L3"), 5000, QStringLiteral("OOFF"), QStringLiteral("Ana & Filhos, Lda."),
                           kIbanC, QStringLiteral("BCOMPTPLXXX"));
    SepaDebit sameBank = Debit(QStringLiteral("C1-L4"), 1250, QStringLiteral("RCUR"), QStringLiteral("Rui Pêra"),
                               kIbanD);
    // Amended mandate within the same bank: only the account changed, so the old IBAN is given and
    // debitsAsWritten expects it under OrgnlDbtrAcct with no SMNDA agent.
    sameBank.amended = true;
    sameBank.originalIban = kIbanE;
    SepaDebit otherBank = Debit(QStringLiteral("C1-L5"), 1250, QStringLiteral("FRST"),
                                QStringLiteral("Zoë Müller-Straße"), kIbanGerman, QStringLiteral("COBADEFFXXX"));
    // Amended with a bank change: no old IBAN is set, the writer puts SMNDA as the original agent,
    // and the problem check requires such a debit to be FRST, which it is.
    otherBank.amended = true;
    otherBank.bankChanged = true;
    // A name longer than 70 characters, cut to 70 when written; its remittance exercises the 140
    // limit after cleaning.
    SepaDebit longText = Debit(QStringLiteral("C1-L6"), 3333, QStringLiteral("RCUR"),
                               QStringLiteral("Maximiliano Fernandes de Albuquerque Conceição Vasconcelos "
                                              "Magalhães Pereira Sobrinho"),
                               kIbanA);
    // 140 once the signs a bank does not take are dropped.
    longText.remittance = QStringLiteral("Quotas 2024 Jan, Mar, Mai, Jul, Set, Nov; 2025 Fev, Abr, Jun, Ago, Out, "
                                         "Dez; 2026 Jan-Mar, Mai, Jul-Ago, Out, Dez Sócio 00123 Natação & Ginás★");
    // Six debits over the three sequences, not grouped by sequence; this file must give zero
    // problems, as the first rows of writtenFileValidates and fileProblems require.
    return Collection({first, recurring, once, sameBank, otherBank, longText});
}

// The same with a remittance too long for a bank: the check refuses it,
// and a file written all the same cuts it to 140.
SepaCollectionFile LongRemittance()
{
    // Only the last debit's remittance changes, so writtenFileValidates expects exactly one
    // problem while the written file still validates with the text cut to 140, as debitsAsWritten
    // checks.
    SepaCollectionFile file = EveryCase();
    file.debits.last().remittance = QStringLiteral("Quotas 2024 Jan, Mar, Mai, Jul, Set, Nov; 2025 Fev, Abr, Jun, Ago, "
                                                   "Out, Dez; 2026 Jan-Mar, Mai, Jul-Ago, Out, Dez Sócio 00123 "
                                                   "Natação e Ginástica");
    return file;
}

// "1234.50" in cents; -1 when it is not an amount with two decimals.
qint64 Cents(const QString &text)
{
    // Splits on the dot: "1234.50" gives parts 1234 and 50, so 1234 * 100 + 50 = 123450; "1.5" or
    // "12" fail the two-part, two-digit test and give -1, which countsAndSumsAgree's
    // positive-amount check then catches.
    const QStringList parts = text.split(QLatin1Char('.'));
    bool wholeOk = false, centsOk = false;
    if (parts.size() != 2 || parts.at(1).size() != 2)
        return -1;
    const qint64 whole = parts.at(0).toLongLong(&wholeOk);
    const qint64 cents = parts.at(1).toLongLong(&centsOk);
    return wholeOk && centsOk ? whole * 100 + cents : -1;
}

// A written file as the tests read it back: the leaves of the group header,
// of each PmtInf (without its debits) and of each debit, keyed by their
// path below that element ("PmtTpInf/SeqTp", "InstdAmt@Ccy").
struct ReadBatch {
    // Leaves of the PmtInf itself, including those written after its debits, since ReadBack points
    // back here when a DrctDbtTxInf closes.
    QMap<QString, QString> fields;
    // One map per DrctDbtTxInf in document order, which countsAndSumsAgree compares with the input
    // order per sequence.
    QList<QMap<QString, QString>> debits;
};
// Everything ReadBack recovered; when the bytes are not well-formed, error holds the stream
// reader's message and the maps hold only what came before the fault.
struct WrittenFile {
    // Namespace of the first start element only.
    QString rootNamespace;
    QMap<QString, QString> header;
    QList<ReadBatch> batches;
    QString error;
};

WrittenFile ReadBack(const QByteArray &bytes)
{
    WrittenFile read;
    QXmlStreamReader xml(bytes);
    QStringList path;
    QString text;
    // Null outside the three described elements, so elements around them record nothing.
    QMap<QString, QString> *target = nullptr;
    qsizetype base = 0; // depth of the element `target` describes
    // Captures by reference and joins the path below base at the moment of use, so it follows the
    // current depth.
    const auto key = [&] { return path.mid(base).join(QLatin1Char('/')); };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            // The path is empty only before the document element is pushed, so rootNamespace comes
            // from the root.
            if (path.isEmpty())
                read.rootNamespace = xml.namespaceUri().toString();
            path << name;
            // Text is cleared on every start tag, so a parent never collects its children's
            // characters; only the innermost element's text is kept.
            text.clear();
            if (name == QLatin1String("GrpHdr")) {
                target = &read.header;
                // base is taken after the push, so the described element's own name is not part of
                // its keys.
                base = path.size();
            } else if (name == QLatin1String("PmtInf")) {
                read.batches.append(ReadBatch());
                target = &read.batches.last().fields;
                base = path.size();
            } else if (name == QLatin1String("DrctDbtTxInf")) {
                // Precondition: a PmtInf is open, since the debit map is added to the last batch.
                read.batches.last().debits.append(QMap<QString, QString>());
                target = &read.batches.last().debits.last();
                base = path.size();
            }
            // Attributes are recorded on the start tag, keyed by the element's path plus '@' and
            // the attribute name.
            if (target)
                for (const QXmlStreamAttribute &attribute : xml.attributes())
                    target->insert(key() + QLatin1Char('@') + attribute.name().toString(),
                                   attribute.value().toString());
        } else if (token == QXmlStreamReader::Characters) {
            // Appended rather than assigned because the reader may deliver one text in several
            // Characters tokens, as the entity row of readBankAnswer shows.
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            // path.size() > base skips the closing tag of the described element itself; trimmed()
            // discards the indentation whitespace around child elements, so container elements
            // leave no entry.
            if (target && path.size() > base && !text.trimmed().isEmpty())
                target->insert(key(), text.trimmed());
            text.clear();
            const QString name = path.takeLast();
            if (name == QLatin1String("DrctDbtTxInf")) {
                // After takeLast the path ends at PmtInf, so base returns to that batch's depth
                // and leaves after the debits are keyed like those before them.
                target = &read.batches.last().fields; // back to the PmtInf's own leaves
                base = path.size();
            } else if (name == QLatin1String("GrpHdr") || name == QLatin1String("PmtInf")) {
                // Outside a header or batch nothing is recorded until the next one opens.
                target = nullptr;
            }
        }
    }
    // A truncated or malformed file ends the loop with an error; tests compare error with an empty
    // string to show the whole file was read.
    if (xml.hasError())
        read.error = xml.errorString();
    return read;
}

// The written file checked by xmllint; empty when the schema takes it.
QString SchemaErrors(const QByteArray &bytes)
{
    // The temporary directory and its file are removed when dir goes out of scope, so validation
    // has to run before returning, as it does here.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cobranca.xml"));
    // On a failed write the returned message is not empty, so a test expecting no schema errors
    // fails instead of passing on a file never checked.
    if (!WriteFile(path, bytes))
        return QStringLiteral("could not write %1").arg(path);
    // An empty result means the schema accepted the file.
    return Pain008ValidationErrors(path);
}

// Wraps a body of OrgnlPmtInfAndSts elements in a pain.002.001.03 status report whose group status
// is PART and whose OrgnlMsgId equals the message id from Collection; the whole-file row replaces
// the exact text <GrpSts>PART</GrpSts>, so that string must stay as it is here.
QByteArray Pain002(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                           "<CstmrPmtStsRpt><GrpHdr><MsgId>STS-1</MsgId><CreDtTm>2026-12-23T08:00:00</CreDtTm>"
                           "<DbtrAgt><FinInstnId><BIC>CGDIPTPL</BIC></FinInstnId></DbtrAgt></GrpHdr>"
                           "<OrgnlGrpInfAndSts><OrgnlMsgId>TESSELMAR-2026-0001</OrgnlMsgId>"
                           "<OrgnlMsgNmId>pain.008.001.02</OrgnlMsgNmId><GrpSts>PART</GrpSts></OrgnlGrpInfAndSts>") +
            body + QStringLiteral("</CstmrPmtStsRpt></Document>\n"))
        .toUtf8();
}

// Wraps entries in a camt.054 notification for the creditor account with every element prefixed
// ns2, so the reader has to match local names rather than literal tags.
QByteArray Camt054(const QString &entries)
{
    // A prefixed namespace, as some banks write it.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<ns2:Document xmlns:ns2=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.02\">\n"
                           "<ns2:BkToCstmrDbtCdtNtfctn><ns2:GrpHdr><ns2:MsgId>NTF-9</ns2:MsgId>"
                           "<ns2:CreDtTm>2026-12-28T07:30:00</ns2:CreDtTm></ns2:GrpHdr>"
                           "<ns2:Ntfctn><ns2:Id>N1</ns2:Id><ns2:CreDtTm>2026-12-28T07:30:00</ns2:CreDtTm>"
                           "<ns2:Acct><ns2:Id><ns2:IBAN>PT50003501230000123456777</ns2:IBAN></ns2:Id></ns2:Acct>") +
            entries + QStringLiteral("</ns2:Ntfctn></ns2:BkToCstmrDbtCdtNtfctn></ns2:Document>\n"))
        .toUtf8();
}

// One camt.054 entry with one transaction; a return when `reason` is given.
QString CamtEntry(const QString &endToEndId, const QString &reasonElement)
{
    // %1 and %2 choose the entry's direction and family subcode: no reason gives CRDT with ESDD, a
    // collection the reader must ignore, while a reason gives DBIT with UPDD and adds RtrInf. %3
    // fills both EndToEndId and MndtId, the latter as ADC- plus the id, matching the mandate
    // reference from Debit. The amount is always 12.50.
    QString entry = QStringLiteral("<ns2:Ntry><ns2:Amt Ccy=\"EUR\">12.50</ns2:Amt><ns2:CdtDbtInd>%1</ns2:CdtDbtInd>"
                                   "<ns2:Sts>BOOK</ns2:Sts><ns2:BkTxCd><ns2:Domn><ns2:Cd>PMNT</ns2:Cd>"
                                   "<ns2:Fmly><ns2:Cd>RDDT</ns2:Cd><ns2:SubFmlyCd>%2</ns2:SubFmlyCd></ns2:Fmly>"
                                   "</ns2:Domn></ns2:BkTxCd><ns2:NtryDtls><ns2:TxDtls><ns2:Refs>"
                                   "<ns2:MsgId>TESSELMAR-2026-0001</ns2:MsgId><ns2:EndToEndId>%3</ns2:EndToEndId>"
                                   "<ns2:MndtId>ADC-%3</ns2:MndtId></ns2:Refs>")
                        .arg(reasonElement.isEmpty() ? QStringLiteral("CRDT") : QStringLiteral("DBIT"),
                             reasonElement.isEmpty() ? QStringLiteral("ESDD") : QStringLiteral("UPDD"), endToEndId);
    // reasonElement is inserted raw inside Rsn, so callers pass a whole Cd or Prtry element,
    // prefix included.
    if (!reasonElement.isEmpty())
        entry += QStringLiteral("<ns2:RtrInf><ns2:Rsn>%1</ns2:Rsn><ns2:AddtlInf>Devolvido</ns2:AddtlInf>"
                                "</ns2:RtrInf>")
                     .arg(reasonElement);
    // Closes the elements opened above; callers concatenate several entries before handing them to
    // Camt054.
    return entry + QStringLiteral("</ns2:TxDtls></ns2:NtryDtls></ns2:Ntry>");
}

} // namespace

// Each slot with a _data twin runs once per row the twin adds; QFETCH reads a column by the name
// and type given to addColumn, and both must match.
class TestSepaFile : public QObject {
    Q_OBJECT
private slots:
    void sepaAmount_data();
    void sepaAmount();
    void writtenFileValidates_data();
    void writtenFileValidates();
    void schemaCheckFindsFaults();
    void countsAndSumsAgree();
    void debitsAsWritten();
    void sumsStayExact_data();
    void sumsStayExact();
    void fileProblems_data();
    void fileProblems();
    void everyProblemAtOnce();
    void readBankAnswer_data();
    void readBankAnswer();
};

// Amounts are written with a dot and exactly two decimals, with no thousands separator.
void TestSepaFile::sepaAmount_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thousands") << qint64(123450) << "1234.50";
    QTest::newRow("cents only") << qint64(5) << "0.05";
    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("whole euro") << qint64(100) << "1.00";
    // 99999999999 cents is the largest amount the problem check accepts; one cent more is refused
    // as above the maximum.
    QTest::newRow("largest debit") << qint64(99999999999) << "999999999.99";
    // 2^53 + 1 is the first integer a double cannot hold, so a conversion through floating point
    // would end the text in .92 rather than .93.
    QTest::newRow("beyond a double's cents") << qint64(9007199254740993) << "90071992547409.93";
    // A negative input keeps its sign before the whole part, although the problem check refuses
    // such debits.
    QTest::newRow("negative") << qint64(-250) << "-2.50";
}

void TestSepaFile::sepaAmount()
{
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    QCOMPARE(SepaAmount(cents), expected);
}

// Rows carry the problem count so a file the check refuses can still be shown to be written
// schema-valid.
void TestSepaFile::writtenFileValidates_data()
{
    QTest::addColumn<SepaCollectionFile>("file");
    QTest::addColumn<int>("problems"); // what SepaFileProblems finds
    QTest::newRow("every kind of debit") << EveryCase() << 0;
    // One problem for the remittance, yet the written file must still validate because the writer
    // cuts the text to 140.
    QTest::newRow("remittance over 140, cut") << LongRemittance() << 1;

    SepaCollectionFile one = Collection(
        {Debit(QStringLiteral("X1"), 1, QStringLiteral("RCUR"), QStringLiteral("Óscar"), kIbanA)});
    // With the remittance empty the writer has to omit RmtInf in a way the schema accepts.
    one.debits[0].remittance.clear(); // no RmtInf at all
    QTest::newRow("one debit, one cent, no remittance") << one << 0;

    SepaCollectionFile noBic = EveryCase();
    // The creditor BIC may be empty with no problem reported and the file still valid.
    noBic.creditorBic.clear();
    QTest::newRow("creditor BIC not known") << noBic << 0;

    SepaCollectionFile longId = EveryCase();
    // Batch ids are the message id, '-' and the sequence, as countsAndSumsAgree shows, here 35 + 5
    // characters, so the row passes only if the written PmtInfId still satisfies the schema; the
    // creation time is also given in UTC.
    longId.messageId = QStringLiteral("TESSELMAR-ASSOC-RECREATIVA-2026-123"); // 35: PmtInfId must still fit
    longId.created = QDateTime(QDate(2026, 1, 2), QTime(0, 0), QTimeZone::utc());
    QTest::newRow("message id of 35, time in UTC") << longId << 0;

    // Two debits of 99999999999 cents give a control sum of 199999999998 cents, written
    // 1999999999.98, above any single amount, which must still validate.
    SepaCollectionFile largest = Collection(
        {Debit(QStringLiteral("BIG-1"), 99999999999, QStringLiteral("OOFF"), QStringLiteral("Grande Mecenas"), kIbanB),
         Debit(QStringLiteral("BIG-2"), 99999999999, QStringLiteral("OOFF"), QStringLiteral("Outro Mecenas"), kIbanC)});
    QTest::newRow("largest amounts") << largest << 0;

    SepaCollectionFile spaced = EveryCase();
    // Spaces and lower case in IBANs and BICs have to be removed or folded by the writer and
    // accepted by the check, or this row shows a problem or a schema error.
    spaced.creditorIban = QStringLiteral("pt50 0035 0123 0000 1234 5677 7");
    spaced.debits[1].debtorIban = QStringLiteral("PT50 0033 0000 4567 8901 2343 7");
    spaced.debits[0].debtorBic = QStringLiteral("cgdi ptpl");
    QTest::newRow("accounts typed with spaces and small letters") << spaced << 0;
}

void TestSepaFile::writtenFileValidates()
{
    QFETCH(SepaCollectionFile, file);
    QFETCH(int, problems);
    // Without the schema file the test is skipped rather than failed, so a passing run alone does
    // not prove validation took place.
    if (Pain008SchemaFile().isEmpty())
        QSKIP("The pain.008.001.02 schema is not beside the sources nor in TESSELMAR_SCHEMAS.");
    // The problem count is checked first; Pain008Xml is called whatever it is.
    QCOMPARE(SepaFileProblems(file).size(), problems);
    const QByteArray bytes = Pain008Xml(file);
    // The XML declaration has to come first.
    QVERIFY(bytes.startsWith("<?xml"));
    QCOMPARE(SchemaErrors(bytes), QString());
    QCOMPARE(ReadBack(bytes).rootNamespace, kPain008);
}

void TestSepaFile::schemaCheckFindsFaults()
{
    // The check above means something only if a file out of order fails.
    if (Pain008SchemaFile().isEmpty())
        QSKIP("The pain.008.001.02 schema is not beside the sources nor in TESSELMAR_SCHEMAS.");
    // Swaps two siblings whose order the schema fixes; the search string copies the writer's
    // layout, newline and six spaces included.
    QByteArray bytes = Pain008Xml(EveryCase());
    bytes.replace("<PmtMtd>DD</PmtMtd>\n      <BtchBookg>true</BtchBookg>",
                  "<BtchBookg>true</BtchBookg>\n      <PmtMtd>DD</PmtMtd>");
    // Without this check a change in the writer's indentation would leave the bytes unchanged and
    // show only as a missing error, hiding the reason.
    QVERIFY(bytes != Pain008Xml(EveryCase()));
    // The xmllint message names the misplaced element.
    QVERIFY(SchemaErrors(bytes).contains(QStringLiteral("BtchBookg")));
}

void TestSepaFile::countsAndSumsAgree()
{
    SepaCollectionFile file = EveryCase();
    // Debits of other sequences in between, so each batch gathers debits
    // that are not next to each other.
    file.debits.insert(1, Debit(QStringLiteral("C1-L7"), 999, QStringLiteral("OOFF"), QStringLiteral("Eva"), kIbanB));
    // Order is now FRST, OOFF, RCUR, FRST, OOFF, RCUR, FRST, RCUR, yet the batches must come out
    // FRST, RCUR, OOFF: a fixed order, not the order of first appearance.
    file.debits.insert(3, Debit(QStringLiteral("C1-L8"), 1, QStringLiteral("FRST"), QStringLiteral("Ivo"), kIbanC));
    const WrittenFile read = ReadBack(Pain008Xml(file));
    QCOMPARE(read.error, QString());

    QCOMPARE(read.header.value(QStringLiteral("MsgId")), file.messageId);
    // The 250 milliseconds set by Collection are dropped and no offset is appended.
    QCOMPARE(read.header.value(QStringLiteral("CreDtTm")), QStringLiteral("2026-12-13T10:15:30")); // no milliseconds
    // Accents are transliterated in the initiating party's name.
    QCOMPARE(read.header.value(QStringLiteral("InitgPty/Nm")), QStringLiteral("Associacao Recreativa Sao Joao"));

    QStringList sequences;
    int transactions = 0;
    qint64 total = 0;
    for (const ReadBatch &batch : read.batches) {
        const QString sequence = batch.fields.value(QStringLiteral("PmtTpInf/SeqTp"));
        sequences << sequence;
        // A batch id is the message id, '-' and the sequence.
        QCOMPARE(batch.fields.value(QStringLiteral("PmtInfId")), file.messageId + QLatin1Char('-') + sequence);
        QCOMPARE(batch.fields.value(QStringLiteral("ReqdColltnDt")), QStringLiteral("2026-12-22"));
        // Every batch is a CORE collection carrying the creditor identifier under the SEPA
        // proprietary scheme name and the creditor's account.
        QCOMPARE(batch.fields.value(QStringLiteral("PmtTpInf/LclInstrm/Cd")), QStringLiteral("CORE"));
        QCOMPARE(batch.fields.value(QStringLiteral("CdtrSchmeId/Id/PrvtId/Othr/Id")), kClubId);
        QCOMPARE(batch.fields.value(QStringLiteral("CdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry")),
                 QStringLiteral("SEPA"));
        QCOMPARE(batch.fields.value(QStringLiteral("CdtrAcct/Id/IBAN")), kClubIban);

        qint64 batchSum = 0;
        QStringList wanted; // the debits of this sequence, in the order given
        // Debits of this sequence in input order; the batch must keep that order, for FRST C1-L1,
        // C1-L8, C1-L5.
        for (const SepaDebit &debit : file.debits)
            if (debit.sequence == sequence)
                wanted << debit.endToEndId;
        QStringList written;
        for (const auto &debit : batch.debits) {
            const qint64 cents = Cents(debit.value(QStringLiteral("InstdAmt")));
            // Also rejects the -1 that Cents returns for a malformed amount, so it cannot slip
            // into the sums.
            QVERIFY(cents > 0);
            batchSum += cents;
            written << debit.value(QStringLiteral("PmtId/EndToEndId"));
        }
        QCOMPARE(written, wanted);
        // Each batch's NbOfTxs and CtrlSum describe that batch alone: FRST has 3 debits of 1750 +
        // 1 + 1250 = 3001 cents, RCUR 1250 + 1250 + 3333 = 5833, OOFF 999 + 5000 = 5999.
        QCOMPARE(batch.fields.value(QStringLiteral("NbOfTxs")), QString::number(batch.debits.size()));
        QCOMPARE(Cents(batch.fields.value(QStringLiteral("CtrlSum"))), batchSum);
        transactions += batch.debits.size();
        total += batchSum;
    }
    QCOMPARE(sequences, QStringList({QStringLiteral("FRST"), QStringLiteral("RCUR"), QStringLiteral("OOFF")}));
    QCOMPARE(transactions, file.debits.size());
    QCOMPARE(read.header.value(QStringLiteral("NbOfTxs")), QString::number(file.debits.size()));
    // The header totals all batches: 8 debits and 14833 cents, written 148.33.
    QCOMPARE(Cents(read.header.value(QStringLiteral("CtrlSum"))), total);
    // SepaControlSumCents has to agree with what was written.
    QCOMPARE(total, SepaControlSumCents(file.debits));
    QCOMPARE(total, qint64(1750 + 999 + 1250 + 1 + 5000 + 1250 + 1250 + 3333));

    // A collection of one sequence writes that one batch only.
    const SepaCollectionFile recurring = Collection(
        {Debit(QStringLiteral("R1"), 700, QStringLiteral("RCUR"), QStringLiteral("Eva"), kIbanB)});
    // With RCUR only, no empty FRST or OOFF batch is written.
    const WrittenFile single = ReadBack(Pain008Xml(recurring));
    QCOMPARE(single.batches.size(), 1);
    QCOMPARE(single.batches.at(0).fields.value(QStringLiteral("PmtTpInf/SeqTp")), QStringLiteral("RCUR"));
}

void TestSepaFile::debitsAsWritten()
{
    // LongRemittance keeps every field of EveryCase but the last debit's remittance, so the cut is
    // checked along with the rest.
    const WrittenFile read = ReadBack(Pain008Xml(LongRemittance()));
    QMap<QString, QMap<QString, QString>> byId;
    for (const ReadBatch &batch : read.batches)
        for (const auto &debit : batch.debits)
            byId.insert(debit.value(QStringLiteral("PmtId/EndToEndId")), debit);
    // Six distinct end-to-end ids: none was lost or merged across batches.
    QCOMPARE(byId.size(), 6);
    const QString mandate = QStringLiteral("DrctDbtTx/MndtRltdInf/");

    const auto first = byId.value(QStringLiteral("C1-L1"));
    // 1750 cents written as 17.50 in euros.
    QCOMPARE(first.value(QStringLiteral("InstdAmt")), QStringLiteral("17.50"));
    QCOMPARE(first.value(QStringLiteral("InstdAmt@Ccy")), QStringLiteral("EUR"));
    QCOMPARE(first.value(QStringLiteral("Dbtr/Nm")), QStringLiteral("Joao Conceicao Goncalves"));
    QCOMPARE(first.value(QStringLiteral("DbtrAgt/FinInstnId/BIC")), QStringLiteral("CGDIPTPL"));
    QCOMPARE(first.value(QStringLiteral("DbtrAcct/Id/IBAN")), kIbanA);
    QCOMPARE(first.value(mandate + QStringLiteral("MndtId")), QStringLiteral("ADC-C1-L1"));
    QCOMPARE(first.value(mandate + QStringLiteral("DtOfSgntr")), QStringLiteral("2025-03-14"));
    // An unamended mandate still carries AmdmntInd false, and no amendment details.
    QCOMPARE(first.value(mandate + QStringLiteral("AmdmntInd")), QStringLiteral("false"));
    QVERIFY(!first.contains(mandate + QStringLiteral("AmdmntInfDtls/OrgnlDbtrAcct/Id/IBAN")));
    QCOMPARE(first.value(QStringLiteral("RmtInf/Ustrd")), QStringLiteral("Quotas 2026 Jan-Mar Socio 00123"));

    const auto unknownBic = byId.value(QStringLiteral("C1-L2"));
    // An empty debtor BIC becomes Othr/Id NOTPROVIDED instead of an empty BIC element.
    QCOMPARE(unknownBic.value(QStringLiteral("DbtrAgt/FinInstnId/Othr/Id")), QStringLiteral("NOTPROVIDED"));
    QVERIFY(!unknownBic.contains(QStringLiteral("DbtrAgt/FinInstnId/BIC")));

    // Characters a bank does not take are dropped, not replaced.
    QCOMPARE(byId.value(QStringLiteral("C1-L3")).value(QStringLiteral("Dbtr/Nm")), QStringLiteral("Ana Filhos, Lda."));

    // Same bank: only the old account is named, with no SMNDA agent.
    const auto sameBank = byId.value(QStringLiteral("C1-L4"));
    QCOMPARE(sameBank.value(mandate + QStringLiteral("AmdmntInd")), QStringLiteral("true"));
    QCOMPARE(sameBank.value(mandate + QStringLiteral("AmdmntInfDtls/OrgnlDbtrAcct/Id/IBAN")), kIbanE);
    QVERIFY(!sameBank.contains(mandate + QStringLiteral("AmdmntInfDtls/OrgnlDbtrAgt/FinInstnId/Othr/Id")));

    // Bank changed: the original agent is SMNDA and no old IBAN is written.
    const auto otherBank = byId.value(QStringLiteral("C1-L5"));
    QCOMPARE(otherBank.value(mandate + QStringLiteral("AmdmntInd")), QStringLiteral("true"));
    QCOMPARE(otherBank.value(mandate + QStringLiteral("AmdmntInfDtls/OrgnlDbtrAgt/FinInstnId/Othr/Id")),
             QStringLiteral("SMNDA"));
    QVERIFY(!otherBank.contains(mandate + QStringLiteral("AmdmntInfDtls/OrgnlDbtrAcct/Id/IBAN")));
    // ë becomes e, ü becomes u and ß becomes ss, so the name gains a character while losing its
    // accents.
    QCOMPARE(otherBank.value(QStringLiteral("Dbtr/Nm")), QStringLiteral("Zoe Muller-Strasse"));

    const auto longText = byId.value(QStringLiteral("C1-L6"));
    // The debtor name is cut to 70 characters after cleaning.
    QCOMPARE(longText.value(QStringLiteral("Dbtr/Nm")).size(), 70);
    QVERIFY(
        longText.value(QStringLiteral("Dbtr/Nm")).startsWith(QStringLiteral("Maximiliano Fernandes de Albuquerque")));
    const QString remittance = longText.value(QStringLiteral("RmtInf/Ustrd"));
    // Cut to 140 as written; the check refuses this text, but the writer still writes it.
    QCOMPARE(remittance.size(), 140);
    QVERIFY(remittance.startsWith(QStringLiteral("Quotas 2024 Jan, Mar, Mai")));
    QVERIFY(remittance.contains(QStringLiteral("Socio 00123"))); // "Sócio" transliterated before the cut
}

void TestSepaFile::sumsStayExact_data()
{
    // Amounts are added in cents and compared as text, so any rounding error would show in the
    // last digits.
    QTest::addColumn<QList<qint64>>("amounts");
    QTest::addColumn<QString>("expected");
    QList<qint64> tenthsAndFifths;
    // 2000 amounts: 1000 x (10 + 20) = 30000 cents, written 300.00.
    for (int i = 0; i < 1000; ++i)
        tenthsAndFifths << 10 << 20; // 0.1 + 0.2 != 0.3 in binary floating point
    QTest::newRow("0.10 + 0.20, a thousand times") << tenthsAndFifths << "300.00";
    // 3 x 3333 = 9999 cents, written 99.99.
    QTest::newRow("3 x 33.33") << QList<qint64>{3333, 3333, 3333} << "99.99";
    QList<qint64> cents(10000, 1);
    QTest::newRow("ten thousand single cents") << cents << "100.00";
    // 100 x 99999999999 = 9999999999900 cents, above any single debit's limit yet well within
    // qint64.
    QList<qint64> large(100, 99999999999);
    QTest::newRow("a hundred of the largest debits") << large << "99999999999.00";
}

void TestSepaFile::sumsStayExact()
{
    QFETCH(QList<qint64>, amounts);
    QFETCH(QString, expected);
    QList<SepaDebit> debits;
    for (int i = 0; i < amounts.size(); ++i)
        debits << Debit(QStringLiteral("S-%1").arg(i), amounts.at(i), QStringLiteral("RCUR"), QStringLiteral("Eva"),
                        kIbanB);
    // The helper and the written file must give the same text; all debits are RCUR, so there is
    // one batch whose CtrlSum equals the header's.
    QCOMPARE(SepaAmount(SepaControlSumCents(debits)), expected);
    const WrittenFile read = ReadBack(Pain008Xml(Collection(debits)));
    QCOMPARE(read.header.value(QStringLiteral("CtrlSum")), expected);
    QCOMPARE(read.batches.size(), 1);
    QCOMPARE(read.batches.at(0).fields.value(QStringLiteral("CtrlSum")), expected);
}

void TestSepaFile::fileProblems_data()
{
    QTest::addColumn<SepaCollectionFile>("file");
    // The start of the one line expected (empty: none at all) and a part of it.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("part");

    // Every row starts from EveryCase, which has no problems, and changes one thing, so exactly
    // one problem is expected.
    const SepaCollectionFile good = EveryCase();
    // Prefix of the problem for debits[1], naming its debtor and mandate reference; rows that
    // empty either field expect another prefix.
    const QString maria = QStringLiteral("Débito de Maria Silva (autorização ADC-C1-L2): ");
    QTest::newRow("a file the bank takes") << good << QString() << QString();

    // Generic lambda: change receives a copy of the good file, and the changed copy is added as a
    // row.
    const auto withFile = [&](const char *row, auto change, const QString &start, const QString &part) {
        SepaCollectionFile file = good;
        change(file);
        QTest::newRow(row) << file << start << part;
    };
    // Same, but change receives only debits[1], the RCUR debit without a BIC.
    const auto withDebit = [&](const char *row, auto change, const QString &start, const QString &part) {
        SepaCollectionFile file = good;
        change(file.debits[1]);
        QTest::newRow(row) << file << start << part;
    };

    withFile(
        "message id empty", [](SepaCollectionFile &f) { f.messageId.clear(); },
        QStringLiteral("A identificação do ficheiro"), QStringLiteral("vazia"));
    // 36 characters, one over the 35 that the message-id row in writtenFileValidates shows
    // passing.
    withFile(
        "message id of 36", [](SepaCollectionFile &f) { f.messageId = QString(36, QLatin1Char('M')); },
        QStringLiteral("A identificação do ficheiro"), QStringLiteral("36"));
    withFile(
        "creditor name empty", [](SepaCollectionFile &f) { f.creditorName.clear(); },
        QStringLiteral("Falta o nome do credor"), QString());
    // A name of signs only is empty once cleaned and is reported as missing.
    withFile(
        "creditor name of signs only", [](SepaCollectionFile &f) { f.creditorName = QStringLiteral("★ ☆"); },
        QStringLiteral("Falta o nome do credor"), QString());
    withFile(
        "creditor IBAN empty", [](SepaCollectionFile &f) { f.creditorIban.clear(); },
        QStringLiteral("Falta o IBAN da associação"), QString());
    // Changing the last digit from 7 to 8 breaks the IBAN check digits.
    withFile(
        "creditor IBAN check digits", [](SepaCollectionFile &f) { f.creditorIban = kClubIban.left(24) + "8"; },
        QStringLiteral("IBAN da associação: "), QString());
    // Seven characters, while a BIC has eight or eleven.
    withFile(
        "creditor BIC too short", [](SepaCollectionFile &f) { f.creditorBic = QStringLiteral("CGDIPTP"); },
        QStringLiteral("BIC da associação: "), QString());
    withFile(
        "creditor BIC place code starting with 1",
        [](SepaCollectionFile &f) { f.creditorBic = QStringLiteral("CGDIPT1L"); },
        QStringLiteral("BIC da associação: "), QString());
    withFile(
        "creditor identifier empty", [](SepaCollectionFile &f) { f.creditorId.clear(); },
        QStringLiteral("Falta o identificador de credor SEPA"), QString());
    // Check digits 74 instead of 73.
    withFile(
        "creditor identifier check digits",
        [](SepaCollectionFile &f) { f.creditorId = QStringLiteral("PT74ZZZ123456"); },
        QStringLiteral("Identificador de credor SEPA: "), QString());
    withFile(
        "collection date missing", [](SepaCollectionFile &f) { f.collectionDate = QDate(); },
        QStringLiteral("Falta a data da cobrança"), QString());
    withFile(
        "no debits", [](SepaCollectionFile &f) { f.debits.clear(); }, QStringLiteral("A cobrança não tem débitos"),
        QString());

    withDebit(
        "amount zero", [](SepaDebit &d) { d.amountCents = 0; }, maria, QStringLiteral("maior do que zero"));
    // Zero and negative amounts get the same message.
    withDebit(
        "amount negative", [](SepaDebit &d) { d.amountCents = -1250; }, maria, QStringLiteral("maior do que zero"));
    // 100000000000 cents is one above 99999999999, the largest accepted, as the next row shows.
    withDebit(
        "amount a cent above the largest", [](SepaDebit &d) { d.amountCents = 100000000000; }, maria,
        QStringLiteral("máximo"));
    withDebit(
        "amount the largest", [](SepaDebit &d) { d.amountCents = 99999999999; }, QString(), QString());
    // An unknown sequence is refused and quoted as given.
    withDebit(
        "sequence FNAL", [](SepaDebit &d) { d.sequence = QStringLiteral("FNAL"); }, maria, QStringLiteral("\"FNAL\""));
    // The sequence is compared as typed: lower case is refused, not folded.
    withDebit(
        "sequence in small letters", [](SepaDebit &d) { d.sequence = QStringLiteral("rcur"); }, maria,
        QStringLiteral("\"rcur\""));
    // A debit whose bank changed has to be FRST; the message names that sequence.
    withDebit(
        "bank changed but recurring",
        [](SepaDebit &d) {
            d.amended = true;
            d.bankChanged = true;
        },
        maria, QStringLiteral("FRST"));
    // The same change with FRST passes.
    withDebit(
        "bank changed as first",
        [](SepaDebit &d) {
            d.amended = true;
            d.bankChanged = true;
            d.sequence = QStringLiteral("FRST");
        },
        QString(), QString());
    // A changed account needs the earlier IBAN, and it must have valid check digits, as the next
    // row shows.
    withDebit(
        "account changed without the old IBAN", [](SepaDebit &d) { d.amended = true; }, maria,
        QStringLiteral("IBAN anterior"));
    withDebit(
        "account changed, old IBAN wrong",
        [](SepaDebit &d) {
            d.amended = true;
            // kIbanB with its last digit changed.
            d.originalIban = QStringLiteral("PT50003300004567890123438");
        },
        maria, QStringLiteral("IBAN anterior"));
    // Without a mandate reference the prefix drops the parenthesis.
    withDebit(
        "mandate reference empty", [](SepaDebit &d) { d.mandateReference.clear(); },
        QStringLiteral("Débito de Maria Silva: "), QStringLiteral("referência da autorização"));
    // A 36-character reference is too long but still shown in the prefix.
    withDebit(
        "mandate reference of 36", [](SepaDebit &d) { d.mandateReference = QString(36, QLatin1Char('R')); },
        QStringLiteral("Débito de Maria Silva (autorização %1): ").arg(QString(36, QLatin1Char('R'))),
        QStringLiteral("referência da autorização"));
    withDebit(
        "signature date missing", [](SepaDebit &d) { d.mandateSigned = QDate(); }, maria,
        QStringLiteral("data de assinatura"));
    // Signed the day after the collection date; the date is shown as day-month-year with dashes.
    withDebit(
        "signed after the collection", [](SepaDebit &d) { d.mandateSigned = QDate(2026, 12, 23); }, maria,
        QStringLiteral("23-12-2026"));
    withDebit(
        "signed on the collection day", [](SepaDebit &d) { d.mandateSigned = QDate(2026, 12, 22); }, QString(),
        QString());
    // With no debtor name the prefix falls back to the end-to-end id.
    withDebit(
        "debtor name empty", [](SepaDebit &d) { d.debtorName.clear(); },
        QStringLiteral("Débito de C1-L2 (autorização ADC-C1-L2): "), QStringLiteral("nome do devedor"));
    // The prefix shows the name as typed, while the check finds it empty once cleaned.
    withDebit(
        "debtor name of signs only", [](SepaDebit &d) { d.debtorName = QStringLiteral("★★"); },
        QStringLiteral("Débito de ★★ (autorização ADC-C1-L2): "), QStringLiteral("nome do devedor"));
    withDebit(
        "debtor IBAN empty", [](SepaDebit &d) { d.debtorIban.clear(); }, maria, QStringLiteral("falta o IBAN"));
    // Wrong check digits: the message quotes the IBAN.
    withDebit(
        "debtor IBAN check digits", [](SepaDebit &d) { d.debtorIban = QStringLiteral("PT51003300004567890123437"); },
        maria, QStringLiteral("PT51003300004567890123437"));
    withDebit(
        "debtor BIC too short", [](SepaDebit &d) { d.debtorBic = QStringLiteral("CGDIPT"); }, maria,
        QStringLiteral("BIC"));
    // The place code's last character is checked as well.
    withDebit(
        "debtor BIC place code ending in O", [](SepaDebit &d) { d.debtorBic = QStringLiteral("CGDIPTPO"); }, maria,
        QStringLiteral("BIC"));
    withDebit(
        "end-to-end id empty", [](SepaDebit &d) { d.endToEndId.clear(); }, maria,
        QStringLiteral("identificação do débito"));
    withDebit(
        "end-to-end id of 36", [](SepaDebit &d) { d.endToEndId = QString(36, QLatin1Char('E')); }, maria,
        QStringLiteral("36"));
    // Accented letters in the id are refused rather than transliterated.
    withDebit(
        "end-to-end id with an accent", [](SepaDebit &d) { d.endToEndId = QStringLiteral("C1-Ação"); }, maria,
        QStringLiteral("sem acentos"));
    withDebit(
        "end-to-end id with a double slash", [](SepaDebit &d) { d.endToEndId = QStringLiteral("C1//L2"); }, maria,
        QStringLiteral("//"));
    // Duplicate of the first debit's id: the single problem is reported on the later debit,
    // debits[1].
    withDebit(
        "end-to-end id repeated", [](SepaDebit &d) { d.endToEndId = QStringLiteral("C1-L1"); }, maria,
        QStringLiteral("repete"));
    // 141 plain letters, one over the limit.
    withDebit(
        "remittance of 141", [](SepaDebit &d) { d.remittance = QString(141, QLatin1Char('q')); }, maria,
        QStringLiteral("141"));
    // Dropped characters do not count: 140 once cleaned.
    withDebit(
        "remittance of 140 and signs", [](SepaDebit &d) { d.remittance = QString(140, QLatin1Char('q')) + "★★"; },
        QString(), QString());
}

void TestSepaFile::fileProblems()
{
    QFETCH(SepaCollectionFile, file);
    QFETCH(QString, start);
    QFETCH(QString, part);
    const QStringList problems = SepaFileProblems(file);
    // Rows expecting no problem also check the written file against the schema when it is
    // available, so an accepted file is shown to be a valid one.
    if (start.isEmpty()) {
        QCOMPARE(problems, QStringList());
        if (!Pain008SchemaFile().isEmpty())
            QCOMPARE(SchemaErrors(Pain008Xml(file)), QString());
        return;
    }
    // Exactly one problem: the change must not set off others.
    QCOMPARE(problems.size(), 1);
    // QVERIFY2 prints the actual message when the comparison fails.
    QVERIFY2(problems.at(0).startsWith(start), qPrintable(problems.at(0)));
    QVERIFY2(problems.at(0).contains(part), qPrintable(problems.at(0)));
}

void TestSepaFile::everyProblemAtOnce()
{
    // Nothing stops at the first problem: each debit says its own.
    SepaCollectionFile file = EveryCase();
    // One file problem and six debit problems; the file's comes first and the debits follow in
    // their order, so index 1 belongs to the first debit.
    file.creditorIban.clear();
    for (SepaDebit &debit : file.debits)
        debit.amountCents = 0;
    const QStringList problems = SepaFileProblems(file);
    QCOMPARE(problems.size(), 1 + file.debits.size());
    QVERIFY(problems.at(1).startsWith(QStringLiteral("Débito de João Conceição Gonçalves (autorização ADC-C1-L1)")));
}

void TestSepaFile::readBankAnswer_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("expected"); // "EndToEndId reason" each
    QTest::addColumn<QString>("error");        // a part of the error; empty: none

    // In the partial RCUR batch only RJCT transactions count, and Prtry stands in when no Cd is
    // given; in the refused FRST batch a transaction without TxSts takes the batch's RJCT; in the
    // accepted OOFF batch one without TxSts takes ACCP and is left out, while an explicit RJCT
    // with no reason is listed with an empty reason.
    QTest::newRow("pain.002 with refusals")
        << Pain002(QStringLiteral(
               "<OrgnlPmtInfAndSts><OrgnlPmtInfId>TESSELMAR-2026-0001-RCUR</OrgnlPmtInfId>"
               "<PmtInfSts>PART</PmtInfSts>"
               "<TxInfAndSts><StsId>1</StsId><OrgnlEndToEndId>C1-L2</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
               "<StsRsnInf><Orgtr><Id><OrgId><BICOrBEI>CGDIPTPL</BICOrBEI></OrgId></Id></Orgtr>"
               "<Rsn><Cd>AM04</Cd></Rsn><AddtlInf>Saldo</AddtlInf></StsRsnInf>"
               "<OrgnlTxRef><InstdAmt Ccy=\"EUR\">12.50</InstdAmt><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl>"
               "<LclInstrm><Cd>CORE</Cd></LclInstrm><SeqTp>RCUR</SeqTp></PmtTpInf></OrgnlTxRef></TxInfAndSts>"
               "<TxInfAndSts><OrgnlEndToEndId>C1-L4</OrgnlEndToEndId><TxSts>ACCP</TxSts></TxInfAndSts>"
               "<TxInfAndSts><OrgnlEndToEndId>C1-L6</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
               "<StsRsnInf><Rsn><Prtry>X99</Prtry></Rsn></StsRsnInf></TxInfAndSts>"
               "</OrgnlPmtInfAndSts>"
               // A refused batch: its transactions share its status.
               "<OrgnlPmtInfAndSts><OrgnlPmtInfId>TESSELMAR-2026-0001-FRST</OrgnlPmtInfId>"
               "<PmtInfSts>RJCT</PmtInfSts>"
               "<TxInfAndSts><OrgnlEndToEndId>C1-L1</OrgnlEndToEndId>"
               "<StsRsnInf><Rsn><Cd>MD01</Cd></Rsn></StsRsnInf></TxInfAndSts>"
               "</OrgnlPmtInfAndSts>"
               "<OrgnlPmtInfAndSts><OrgnlPmtInfId>TESSELMAR-2026-0001-OOFF</OrgnlPmtInfId>"
               "<PmtInfSts>ACCP</PmtInfSts>"
               "<TxInfAndSts><OrgnlEndToEndId>C1-L3</OrgnlEndToEndId></TxInfAndSts>"
               "<TxInfAndSts><OrgnlEndToEndId>C1-L9</OrgnlEndToEndId><TxSts>RJCT</TxSts></TxInfAndSts>"
               "</OrgnlPmtInfAndSts>"))
        << QStringList{"C1-L2 AM04", "C1-L6 X99", "C1-L1 MD01", "C1-L9 "} << QString();

    // Another pain.002 version, prefixed, with only ACSC: the reader must recognise it and return
    // nothing, with no error.
    QTest::newRow("pain.002 of another version, prefixed, all accepted")
        << QByteArray("<?xml version=\"1.0\"?><p:Document xmlns:p=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.02\">"
                      "<p:CstmrPmtStsRpt><p:GrpHdr><p:MsgId>S</p:MsgId></p:GrpHdr><p:OrgnlPmtInfAndSts>"
                      "<p:TxInfAndSts><p:OrgnlEndToEndId>C1-L2</p:OrgnlEndToEndId><p:TxSts>ACSC</p:TxSts>"
                      "</p:TxInfAndSts></p:OrgnlPmtInfAndSts></p:CstmrPmtStsRpt></p:Document>")
        << QStringList() << QString();

    // CRDT entries are collections and are skipped; each DBIT return gives its Cd or Prtry.
    QTest::newRow("camt.054 with returns")
        << Camt054(CamtEntry(QStringLiteral("C1-L1"), QString()) +
                   CamtEntry(QStringLiteral("C1-L2"), QStringLiteral("<ns2:Cd>AC04</ns2:Cd>")) +
                   CamtEntry(QStringLiteral("C1-L3"), QStringLiteral("<ns2:Prtry>Devolucao</ns2:Prtry>")) +
                   CamtEntry(QStringLiteral("C1-L4"), QStringLiteral("<ns2:Cd>MS02</ns2:Cd>")))
        << QStringList{"C1-L2 AC04", "C1-L3 Devolucao", "C1-L4 MS02"} << QString();

    QTest::newRow("camt.054 with collections only")
        << Camt054(CamtEntry(QStringLiteral("C1-L1"), QString()) + CamtEntry(QStringLiteral("C1-L2"), QString()))
        << QStringList() << QString();

    // No namespace at all, and the id arrives in pieces around a character reference; the reader
    // must join them into C1-L5.
    QTest::newRow("camt.054 without a namespace, text split by an entity")
        << QByteArray("<Document><BkToCstmrDbtCdtNtfctn><Ntfctn><Ntry><NtryDtls><TxDtls>"
                      "<Refs><EndToEndId>C1&#45;L5</EndToEndId></Refs><RtrInf><Rsn><Cd>MD06</Cd></Rsn></RtrInf>"
                      "</TxDtls></NtryDtls></Ntry></Ntfctn></BkToCstmrDbtCdtNtfctn></Document>")
        << QStringList{"C1-L5 MD06"} << QString();

    // A group-level refusal lists no debits and is reported through the message with its reason.
    QTest::newRow("pain.002 refusing the whole file")
        << Pain002(QString()).replace("<GrpSts>PART</GrpSts>", "<GrpSts>RJCT</GrpSts><StsRsnInf><Rsn><Cd>AM05</Cd>"
                                                               "</Rsn></StsRsnInf>")
        << QStringList() << QStringLiteral("recusou a cobrança inteira (motivo AM05");
    // A refused batch with no transactions cannot name debits, so the message names the batch and
    // its reason.
    QTest::newRow("pain.002 refusing a batch without its debits")
        << Pain002(QStringLiteral("<OrgnlPmtInfAndSts><OrgnlPmtInfId>TESSELMAR-2026-0001-FRST</OrgnlPmtInfId>"
                                  "<PmtInfSts>RJCT</PmtInfSts><StsRsnInf><Rsn><Cd>FF01</Cd></Rsn></StsRsnInf>"
                                  "</OrgnlPmtInfAndSts>"))
        << QStringList() << QStringLiteral("o lote TESSELMAR-2026-0001-FRST (motivo FF01");
    // None of the following inputs is a readable answer; each message mentions the file.
    QTest::newRow("empty") << QByteArray() << QStringList() << QStringLiteral("ficheiro");
    QTest::newRow("not XML") << QByteArray("EndToEndId;motivo\nC1-L2;AM04\n") << QStringList()
                             << QStringLiteral("ficheiro");
    // A well-formed pain.008 is not an answer and must be refused rather than read as an empty
    // one.
    QTest::newRow("a collection file, not an answer")
        << Pain008Xml(EveryCase()) << QStringList() << QStringLiteral("ficheiro");
    // The first 700 bytes end inside the document, so the XML is not well-formed.
    QTest::newRow("answer cut short")
        << Camt054(CamtEntry(QStringLiteral("C1-L2"), QStringLiteral("<ns2:Cd>AC04</ns2:Cd>"))).left(700)
        << QStringList() << QStringLiteral("ficheiro");
    // The size 9 is passed because the data begins with a zero byte, at which the constructor
    // without a size would stop.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02PK\x03\x04", 9) << QStringList() << QStringLiteral("ficheiro");
}

void TestSepaFile::readBankAnswer()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    // Starts non-empty so a successful read is seen to clear the message.
    QString message = QStringLiteral("not cleared");
    const QList<ReturnedDebit> returned = ReadBankAnswer(xml, &message);
    QStringList read;
    for (const ReturnedDebit &debit : returned)
        read << debit.endToEndId + QLatin1Char(' ') + debit.reason;
    QCOMPARE(read, expected);
    if (error.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.contains(error), qPrintable(message));
    QCOMPARE(ReadBankAnswer(xml).size(), expected.size()); // no place for the error is fine
}

// Runs the slots with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSepaFile)
#include "tst_sepa_file.moc"
