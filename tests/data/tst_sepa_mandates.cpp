// The register of direct-debit mandates over a small association: what
// stops a mandate from being stored (and that nothing is stored then), one
// active mandate per member even when another program stores one at the
// same moment, revoking, deleting, a new mandate from the member's NIB with
// the next free reference, and importing a file line by line.
#include "data/sepa_mandates.h"
#include "support/module_fixture.h"
#include "support/test_files.h"
#include "support/test_installation.h"

#include <QSemaphore>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// Accounts whose check digits are right.
const QString IbanAna = QStringLiteral("PT50003501230000123456777");
const QString IbanRui = QStringLiteral("PT50003300004567890123437");
const QString IbanEva = QStringLiteral("PT50000700001111222233387");
const QString IbanGerman = QStringLiteral("DE89370400440532013000");
const QString NibZe = QStringLiteral("001000009999888877764");

} // namespace

class TestSepaMandates : public QObject {
    Q_OBJECT

    // Ana (A7) has none; Rui (R2) has an active one, RUI-1; Eva (E3) has
    // one that served a collection, EVA-1.
    struct Club {
        qint64 ana = 0, rui = 0, eva = 0, ruiMandate = 0, evaMandate = 0;
    };

    static qint64 member(ModuleFixture &f, const QString &name, const QString &code, const QString &nib = {})
    {
        const qint64 id = f.addMember(name);
        f->_db.exec("UPDATE socio SET codigo_interno = ?, NIB = ? WHERE id = ?",
                    {code.isEmpty() ? QVariant() : QVariant(code), nib.isEmpty() ? QVariant() : QVariant(nib), id});
        return id;
    }

    // Builds an unsaved mandate with default id, BIC and type. It is signed ten days back, so the
    // rule against future signing dates never trips on it.
    static Mandate mandate(qint64 member, const QString &name, const QString &iban, const QString &reference)
    {
        Mandate m;
        m.member = member;
        m.debtorName = name;
        m.iban = iban;
        m.reference = reference;
        m.signedOn = QDate::currentDate().addDays(-10);
        return m;
    }

    static qint64 stored(ModuleFixture &f, const Mandate &m)
    {
        // A successful save empties this list, so it only holds text when the save is refused.
        QStringList problems;
        const qint64 id = SaveMandate(f.dm(), m, &problems);
        // SaveMandate returns 0 on refusal. The problems are logged so a failing setup says why
        // before the test's own checks fail.
        if (id == 0)
            qWarning() << problems;
        return id;
    }

    // Each test builds this fresh in its own fixture: the association first, then the members,
    // then their mandates, so every id belongs to this fixture's database.
    static Club makeClub(ModuleFixture &f)
    {
        Club c;
        f.addAssociation();
        c.ana = member(f, "Ana Sousa", "A7");
        c.rui = member(f, "Rui Pires", "R2");
        c.eva = member(f, "Eva Lopes", "E3");
        c.ruiMandate = stored(f, mandate(c.rui, "Rui Pires", IbanRui, "RUI-1"));
        c.evaMandate = stored(f, mandate(c.eva, "Eva Lopes", IbanEva, "EVA-1"));
        // Marks Eva's mandate as having served a collection without running one. Setting
        // iban_cobrado to the current IBAN records which account was debited, which
        // storedAsTheBankReadsThem later checks survives an IBAN change.
        f->_db.exec("UPDATE sepa_mandato SET usado = 1, iban_cobrado = iban WHERE id = ?", {c.evaMandate});
        return c;
    }

    // Snapshots every stored column, one text row per mandate, so comparing before and after
    // proves a refused save or import wrote nothing. COALESCE turns NULLs into empty text so they
    // print alike.
    static QString mandateRows(ModuleFixture &f)
    {
        QStringList rows;
        QSqlQuery q = f->_db.exec("SELECT id_socio, nome_devedor, iban, COALESCE(bic, ''), referencia, "
                                  "COALESCE(data_assinatura, ''), tipo, COALESCE(data_revogacao, '') FROM "
                                  "sepa_mandato ORDER BY id");
        while (q.next()) {
            QStringList values;
            // 8 is the number of columns selected above; adding a column to the SELECT means
            // raising it.
            for (int i = 0; i < 8; ++i)
                values << q.value(i).toString();
            rows << values.join('|');
        }
        return rows.join('\n');
    }

