// The members' consents over a small club on the real server: who is
// missing what (active members first, erased members never), who of a
// message's members may receive one not about dues, the members behind a
// recipients text, and the addresses left once those without consent are
// out (a family sharing one address keeps it while one of them consented).
#include "data/member_consent.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QTest>

namespace {

QStringList Names(const QList<ConsentRecipient> &list)
{
    QStringList out;
    for (const ConsentRecipient &r : list)
        out << r.name;
    return out;
}

} // namespace

class TestMemberConsent : public QObject {
    Q_OBJECT

    std::unique_ptr<ModuleFixture> f;
    qint64 ana = 0, rui = 0, eva = 0, ze = 0, lia = 0, tom = 0, gone = 0;

    // Stores a member's consents and e-mail directly.
    void consents(qint64 member, const char *dataDate, const QVariant &images, const QVariant &communications,
                  const QString &email, const QString &extra = QString())
    {
        (*f)->_db.exec(QStringLiteral("UPDATE socio SET consentimento_dados = ?, consentimento_imagem = ?, "
                                      "consentimento_comunicacoes = ?, email = ?") +
                           (extra.isEmpty() ? QString() : QStringLiteral(", ") + extra) +
                           QStringLiteral(" WHERE id = ?"),
                       {dataDate ? QVariant(QString::fromLatin1(dataDate)) : QVariant(), images, communications,
                        email.isEmpty() ? QVariant() : QVariant(email), member});
    }

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        f = std::make_unique<ModuleFixture>();
        f->addAssociation();
        ana = f->addMember("Ana Sousa");
        rui = f->addMember("Rui Lima");
        eva = f->addMember("Eva Costa");
        ze = f->addMember("Zé Pinto");
        lia = f->addMember("Lia Pinto");
        tom = f->addMember("Tomé Reis");
        gone = f->addMember("Sócio anonimizado");
        // Ana: everything given. Rui: no data-processing date. Eva: images
        // not answered, communications refused. Zé and Lia share their
        // parents' address; Zé consented to communications, Lia did not
        // answer. Tomé left last year and answered nothing. The last one's
        // data was erased.
        consents(ana, "2025-03-01", 1, 1, "ana@exemplo.pt");
        consents(rui, nullptr, 0, 1, "rui@exemplo.pt; rui.lima@exemplo.pt");
        consents(eva, "2025-03-01", QVariant(), 0, "EVA@exemplo.pt");
        consents(ze, "2025-03-01", 1, 1, "pais.pinto@exemplo.pt");
        consents(lia, "2025-03-01", 1, QVariant(), "pais.pinto@exemplo.pt");
        consents(tom, nullptr, QVariant(), QVariant(), "tome@exemplo.pt",
                 QStringLiteral("data_saida = DATE_SUB(CURDATE(), INTERVAL 1 YEAR)"));
        consents(gone, nullptr, QVariant(), QVariant(), QString(), QStringLiteral("data_anonimizacao = CURDATE()"));
    }

    void cleanupTestCase() { f.reset(); }

    void missingConsentsActiveFirst()
    {
        const QList<MemberConsentGap> gaps = MembersWithoutConsent(f->dm());
        QStringList lines;
        for (const MemberConsentGap &g : gaps)
            lines << QStringLiteral("%1 %2: %3").arg(g.name, g.active ? "activo" : "inactivo", MissingConsentText(g));
        QCOMPARE(lines, (QStringList{"Eva Costa activo: Imagens", "Lia Pinto activo: Comunicações",
                                     "Rui Lima activo: Dados", "Tomé Reis inactivo: Dados, Imagens, Comunicações"}));
        QCOMPARE(gaps.at(2).id, rui);
    }

    void deactivatedMemberIsInactive()
    {
        (*f)->_db.exec(QStringLiteral("UPDATE socio SET enabled = 1 WHERE id = ?"), {eva});
        const QList<MemberConsentGap> gaps = MembersWithoutConsent(f->dm());
        (*f)->_db.exec(QStringLiteral("UPDATE socio SET enabled = 0 WHERE id = ?"), {eva});
        QCOMPARE(gaps.size(), 4);
        QCOMPARE(gaps.at(2).name, QStringLiteral("Eva Costa"));
        QVERIFY(!gaps.at(2).active);
    }

    void communicationRecipients()
    {
        const CommunicationAudience audience = CommunicationRecipients(f->dm(),
                                                                       {ana, rui, eva, lia, tom, gone, ana, 999999});
        QCOMPARE(Names(audience.allowed), (QStringList{"Ana Sousa", "Rui Lima"}));
        QCOMPARE(Names(audience.leftOut), (QStringList{"Eva Costa", "Lia Pinto", "Tomé Reis"}));
        QCOMPARE(audience.allowed.at(1).email, QStringLiteral("rui@exemplo.pt; rui.lima@exemplo.pt"));
        QVERIFY(CommunicationRecipients(f->dm(), {}).allowed.isEmpty());
    }

    // The members behind the addresses of a recipients text, and the
    // addresses left once those without consent are out.
    void addressesOfARecipientsText_data()
    {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<int>("members");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("no member") << "maker@exemplo.pt" << 0 << QStringList{"maker@exemplo.pt"};
        QTest::newRow("case and blanks") << " eva@EXEMPLO.pt ;ana@exemplo.pt" << 2 << QStringList{"ana@exemplo.pt"};
        QTest::newRow("one of a record's addresses")
            << "rui.lima@exemplo.pt" << 1 << QStringList{"rui.lima@exemplo.pt"};
        QTest::newRow("shared, one consented") << "pais.pinto@exemplo.pt" << 2 << QStringList{"pais.pinto@exemplo.pt"};
        QTest::newRow("left member and stranger") << "tome@exemplo.pt, x@y.pt,," << 1 << QStringList{"x@y.pt"};
    }
    void addressesOfARecipientsText()
    {
        QFETCH(QString, recipients);
        QFETCH(int, members);
        QFETCH(QStringList, left);
        const QStringList addresses = SplitAddresses(recipients);
        const QList<qint64> ids = MembersWithAddresses(f->dm(), addresses);
        QCOMPARE(ids.size(), members);
        QCOMPARE(AddressesAllowed(addresses, CommunicationRecipients(f->dm(), ids)), left);
    }
};

QTEST_GUILESS_MAIN(TestMemberConsent)
#include "tst_member_consent.moc"
