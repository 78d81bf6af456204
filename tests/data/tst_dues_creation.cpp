// Creating a year of dues on a real server: the dues prompt's checks and
// amounts, and the bulk creation for an activity, whose stored rows and
// debts must be those of creating the year one enrolment at a time through
// the dues table object.
#include "data/data_module.h"
#include "data/dues_creation.h"
#include "forms/dues/message_quotas.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

const QString EmptyYear = QStringLiteral("Impossível guardar!\r\nO campo: \"Ano\" encontra-se vazio!");

QString emptyField(const QString &name)
{
    return QStringLiteral("Impossível guardar!\r\nO campo: \"") + name + QStringLiteral("\" encontra-se vazio!");
}

// Sets DecimalSep for the life of the object.
struct DecimalSeparator {
    QChar old;
    explicit DecimalSeparator(QChar sep) : old(DecimalSep) { DecimalSep = sep; }
    ~DecimalSeparator() { DecimalSep = old; }
};

// The chosen year: this one, so that some of its months have fallen due
// and the debts are not all 0.
int thisYear() { return QDate::currentDate().year(); }

// An association with the activity "Natacao" and members enrolled in it
// with the dates and dues of each case:
//   Ana   joined on 15 March of the year, no leave          -> March..December
//   Bruno joined years ago, left in June of the year         -> January..June
//   Carla left two years before the year                     -> nothing
//   Duarte has an annual due of the year before              -> the whole year
//   Elsa  already has a due of the year (partly paid)        -> skipped
//   Filipe joins the year after                              -> nothing
//   Gil   joined years ago, still enrolled                   -> the whole year
//   Hugo  has only the joining fee of the year               -> the whole year
struct Club {
    ModuleFixture f;
    qint64 assoc = 0;
    qint64 activity = 0;

    Club()
    {
        const int y = thisYear();
        assoc = f.addAssociation();
        activity = f.addActivity(QStringLiteral("Natacao"));
        enrol("Ana", QDate(y, 3, 15), {});
        enrol("Bruno", QDate(y - 5, 9, 1), QDate(y, 6, 10));
        enrol("Carla", QDate(y - 6, 1, 1), QDate(y - 2, 5, 1));
        enrol("Duarte", QDate(y - 3, 1, 1), {});
        f.selectEnrolment(activity, member("Duarte"));
        appendDue(y - 1, QStringLiteral("Anual"), 1, 120);
        enrol("Elsa", QDate(y - 3, 1, 1), {});
        f.selectEnrolment(activity, member("Elsa"));
        f.addDue(y, 2, 10, 4);
        enrol("Filipe", QDate(y + 1, 2, 1), {});
        enrol("Gil", QDate(y - 2, 7, 1), {});
        enrol("Hugo", QDate(y - 4, 5, 1), {});
        f.selectEnrolment(activity, member("Hugo"));
        appendDue(y, QStringLiteral("JOIA"), 1, 25);
        f->ztModalidade_Socio->refresh();
    }

    qint64 member(const char *name)
    {
        return f.scalar(QStringLiteral("SELECT id FROM socio WHERE nome='%1'").arg(QLatin1String(name))).toLongLong();
    }

    void enrol(const char *name, QDate joined, QDate left)
    {
        const qint64 m = f.addMember(QString::fromLatin1(name));
        const qint64 e = f.addEnrolment(activity, m);
        f->_db.exec(QStringLiteral("UPDATE modalidade_socio SET data_adesao=?, data_saida=? WHERE id=?"),
                    {joined, left.isValid() ? QVariant(left) : QVariant(QMetaType(QMetaType::QDate)), e});
    }