    // Writes the exact bytes given, BOM and CRLF included. A write failure aborts the whole run,
    // since the import checks after it would test nothing.
    static QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        if (!WriteFile(path, content))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // Creates the shared installation once, before any test builds a ModuleFixture on it.
    void initTestCase() { TestInstallation::instance(); }

    // IBAN and BIC as the bank reads them (compact, capitals), the
    // reference and the name without the spaces around; a used mandate may
    // change account, and its record says which account was collected.
    void storedAsTheBankReadsThem()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        // Name, IBAN and reference carry spaces and small letters on purpose. Compacted and put in
        // capitals, this IBAN is IbanAna.
        Mandate m = mandate(c.ana, "  Ana Sousa ", "pt50 0035 0123 0000 1234 5677 7", " A7-1 ");
        m.bic = "bcom ptpl";
        m.type = "ooff";
        // Pre-filled, so the isEmpty check below proves a successful save clears the list rather
        // than appending to it.
        QStringList problems{"left over"};
        const qint64 id = SaveMandate(f.dm(), m, &problems);
        QVERIFY2(id > 0, qPrintable(problems.join('\n')));
        QVERIFY(problems.isEmpty());
        // The mandate is read back from the database, so the checks below see what was stored, not
        // the object that was passed in.
        const Mandate back = *FindMandate(f.dm(), id);
        QCOMPARE(back.debtorName, "Ana Sousa");
        QCOMPARE(back.iban, IbanAna);
        QCOMPARE(back.bic, "BCOMPTPL");
        QCOMPARE(back.reference, "A7-1");
        // The lower-case "ooff" still becomes the one-off type.
        QCOMPARE(back.type, MandateOneOff);
        QCOMPARE(back.signedOn, QDate::currentDate().addDays(-10));
        QVERIFY(back.active() && !back.used);

        // Eva's mandate is used, yet its IBAN and BIC may change. Only its reference is frozen, as
        // the last two refused rows show.
        Mandate eva = *FindMandate(f.dm(), c.evaMandate);
        eva.iban = IbanGerman;
        eva.bic = "COBADEFFXXX";
        // Getting the same id back means the existing row was updated, not a second one inserted.
        QCOMPARE(SaveMandate(f.dm(), eva, &problems), c.evaMandate);
        eva = *FindMandate(f.dm(), c.evaMandate);
        QCOMPARE(eva.iban, IbanGerman);
        QVERIFY(eva.used);
        // The collected account stays the one debited before the change, not the new German IBAN.
        QCOMPARE(eva.collectedIban, IbanEva);
        QCOMPARE(ActiveMandate(f.dm(), c.eva)->id, c.evaMandate);
        QCOMPARE(ActiveMandate(f.dm(), c.ana)->id, id);
    }

    void refused_data()
    {
        // For "rui" or an empty field nothing is changed, so the only problem is the clash with
        // Rui's active RUI-1.
        QTest::addColumn<QString>("who");   // ana: a new one for Ana; rui: a second for Rui; eva: Eva's, edited
        QTest::addColumn<QString>("field"); // what is changed
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem"); // how the one problem starts

        // Only the last digit differs from IbanAna, so just the check-digit test fails. The
        // message shows the IBAN in groups of four.
        QTest::newRow("IBAN check digits") << "ana"
                                           << "iban"
                                           << "PT50 0035 0123 0000 1234 5677 8"
                                           << "O IBAN PT50 0035 0123 0000 1234 5677 8 não serve. O IBAN não está "
                                              "correcto";
        // 16 characters, where a Portuguese IBAN needs 25.
        QTest::newRow("IBAN too short") << "ana"
                                        << "iban"
                                        << "PT50003501230000"
                                        << "O IBAN PT50 0035 0123 0000 não serve. Um IBAN português tem 25";
        // Spaces alone count as no IBAN, so the value is trimmed before the empty check.
        QTest::newRow("no IBAN") << "ana"
                                 << "iban"
                                 << "  "
                                 << "Falta o IBAN da conta a debitar.";
        // The fourth character is a digit, and the message says the first six must be letters.
        QTest::newRow("BIC with a digit for a letter") << "ana"
                                                       << "bic"
                                                       << "CGD1PTPL"
                                                       << "O BIC CGD1PTPL não serve. Os primeiros seis";
        // Six characters, where a BIC has 8 or 11.
        QTest::newRow("BIC of 6") << "ana"
                                  << "bic"
                                  << "CGDIPT"
                                  << "O BIC CGDIPT não serve. Um BIC tem 8 ou 11";
        // References clash across members regardless of case: "rui-1" is refused because Rui holds
        // RUI-1, and the message names his member code.
        QTest::newRow("reference of another member, other case")
            << "ana"
            << "reference"
            << "rui-1"
            << "A referência rui-1 já é de outra autorização (sócio n.º R2)";
        // A letter outside plain ASCII makes the reference unusable even though it is unique.
        QTest::newRow("reference with an accent") << "ana"
                                                  << "reference"
                                                  << "AÇ-1"
                                                  << "A referência AÇ-1 não serve. A referência do mandato só pode";
        QTest::newRow("no reference") << "ana"
                                      << "reference"
                                      << ""
                                      << "Falta a referência da autorização";
        // A single space counts as no name, like the blank IBAN.
        QTest::newRow("no debtor") << "ana"
                                   << "debtorName"
                                   << " "
                                   << "Falta o nome do devedor";
        // 71 characters. Only the start of the message is checked, and it states the length.
        QTest::newRow("debtor longer than the bank takes")
            << "ana"
            << "debtorName" << QString(71, 'x') << "O nome do devedor tem 71 caracteres";
        // The value is a day offset that refused() adds to today, so this mandate is signed
        // tomorrow.
        QTest::newRow("signed tomorrow") << "ana"
                                         << "signedOn"
                                         << "1"
                                         << "A data de assinatura não pode ser futura";
        // FRST is refused as a mandate type; the message starts by naming RCUR as a valid type.
        QTest::newRow("unknown type") << "ana"
                                      << "type"
                                      << "FRST"
                                      << "O tipo da autorização é RCUR";
        QTest::newRow("second active") << "rui"
                                       << ""
                                       << ""
                                       << "O sócio já tem uma autorização activa (RUI-1): revogue-a antes de "
                                          "criar outra.";
        // A mandate that served a collection keeps its reference; this row offers a different one.
        QTest::newRow("used mandate's reference changed") << "eva"
                                                          << "reference"
                                                          << "EVA-2"
                                                          << "A autorização EVA-1 já serviu uma cobrança";
        // Even a change of case only is refused here, so this check compares exactly, unlike the
        // case-blind clash check between members.
        QTest::newRow("used mandate's reference in other capitals") << "eva"
                                                                    << "reference"
                                                                    << "eva-1"
                                                                    << "A autorização EVA-1 já serviu uma cobrança";
    }

    // Each problem alone: MandateProblems says it, SaveMandate refuses with
    // it and the register is as it was.
    void refused()
    {
        QFETCH(QString, who);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        ModuleFixture f;
        const Club c = makeClub(f);
        // Eva's row is read from the database so it carries its id and used flag. Rui's and Ana's
        // are new, unsaved mandates.
        Mandate m = who == "eva"   ? *FindMandate(f.dm(), c.evaMandate)
                    : who == "rui" ? mandate(c.rui, "Rui Pires", IbanRui, "RUI-2")
                                   : mandate(c.ana, "Ana Sousa", IbanAna, "A7-1");
        // Only the named field is changed; the rows where field is empty fall through all
        // branches.
        if (field == "iban")
            m.iban = value;
        else if (field == "bic")
            m.bic = value;
        else if (field == "reference")
            m.reference = value;
        else if (field == "debtorName")
            m.debtorName = value;
        else if (field == "signedOn")
            m.signedOn = QDate::currentDate().addDays(value.toInt());
        else if (field == "type")
            m.type = value;
        const QString before = mandateRows(f);

        // Exactly one problem, matched by prefix, so each row proves one rule in isolation.
        const QStringList problems = MandateProblems(f.dm(), m);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith(problem), qPrintable(problems.first()));
        QStringList refusal;
        QCOMPARE(SaveMandate(f.dm(), m, &refusal), 0);
        // SaveMandate must refuse with the very same list MandateProblems gives.
        QCOMPARE(refusal, problems);
        QCOMPARE(mandateRows(f), before);
    }

    // A mandate signed today, a revoked one beside an active one, and an
    // edit of the active mandate itself are not "a second active".
    void notRefused()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        // Signed today is not in the future. Being revoked yesterday, it does not count as a
        // second active mandate beside RUI-1.
        Mandate m = mandate(c.rui, "Rui Pires", IbanRui, "RUI-0");
        m.signedOn = QDate::currentDate();
        m.revokedOn = QDate::currentDate().addDays(-1);
        QVERIFY(MandateProblems(f.dm(), m).isEmpty());
        // Editing the active mandate itself must leave it out of the one-active check, or every
        // edit would clash with itself.
        Mandate active = *FindMandate(f.dm(), c.ruiMandate);
        active.debtorName = "Maria Pires";
        QVERIFY(MandateProblems(f.dm(), active).isEmpty());
        // A null problem list is accepted when the caller does not want the reasons.
        QCOMPARE(SaveMandate(f.dm(), active, nullptr), c.ruiMandate);
        QCOMPARE(FindMandate(f.dm(), c.ruiMandate)->debtorName, "Maria Pires");
    }

    // Revoked, the member may have a new one; the list shows the active
    // first, then the newest; a second revocation keeps the first date.
    void revokeThenANewOne()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const QDate revoked = QDate::currentDate().addDays(-2);
        RevokeMandate(f.dm(), c.ruiMandate, revoked);
        // The later, second revocation date is ignored: the first revocation date stands.
        RevokeMandate(f.dm(), c.ruiMandate, QDate::currentDate());
        QCOMPARE(FindMandate(f.dm(), c.ruiMandate)->revokedOn, revoked);
        QVERIFY(!ActiveMandate(f.dm(), c.rui).has_value());

        const qint64 second = stored(f, mandate(c.rui, "Rui Pires", IbanRui, "RUI-2"));
        QVERIFY(second > 0);
        // IbanAna belongs to another member, yet the mandate is stored, so the same account may
        // back mandates of different members.
        Mandate third = mandate(c.rui, "Rui Pires", IbanAna, "RUI-3");
        third.revokedOn = QDate::currentDate();
        const qint64 thirdId = stored(f, third); // a revoked one, recorded afterwards
        QVERIFY(thirdId > 0);
        QCOMPARE(ActiveMandate(f.dm(), c.rui)->id, second);
        QList<qint64> order;
        for (const Mandate &m : MemberMandates(f.dm(), c.rui))
            order << m.id;
        // The active mandate comes first. The two revoked ones follow newest first, the third
        // before the original RUI-1.
        QCOMPARE(order, (QList<qint64>{second, thirdId, c.ruiMandate}));
        QVERIFY(MemberMandates(f.dm(), c.ana).isEmpty());
    }

    // Another program holds Rui's mandates while it stores an active one:
    // this save waits for it, then finds that one and refuses.
    void oneActiveMandateWhenTwoSaveAtOnce()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        // Rui is left with no active mandate, so the only one the save can meet is RUI-9 from the
        // other connection.
        RevokeMandate(f.dm(), c.ruiMandate, QDate::currentDate());

        // Starts at zero, so acquire below blocks until the other thread holds its locks or has
        // failed.
        QSemaphore locked;
        QString otherError;
        std::thread other([&] {
            try {
                // A connection of its own is a separate database session, so its row locks really
                // block the fixture's save.
                ds::Connection db(QStringLiteral("other_program"));
                db.setParams(TestInstallation::instance().params());
                db.open();
                db.exec("START TRANSACTION");
                // Locks Rui's member row and every one of his mandate rows. SaveMandate has to
                // wait on these, or it would miss RUI-9 and store a second active mandate.
                db.exec("SELECT id FROM socio WHERE id = ? FOR UPDATE", {c.rui});
                db.exec("SELECT id FROM sepa_mandato WHERE id_socio = ? FOR UPDATE", {c.rui});
                locked.release();
                // Holds the locks for 700 ms, so the main thread's save starts while they are
                // still held and must wait for COMMIT.
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                db.exec("INSERT INTO sepa_mandato (id_socio, nome_devedor, iban, referencia, data_assinatura, tipo) "
                        "VALUES (?, 'Rui Pires', ?, 'RUI-9', CURDATE(), 'RCUR')",
                        {c.rui, IbanRui});
                db.exec("COMMIT");
                db.close();
            } catch (const ds::DbError &e) {
                otherError = e.message();
                locked.release();
            }
        });
        locked.acquire();
        QStringList problems;
        // This blocks until the other program commits, and then finds RUI-9 as active.
        const qint64 id = SaveMandate(f.dm(), mandate(c.rui, "Rui Pires", IbanRui, "RUI-2"), &problems);
        other.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(id, 0);
        QCOMPARE(problems,
                 QStringList{"O sócio já tem uma autorização activa (RUI-9): revogue-a antes de criar outra."});
        // Exactly one unrevoked mandate for Rui proves the two saves did not both insert.
        QCOMPARE(
            f.scalar(
                 QString("SELECT COUNT(*) FROM sepa_mandato WHERE id_socio = %1 AND data_revogacao IS NULL").arg(c.rui))
                .toInt(),
            1);
    }

    void newMandate_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nib");
        QTest::addColumn<QStringList>("own");    // the member's references before
        QTest::addColumn<QStringList>("others"); // another member's
        // In the test, each "#" is replaced by the member's id before comparing.
        QTest::addColumn<QString>("reference");  // "#" stands for the member's id
        QTest::addColumn<QString>("iban");

        // The IBAN is "PT50" plus the 21-digit NIB, 25 characters in all. The reference is the
        // member's code plus "-1".
        QTest::newRow("first, from the NIB") << "Z9" << NibZe << QStringList() << QStringList() << "Z9-1"
                                             << "PT50" + NibZe;
        // Only the last digit differs from NibZe. The NIB then fails its check and no IBAN is
        // offered, but the reference is still made.
        QTest::newRow("NIB that fails its check") << "Z9"
                                                  << "001000009999888877765" << QStringList() << QStringList() << "Z9-1"
                                                  << "";
        // A member without a code gets his id as the reference stem. member() stores an empty code
        // as NULL.
        QTest::newRow("no code: the id") << ""
                                         << "" << QStringList() << QStringList() << "#-1"
                                         << "";
        // Only references of the shape Z9-number count, in any case, so z9-3 is the highest: 3+1
        // gives Z9-4. OLD-7 and Z9-X are ignored.
        QTest::newRow("after the highest of that shape")
            << "Z9"
            << "" << QStringList{"Z9-1", "z9-3", "OLD-7", "Z9-X"} << QStringList() << "Z9-4"
            << "";
        // The member's highest is 1. Z9-2 and Z9-3 belong to the other member, so the next free is
        // Z9-4. Z9-10 is not the member's and does not push it to 11.
        QTest::newRow("skipping those another member holds")
            << "Z9"
            << "" << QStringList{"Z9-1"} << QStringList{"Z9-2", "Z9-3", "Z9-10"} << "Z9-4"
            << "";
        // Another member's Z9-8 neither raises this member's number nor is taken, so the first is
        // Z9-1.
        QTest::newRow("another's higher number is not the member's")
            << "Z9"
            << "" << QStringList() << QStringList{"Z9-8"} << "Z9-1"
            << "";
        // The accent is dropped and the space kept, turning "Zé 1" into the stem "Ze 1".
        QTest::newRow("a code a bank would not take") << "Zé 1"
                                                      << "" << QStringList() << QStringList() << "Ze 1-1"
                                                      << "";
    }

    void newMandate()
    {
        QFETCH(QString, code);
        QFETCH(QString, nib);
        QFETCH(QStringList, own);
        QFETCH(QStringList, others);
        QFETCH(QString, reference);
        QFETCH(QString, iban);
        ModuleFixture f;
        f.addAssociation();
        const qint64 ze = member(f, "Zé Lima", code, nib);
        const qint64 other = member(f, "Outro", "O1");
        // The earlier references are inserted revoked, so none is an active mandate for the new
        // one to clash with. Raw SQL also lets shapes like Z9-X in without the save checks.
        const QDate revoked = QDate::currentDate().addYears(-1);
        const auto add = [&](qint64 who, const QStringList &references) {
            for (const QString &r : references)
                f->_db.exec("INSERT INTO sepa_mandato (id_socio, nome_devedor, iban, referencia, tipo, "
                            "data_revogacao) VALUES (?, 'x', ?, ?, 'RCUR', ?)",
                            {who, IbanAna, r, revoked});
        };
        add(ze, own);
        add(other, others);

        // A fixed date is passed in, to check that the signing date is taken from the argument and
        // not from the clock.
        const QDate today(2026, 3, 4);
        const Mandate m = NewMandate(f.dm(), ze, today);
        QCOMPARE(m.reference, QString(reference).replace("#", QString::number(ze)));
        QCOMPARE(m.iban, iban);
        QCOMPARE(m.id, 0);
        QCOMPARE(m.member, ze);
        QCOMPARE(m.debtorName, "Zé Lima");
        QCOMPARE(m.signedOn, today);
        QCOMPARE(m.type, MandateRecurrent);
        QVERIFY(m.active());
        // Only a mandate with a derived IBAN is complete enough to pass validation as offered.
        // Passing today keeps its signing date from being judged as in the future.
        if (!iban.isEmpty())
            QVERIFY2(MandateProblems(f.dm(), m, today).isEmpty(), qPrintable(MandateProblems(f.dm(), m).join('\n')));
    }

    // Only a mandate that never served and is in no collection goes.
    void deleteOnlyAnUnusedMandate()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const qint64 assoc = f.scalar("SELECT id FROM associacao").toLongLong();
        // Rui's is in a collection still waiting for the bank.
        f->_db.exec("INSERT INTO sepa_cobranca (id_assoc, data_cobranca, ate_ano, ate_mes, estado, id_mensagem, "
                    "debitos, total_centimos) VALUES (?, CURDATE(), 2026, 1, 'enviada', 'MSG-1', 1, 1000)",
                    {assoc});
        // The collection just inserted is the one with the highest id.
        const qint64 collection = f.scalar("SELECT MAX(id) FROM sepa_cobranca").toLongLong();
        // Only a collection line links Rui's mandate. Its usado flag stays unset, so this line
        // alone must stop the delete.
        f->_db.exec("INSERT INTO sepa_cobranca_linha (id_cobranca, id_socio, id_mandato, sequencia, "
                    "montante_centimos, end_to_end, estado) VALUES (?, ?, ?, 'FRST', 1000, 'E2E-1', 'enviada')",
                    {collection, c.rui, c.ruiMandate});
        const qint64 ana = stored(f, mandate(c.ana, "Ana Sousa", IbanAna, "A7-1"));

        QVERIFY(!DeleteMandate(f.dm(), c.evaMandate)); // served a collection
        QVERIFY(!DeleteMandate(f.dm(), c.ruiMandate));
        QVERIFY(FindMandate(f.dm(), c.evaMandate).has_value());
        QVERIFY(FindMandate(f.dm(), c.ruiMandate).has_value());
        // Ana's mandate never served and is in no collection, so it goes. A second delete then
        // finds nothing and returns false.
        QVERIFY(DeleteMandate(f.dm(), ana));
        QVERIFY(!FindMandate(f.dm(), ana).has_value());
        QVERIFY(!DeleteMandate(f.dm(), ana));
        // Its reference is free again.
        QCOMPARE(NewMandate(f.dm(), c.ana).reference, "A7-1");
    }

    // A file as a spreadsheet writes it: byte-order mark, CRLF, a header in
    // other capitals with spaces, a quoted name, empty rows. The good lines
    // are stored; every other is refused by its number with its reason.
    void importGoodAndBadLines()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const qint64 bia = member(f, "Bia Reis", "B4"), caio = member(f, "Caio Dias", "C5"),
                     duarteId = member(f, "Duarte Cruz", "D6"), filipa = member(f, "Filipa Luz", "F8"),
                     gil = member(f, "Gil Matos", "G1"), hugo = member(f, "Hugo Sá", "H2");
        const QStringList lines{
            " Codigo_Interno ; NOME_DEVEDOR;iban;bic;referencia;data_assinatura;tipo",    // 1
            "a7;Ana Sousa;PT50 0035 0123 0000 1234 5677 7;bcomptpl;A7-1;2024-05-02;rcur", // 2 good
            "",                                                                           // 3 skipped
            "X9;Ninguém;" + IbanAna + ";;X9-1;2024-05-02;RCUR",                           // 4 no such member
            "B4;Bia Reis;" + IbanAna + ";;B4-1;02/05/2024;RCUR",                          // 5 date
            "F8;Filipa Luz;" + IbanAna + ";;F8-1;2024-05-02;FRST",                        // 6 type
            "C5;Caio Dias;" + IbanAna + ";;C5-1;2024-05-02;RCUR",                         // 7 member twice
            "C5;Caio Dias;" + IbanAna + ";;C5-2;2024-05-02;RCUR",                         // 8 member twice
            "E3;Eva Lopes;" + IbanAna + ";;RUI-1;2024-05-02;RCUR",             // 9 reference stored; Eva active
            "R2;Rui Pires;" + IbanRui + ";;R2-1;2024-05-02;RCUR",              // 10 Rui active
            "B4;Bia Reis;PT50003501230000123456778;;B4-2;2024-05-02;RCUR",     // 11 IBAN; B4 twice
            "\"Duarte; Pai\";x;y",                                             // 12 fields
            "D6;\"Cruz; Duarte \"\"Pai\"\"\";" + IbanGerman + ";;D6-1;;OOFF;", // 13 good
            ";;;;;;",                                                          // 14 skipped
            "G1;Gil Matos;" + IbanAna + ";;DUP-1;2024-05-02;RCUR",             // 15 reference twice
            "H2;Hugo Sá;" + IbanAna + ";;dup-1;2024-05-02;RCUR",               // 16 reference twice
        };
        QTemporaryDir dir;
        // Prepends a UTF-8 byte-order mark and ends every line, the last included, with CRLF.
        const QString file = write(dir, "adc.csv", "\xEF\xBB\xBF" + lines.join("\r\n").toUtf8() + "\r\n");

        const MandateImport r = ImportMandates(f.dm(), file, QDate(2026, 1, 10));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.stored, 2);
        QVERIFY(!r.allStored());
        // A line with several faults lists them all in one refusal. A duplicate member or
        // reference is reported on both lines, each naming the other.
        const QStringList expected{
            "Linha 4: Não há nenhum sócio com o código interno X9",
            "Linha 5: A data de assinatura \"02/05/2024\" não é uma data no formato AAAA-MM-DD. O sócio n.º B4 está "
            "também na linha 11",
            "Linha 6: O tipo da autorização é RCUR (recorrente) ou OOFF (uma só cobrança), não \"FRST\".",
            "Linha 7: O sócio n.º C5 está também na linha 8: deixe uma só linha por sócio.",
            "Linha 8: O sócio n.º C5 está também na linha 7: deixe uma só linha por sócio.",
            "Linha 9: A referência RUI-1 já é de outra autorização (sócio n.º R2): escolha outra. O sócio já tem "
            "uma autorização activa (EVA-1)",
            "Linha 10: O sócio já tem uma autorização activa (RUI-1): revogue-a antes de criar outra.",
            "Linha 11: O sócio n.º B4 está também na linha 5: deixe uma só linha por sócio. O IBAN PT50 0035 0123 "
            "0000 1234 5677 8 não serve.",
            "Linha 12: Tem 3 campos separados por ';' e são precisos 7",
            "Linha 15: A referência DUP-1 está também na linha 16: cada autorização tem a sua.",
            "Linha 16: A referência dup-1 está também na linha 15: cada autorização tem a sua.",
        };
        // Each refusal is matched by prefix, in file order, and the count must match too, so no
        // line is refused twice or silently dropped.
        QCOMPARE(r.refused.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(r.refused.at(i).startsWith(expected.at(i)), qPrintable(r.refused.at(i)));

        // "a7" found member A7, so member codes match regardless of case. The spaced, lower-case
        // IBAN and BIC are stored compact and in capitals.
        const QList<Mandate> ana = MemberMandates(f.dm(), c.ana);
        QCOMPARE(ana.size(), 1);
        QCOMPARE(ana.first().iban, IbanAna);
        QCOMPARE(ana.first().bic, "BCOMPTPL");
        QCOMPARE(ana.first().signedOn, QDate(2024, 5, 2));
        QCOMPARE(ana.first().type, MandateRecurrent);
        const QList<Mandate> duarte = MemberMandates(f.dm(), duarteId);
        QCOMPARE(duarte.size(), 1);
        // The quoted name keeps its semicolon, and the doubled quotes become single ones.
        QCOMPARE(duarte.first().debtorName, "Cruz; Duarte \"Pai\"");
        QCOMPARE(duarte.first().iban, IbanGerman);
        // An empty signing date is stored as no date rather than refused.
        QVERIFY(duarte.first().signedOn.isNull());
        QCOMPARE(duarte.first().type, MandateOneOff);
        // Caio had two lines, and both were refused, not just the second.
        for (qint64 m : {bia, caio, filipa, gil, hugo})
            QVERIFY(MemberMandates(f.dm(), m).isEmpty());
        // Rui and Eva keep only their mandates from before the import.
        QCOMPARE(MemberMandates(f.dm(), c.rui).size(), 1);
        QCOMPARE(MemberMandates(f.dm(), c.eva).size(), 1);
    }

    void importStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("error");

        // A line that would be stored on its own, so any failure here comes from the header or the
        // encoding.
        const QByteArray good = "A7;Ana Sousa;PT50003501230000123456777;;A7-1;2024-05-02;RCUR\n";
        // The header must name the seven columns exactly and in this order. Case and surrounding
        // spaces are forgiven, as importGoodAndBadLines shows.
        QTest::newRow("a column named otherwise")
            << "codigo;nome_devedor;iban;bic;referencia;data_assinatura;tipo\n" + good
            << "A primeira linha do ficheiro";
        QTest::newRow("columns in another order")
            << "nome_devedor;codigo_interno;iban;bic;referencia;data_assinatura;tipo\n" + good
            << "A primeira linha do ficheiro";
        QTest::newRow("a column missing") << "codigo_interno;nome_devedor;iban;bic;referencia;data_assinatura\n" + good
                                          << "A primeira linha do ficheiro";
        QTest::newRow("no header") << good << "A primeira linha do ficheiro";
        // The one byte outside the ASCII range is invalid as UTF-8, so the whole file is refused.
        QTest::newRow("not UTF-8")
            << QByteArray("codigo_interno;nome_devedor;iban;bic;referencia;data_assinatura;tipo\nA7;Jo\xE3o;"
                          "PT50003501230000123456777;;A7-1;2024-05-02;RCUR\n")
            << "O ficheiro";
        // Empty content means no file is written at all, and the import is given a path that does
        // not exist.
        QTest::newRow("no file") << QByteArray() << "Não foi possível ler o ficheiro";
    }

    void importStoresNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        ModuleFixture f;
        makeClub(f);
        const QString before = mandateRows(f);
        QTemporaryDir dir;
        const QString file = content.isEmpty() ? dir.filePath("missing.csv") : write(dir, "adc.csv", content);
        const MandateImport r = ImportMandates(f.dm(), file);
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
        // The error names the file with the platform's own path separators.
        QVERIFY(r.error.contains(QDir::toNativeSeparators(file)));
        // A file-level error stores nothing and refuses no single lines: the register stays
        // exactly as it was.
        QCOMPARE(r.stored, 0);
        QVERIFY(r.refused.isEmpty());
        QCOMPARE(mandateRows(f), before);
    }
};

// QTEST_MAIN creates the Qt application object and runs every private slot above in order.
QTEST_MAIN(TestSepaMandates)
#include "tst_sepa_mandates.moc"