    // A due appended through the table object as one new, unpaid row.
    void appendDue(int year, const QString &mes, int mesNum, double amount)
    {
        ds::DataSet &q = *f->ztQuotasSocios;
        f->DueTotalsRuleAttached = false;
        q.append();
        q.setValue(QStringLiteral("id_pagamento_tipo"), 0);
        q.setValue(QStringLiteral("id_pagamento_opcao"), 0);
        q.setValue(QStringLiteral("ano"), year);
        q.setValue(QStringLiteral("mes"), mes);
        q.setValue(QStringLiteral("mes_num"), mesNum);
        for (const char *field : {"montante", "total_divida", "total_total"})
            q.setValue(QString::fromLatin1(field), amount);
        q.setValue(QStringLiteral("total_pago"), 0.0);
        q.setValue(QStringLiteral("desconto"), 0.0);
        q.setValue(QStringLiteral("data_pagamento"), QVariant());
        q.setValue(QStringLiteral("enabled"), 0);
        q.post();
        f->DueTotalsRuleAttached = true;
    }

    // The year created one enrolment at a time, as the board's "Criar Ano"
    // does: each enrolment of the activity in turn, its dues looked at,
    // each new row stored through the table object with its debt rule.
    void createOneByOne(const DuesRequest &r)
    {
        ds::DataSet &enrolments = *f->ztModalidade_Socio;
        f->ztModalidade->locate(QStringLiteral("id"), activity);
        for (int row = 0; row < enrolments.rowCount(); ++row) {
            enrolments.moveTo(row);
            ds::DataSet &dues = *f->ztQuotasSocios;
            bool skip = false;
            for (int d = 0; d < dues.rowCount(); ++d)
                skip = skip || (dues.value(d, QStringLiteral("ano")).toInt() == r.year &&
                                dues.value(d, QStringLiteral("mes")).toString() != QLatin1String("JOIA"));
            if (skip)
                continue;
            for (const DuePlanRow &p : PlanDuesYear(enrolments.value(QStringLiteral("data_adesao")).toDate(),
                                                    enrolments.value(QStringLiteral("data_saida")).toDate(), r.year,
                                                    r.amount, r.kind, r.split))
                appendDue(r.year, p.mes, p.mesNum, p.amount);
        }
    }

    // What is stored, by member name: every dues row (without its id) and
    // the debts of every enrolment and member.
    QStringList stored()
    {
        QStringList rows;
        auto read = [&](const QString &sql) {
            QSqlQuery q = f->_db.exec(sql);
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                rows << values.join(QLatin1Char('|'));
            }
        };
        read(QStringLiteral("SELECT s.nome, q.id_assoc, q.id_modalidade, q.id_pagamento_tipo, q.id_pagamento_opcao,"
                            " q.ano, q.mes, q.mes_num, q.montante, q.total_pago, q.total_divida, q.desconto,"
                            " q.total_total, q.data_pagamento, q.enabled FROM quotas_socios q JOIN socio s"
                            " ON s.id=q.id_socio ORDER BY s.nome, q.id_modalidade, q.ano, q.mes_num, q.mes"));
        read(
            QStringLiteral("SELECT 'enrolment', s.nome, e.id_modalidade, e.divida, e.total_pago FROM modalidade_socio e"
                           " JOIN socio s ON s.id=e.id_socio ORDER BY s.nome, e.id_modalidade"));
        read(QStringLiteral("SELECT 'member', nome, divida FROM socio ORDER BY nome"));
        return rows;
    }

    int count(const QString &where = QString())
    {
        return f.scalar(QStringLiteral("SELECT COUNT(*) FROM quotas_socios") + where).toInt();
    }
    // The months stored for a member in the year, as "mes_num:montante".
    QStringList months(const char *name, int year)
    {
        QStringList out;
        QSqlQuery q = f->_db.exec(QStringLiteral("SELECT mes_num, montante, mes FROM quotas_socios WHERE id_socio=%1"
                                                 " AND ano=%2 ORDER BY mes_num, mes<>'JOIA'")
                                      .arg(member(name))
                                      .arg(year));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return out;
    }
};

QStringList monthRange(int first, int last, const QString &amount)
{
    QStringList out;
    for (int m = first; m <= last; ++m)
        out << QString::number(m) + QLatin1Char(':') + amount;
    return out;
}

// Fills the prompt's fields as a user would.
void fill(TfmMessageQuotas &p, const QString &year, const QString &amount, int kind, int split)
{
    p.yearEdit()->setText(year);
    p.amountEdit()->setText(amount);
    p.kindList()->setCurrentIndex(kind);
    p.splitList()->setCurrentIndex(split);
}

} // namespace

class TestDuesCreation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }

    // ---- the prompt

    void promptChecksInOrder_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("split");
        QTest::addColumn<QString>("warning"); // empty: accepted
        QTest::newRow("blank year") << "" << 1 << 1 << EmptyYear;
        QTest::newRow("three-digit year") << "202" << 1 << 1 << EmptyYear;
        QTest::newRow("year before 1000") << "0999" << 1 << 1 << EmptyYear;
        QTest::newRow("no kind") << "2024" << -1 << -1 << emptyField(QStringLiteral("Tipo de Quota"));
        QTest::newRow("monthly without split") << "2024" << 1 << -1 << emptyField(QStringLiteral("Distribuição"));
        QTest::newRow("annual needs no split") << "2024" << 0 << -1 << QString();
        QTest::newRow("monthly, same each month") << "2024" << 1 << 1 << QString();
    }

    void promptChecksInOrder()
    {
        QFETCH(QString, year);
        QFETCH(int, kind);
        QFETCH(int, split);
        QFETCH(QString, warning);
        prompt::Script script;
        TfmMessageQuotas p;
        fill(p, year, QStringLiteral("10"), kind, split);
        p.confirm();
        if (warning.isEmpty()) {
            QVERIFY(script.texts().isEmpty());
            QCOMPARE(p.result(), int(QDialog::Accepted));
            QCOMPARE(p.request().year, 2024);
            QCOMPARE(p.request().kind, kind == 0 ? DueKind::Annual : DueKind::Monthly);
        } else {
            QCOMPARE(script.texts(), QStringList{warning});
            QVERIFY(p.result() != int(QDialog::Accepted));
        }
    }

    void promptKindAndSplit()
    {
        TfmMessageQuotas p;
        QCOMPARE(p.kindList()->currentIndex(), -1);
        QCOMPARE(p.splitList()->currentIndex(), -1);
        QVERIFY(p.splitList()->isEnabled());
        QCOMPARE(p.yearEdit()->objectName(), QStringLiteral("maskedtAno"));
        QCOMPARE(p.amountEdit()->maxLength(), 11);
        QCOMPARE(p.kindList()->itemText(0), QStringLiteral("Quota Anual. (1 ano)"));
        QCOMPARE(p.kindList()->itemText(1), QStringLiteral("Quota Mensal. (12 meses)"));
        QCOMPARE(p.splitList()->itemText(0), QStringLiteral("Dividir Montante. (Por todos os Meses)"));
        QCOMPARE(p.splitList()->itemText(1), QStringLiteral("Mesmo Montante ao Mês. (Para todos os Meses)"));
        QCOMPARE(p.size(), QSize(480, 275));

        p.kindList()->setCurrentIndex(1);
        p.splitList()->setCurrentIndex(0);
        p.kindList()->setCurrentIndex(0); // annual: split cleared and closed
        QCOMPARE(p.splitList()->currentIndex(), -1);
        QVERIFY(!p.splitList()->isEnabled());
        p.kindList()->setCurrentIndex(1);
        QVERIFY(p.splitList()->isEnabled());
        QCOMPARE(p.splitList()->currentIndex(), -1);

        // Shown, the year has the focus.
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p.yearEdit()));
        QVERIFY(UnnamedControls(&p).isEmpty());
        if (!qEnvironmentVariableIsEmpty("TESSELMAR_PICTURES"))
            p.grab().save(qEnvironmentVariable("TESSELMAR_PICTURES") + QStringLiteral("/dues_prompt.png"));
    }

    // What the amount field takes: "1250", "1250,00" and "1.250,00" are one
    // amount; a blank, letters, a sign or zero are refused with a message
    // saying what to type, and the prompt stays open.
    void promptAmounts_data()
    {
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("warning"); // empty: accepted
        for (const char *sep : {",", "."}) {
            const QString s = QString::fromLatin1(sep);
            const QString g = s == "," ? "." : ",";
            const QString example = "Escreva o montante em euros, sem sinal, por exemplo 1250" + s + "00 ou 1" + g +
                                    "250" + s + "00.";
            auto notAmount = [&](const QString &typed) {
                return "O valor \"" + typed + "\" não é um montante válido!\r\n" + example;
            };
            QTest::addRow("12.5 (sep %s)", sep) << s << "12.5" << qint64(1250) << QString();
            QTest::addRow("12,5 (sep %s)", sep) << s << "12,5" << qint64(1250) << QString();
            QTest::addRow("12,50 euro (sep %s)", sep) << s << QStringLiteral("12,50 €") << qint64(1250) << QString();
            QTest::addRow("1250 (sep %s)", sep) << s << "1250" << qint64(125000) << QString();
            QTest::addRow("1250,00 (sep %s)", sep) << s << "1250,00" << qint64(125000) << QString();
            QTest::addRow("1.250,00 (sep %s)", sep) << s << "1.250,00" << qint64(125000) << QString();
            QTest::addRow("blank (sep %s)", sep) << s << "  " << qint64(0) << emptyField(QStringLiteral("Valor"));
            QTest::addRow("not a number (sep %s)", sep) << s << "doze" << qint64(0) << notAmount("doze");
            QTest::addRow("negative (sep %s)", sep) << s << "-5" << qint64(0) << notAmount("-5");
            QTest::addRow("zero (sep %s)", sep)
                << s << "0" + s + "00" << qint64(0) << "O montante tem de ser maior que zero!\r\n" + example;
        }
    }

    void promptAmounts()
    {
        QFETCH(QString, sep);
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QFETCH(QString, warning);
        DecimalSeparator decimal(sep.at(0));
        prompt::Script script;
        TfmMessageQuotas p;
        p.setAmountText(QStringLiteral("0") + DecimalSep + QStringLiteral("00"));
        QCOMPARE(p.amountEdit()->text(), QStringLiteral("0") + sep + QStringLiteral("00"));
        fill(p, QStringLiteral("2025"), typed, 1, 0);
        p.confirm();
        if (warning.isEmpty()) {
            QVERIFY(script.texts().isEmpty());
            QCOMPARE(p.result(), int(QDialog::Accepted));
            QCOMPARE(qRound64(p.request().amount * 100), cents);
            QCOMPARE(p.request().split, DueSplit::Divide);
        } else {
            QCOMPARE(script.texts(), QStringList{warning});
            QVERIFY(p.result() != int(QDialog::Accepted));
        }
    }

    // ---- the bulk creation

    void bulkEqualsOneByOne_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("split");
        QTest::addColumn<double>("amount");
        QTest::newRow("monthly, same each month") << int(DueKind::Monthly) << int(DueSplit::SameEachMonth) << 12.5;
        QTest::newRow("monthly, divided") << int(DueKind::Monthly) << int(DueSplit::Divide) << 100.0;
        QTest::newRow("monthly, an amount of many decimals")
            << int(DueKind::Monthly) << int(DueSplit::SameEachMonth) << 10.0 / 3.0;
        QTest::newRow("annual") << int(DueKind::Annual) << int(DueSplit::Divide) << 30.0;
    }

    void bulkEqualsOneByOne()
    {
        QFETCH(int, kind);
        QFETCH(int, split);
        QFETCH(double, amount);
        const DuesRequest r{thisYear(), amount, DueKind(kind), DueSplit(split)};
        QStringList oneByOne;
        {
            Club c;
            c.createOneByOne(r);
            oneByOne = c.stored();
        }
        Club c;
        prompt::Script script;
        QList<QPair<int, int>> steps;
        const int created = CreateDuesForActivity(c.f.dm(), c.assoc, c.activity, r,
                                                  [&](int done, int total) { steps << qMakePair(done, total); });
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(c.stored(), oneByOne);
        QCOMPARE(
            created,
            c.count(
                QStringLiteral(" WHERE ano=%1 AND mes<>'JOIA' AND id_socio<>%2").arg(r.year).arg(c.member("Elsa"))));
        QVERIFY(created > 0);
        // The progress ends at the number of enrolments, never going back.
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.last(), qMakePair(8, 8));
        for (int i = 1; i < steps.size(); ++i)
            QVERIFY(steps[i].first >= steps[i - 1].first);
        // The table objects show the stored debts.
        c.f->ztSocio->locate(QStringLiteral("id"), c.member("Gil"));
        QCOMPARE(c.f->ztSocio->value(QStringLiteral("divida")).toDouble(),
                 c.f.scalar(QStringLiteral("SELECT divida FROM socio WHERE nome='Gil'")).toDouble());
    }

    void bulkRowsPerEnrolment()
    {
        Club c;
        const int y = thisYear();
        QCOMPARE(
            CreateDuesForActivity(c.f.dm(), c.assoc, c.activity, {y, 12.5, DueKind::Monthly, DueSplit::SameEachMonth}),
            10 + 6 + 12 + 12 + 12);
        QCOMPARE(c.months("Ana", y), monthRange(3, 12, QStringLiteral("12.5")));
        QCOMPARE(c.months("Bruno", y), monthRange(1, 6, QStringLiteral("12.5")));
        QCOMPARE(c.months("Gil", y), monthRange(1, 12, QStringLiteral("12.5")));
        QVERIFY(c.months("Carla", y).isEmpty());  // left before the year
        QVERIFY(c.months("Filipe", y).isEmpty()); // joins after it
        // An annual due of another year, or the joining fee of this one,
        // does not make the year.
        QCOMPARE(c.months("Duarte", y), monthRange(1, 12, QStringLiteral("12.5")));
        QCOMPARE(c.months("Hugo", y), QStringList{QStringLiteral("1:25")} + monthRange(1, 12, QStringLiteral("12.5")));
        QCOMPARE(c.months("Elsa", y), QStringList{QStringLiteral("2:10")}); // had the year
        QCOMPARE(c.f.scalar(QStringLiteral("SELECT mes FROM quotas_socios WHERE id_socio=%1 AND mes_num=3 AND ano=%2")
                                .arg(c.member("Ana"))
                                .arg(y))
                     .toString(),
                 QStringLiteral("Março"));
        // Unpaid new rows.
        QCOMPARE(c.count(QStringLiteral(" WHERE ano=%1 AND id_socio<>%2 AND (enabled<>0 OR total_pago<>0 OR desconto<>0"
                                        " OR data_pagamento IS NOT NULL OR id_pagamento_tipo<>0"
                                        " OR id_pagamento_opcao<>0 OR total_divida<>montante"
                                        " OR total_total<>montante)")
                             .arg(y)
                             .arg(c.member("Elsa"))),
                 0);

        // Twice for the same year: nothing more.
        const int before = c.count();
        QCOMPARE(
            CreateDuesForActivity(c.f.dm(), c.assoc, c.activity, {y, 20, DueKind::Monthly, DueSplit::SameEachMonth}),
            0);
        QCOMPARE(c.count(), before);

        // The year before, annual: Bruno, Elsa, Gil and Hugo were enrolled
        // then; Duarte's annual due of that year keeps him out.
        QCOMPARE(CreateDuesForActivity(c.f.dm(), c.assoc, c.activity, {y - 1, 5, DueKind::Annual, DueSplit::Divide}),
                 4);
        QCOMPARE(c.months("Bruno", y - 1), QStringList{QStringLiteral("1:5")});
        QVERIFY(c.months("Duarte", y - 1) == QStringList{QStringLiteral("1:120")});
    }

    void oneEnrolment()
    {
        Club c;
        const int y = thisYear();
        const EnrolmentKey ana{c.assoc, c.activity, c.member("Ana")};
        QCOMPARE(CriarQuotasAno(c.f.dm(), ana, QDate(y, 3, 15), {}, {y, 100, DueKind::Monthly, DueSplit::Divide}), 10);
        QCOMPARE(c.months("Ana", y), monthRange(3, 12, QStringLiteral("10")));
        const EnrolmentKey gil{c.assoc, c.activity, c.member("Gil")};
        QCOMPARE(
            CriarQuotasAno(c.f.dm(), gil, QDate(y, 9, 1), QDate(y, 2, 1), {y, 100, DueKind::Monthly, DueSplit::Divide}),
            0);
        QVERIFY(c.months("Gil", y).isEmpty());
    }

    // "Cancelar" on the progress after a middle step: nothing of the year
    // stays, and the user is told so.
    void cancelStoresNothing()
    {
        Club c;
        const int before = c.count();
        const QStringList stored = c.stored();
        prompt::Script script;
        prompt::ProgressScript progress;
        progress.cancelAt(1);
        c.f->ShowProgress(QStringLiteral("Inserção de Quotas"), 0, true);
        QList<QPair<int, int>> steps;
        QCOMPARE(CreateDuesForActivity(c.f.dm(), c.assoc, c.activity,
                                       {thisYear(), 10, DueKind::Monthly, DueSplit::SameEachMonth},
                                       [&](int done, int total) { steps << qMakePair(done, total); }),
                 -1);
        QVERIFY(progress.cancelOffered());
        QCOMPARE(steps.size(), 1); // stopped after the first of its statements
        QVERIFY(steps[0].first > 0 && steps[0].first < steps[0].second);
        QCOMPARE(c.count(), before);
        QCOMPARE(c.stored(), stored);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Operação cancelada; nada foi alterado.")});
        QVERIFY(!c.f->progress());
    }

    void failureStoresNothing()
    {
        // Enough enrolments for several statements; the last member's rows
        // are refused by the server.
        Club c;
        const int y = thisYear();
        QStringList members, enrolments;
        for (int i = 0; i < 300; ++i)
            members << QStringLiteral("('Extra %1', 0, 0)").arg(i, 3, 10, QLatin1Char('0'));
        c.f->_db.exec(QStringLiteral("INSERT INTO socio (nome, divida, enabled) VALUES ") + members.join(','));
        c.f->_db.exec(
            QStringLiteral("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, data_adesao,"
                           " promocao, divida, total_pago) SELECT %1, %2, id, '2000-01-01', 0, 0, 0 FROM socio"
                           " WHERE nome LIKE 'Extra%'")
                .arg(c.assoc)
                .arg(c.activity));
        const qint64 last = c.f.scalar(QStringLiteral("SELECT MAX(id) FROM socio")).toLongLong();
        const int before = c.count();
        const QStringList stored = c.stored();
        c.f->_db.exec(QStringLiteral("CREATE TRIGGER tst_no_dues BEFORE INSERT ON quotas_socios FOR EACH ROW "
                                     "IF NEW.id_socio = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                     "'quotas bloqueadas'; END IF")
                          .arg(last));
        prompt::Script script;
        int steps = 0;
        const int created = CreateDuesForActivity(c.f.dm(), c.assoc, c.activity,
                                                  {y, 10, DueKind::Monthly, DueSplit::SameEachMonth},
                                                  [&](int, int) { ++steps; });
        c.f->ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS tst_no_dues"));
        QCOMPARE(created, -1);
        QVERIFY(steps >= 1); // a first statement went through before the failure
        QCOMPARE(c.count(), before);
        QCOMPARE(c.stored(), stored);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(QStringLiteral("Não foi possível criar as quotas")));
        QVERIFY(script.texts().first().contains(QStringLiteral("quotas bloqueadas")));
        QVERIFY(!c.f->progress());

        // Without the trigger the whole year goes in.
        QCOMPARE(
            CreateDuesForActivity(c.f.dm(), c.assoc, c.activity, {y, 10, DueKind::Monthly, DueSplit::SameEachMonth}),
            300 * 12 + 10 + 6 + 12 + 12 + 12);
    }
};

QTEST_MAIN(TestDuesCreation)
#include "tst_dues_creation.moc"
