// What reminders read and write, over a small association: who owes what
// (fallen-due dues only, to the cent, by activity), the dues behind a
// statement, the history with its outcomes and the payment that followed,
// the level texts and the interval.
#include "data/reminder_register.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QTest>

class TestReminderRegister : public QObject {
    Q_OBJECT

    struct Club {
        // Ids of the two activities and five members makeClub creates; the cases filter and query
        // by them.
        qint64 sailing = 0, rowing = 0, ana = 0, rui = 0, eva = 0, ze = 0, lia = 0;
    };

    // Dues of last year have fallen due, those of next year have not.
    static Club makeClub(ModuleFixture &f)
    {
        // next = last + 2 is next year.
        const int last = QDate::currentDate().year() - 1, next = last + 2;
        Club c;
        f.addAssociation();
        c.sailing = f.addActivity("Vela");
        c.rowing = f.addActivity("Remo");
        c.ana = f.addMember("Ana");
        c.rui = f.addMember("Rui");
        c.eva = f.addMember("Eva");
        c.ze = f.addMember("Zé");
        c.lia = f.addMember("Lia");
        // Enrols the member and selects that enrolment before adding its dues, given as (year,
        // month, amount, paid).
        const auto dues = [&](qint64 activity, qint64 member, QList<std::tuple<int, int, double, double>> rows) {
            f.addEnrolment(activity, member);
            f.selectEnrolment(activity, member);
            for (const auto &[year, month, amount, paid] : rows)
                f.addDue(year, month, amount, paid);
        };
        // Ana in sailing owes 12.50 plus 12.50 − 5 = 7.50, which is 20.00 over two months.
        dues(c.sailing, c.ana, {{last, 10, 12.5, 0}, {last, 11, 12.5, 5}});
        // Two activities' dues of one month are one month owed.
        dues(c.rowing, c.ana, {{last, 3, 30, 0}, {last, 10, 5, 0}});
        dues(c.sailing, c.rui, {{last, 12, 10, 0}});
        // Eva has paid in full and ze's due is next year, so neither of them owes.
        dues(c.sailing, c.eva, {{last, 1, 10, 10}});
        dues(c.sailing, c.ze, {{next, 1, 10, 0}});
        dues(c.sailing, c.lia, {{last, 6, 7.3, 0}});
        f->_db.exec("UPDATE socio SET email = ? WHERE id = ?", {"ana@clube.pt", c.ana});
        // Lia still owes 7.30 and is listed with " off".
        f->_db.exec("UPDATE socio SET enabled = 1 WHERE id = ?", {c.lia}); // deactivated
        return c;
    }

    // One line per member, holding the name, cents owed, months owed, the oldest month, and " off"
    // when not enabled, so a whole list compares as strings.
    static QStringList owing(const QList<OwingMember> &members)
    {
        QStringList out;
        for (const OwingMember &m : members)
            out << QStringLiteral("%1 %2c %3m %4%5")
                       .arg(m.name)
                       .arg(m.owedCents)
                       .arg(m.months)
                       .arg(m.oldestMonth.toString("MM/yyyy"))
                       .arg(m.enabled ? "" : " off");
        return out;
    }

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void whoOwesWhat()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const QString last = QString::number(QDate::currentDate().year() - 1);
        // Eva and ze are absent, and the expected order is Ana, Lia, Rui.
        QCOMPARE(owing(OwingMembers(f.dm())),
                 (QStringList{"Ana 5500c 3m 03/" + last, "Lia 730c 1m 06/" + last + " off", "Rui 1000c 1m 12/" + last}));
        // Filtering by sailing drops ana's rowing dues, leaving 20.00 over October and November.
        QCOMPARE(owing(OwingMembers(f.dm(), c.sailing)),
                 (QStringList{"Ana 2000c 2m 10/" + last, "Lia 730c 1m 06/" + last + " off", "Rui 1000c 1m 12/" + last}));

        // Ana's four fallen-due dues, oldest first: March rowing, the two October dues, then the
        // November sailing due, with 5.00 of 12.50 paid and 7.50 left.
        const QList<OwedDue> dues = MemberOwedDues(f.dm(), c.ana);
        QCOMPARE(dues.size(), 4);
        QCOMPARE(dues[0].activity, "Remo");
        QCOMPARE(dues[3].amountCents, 1250);
        QCOMPARE(dues[3].paidCents, 500);
        QCOMPARE(dues[3].remainingCents, 750);
        // The two October dues give a single month in the text.
        QCOMPARE(OwedMonthsText(dues), QString("03/%1, 10/%1 e 11/%1").arg(last));
        // The list reads the same months with its sums.
        QCOMPARE(OwingMembers(f.dm()).first().monthsText, OwedMonthsText(dues));
        QVERIFY(MemberOwedDues(f.dm(), c.eva).isEmpty());
        QVERIFY(MemberOwedDues(f.dm(), c.ze).isEmpty());
    }

    // The last reminder that went counts for the interval, a failure after
    // it marks the member for "repeat failed", and the payment of the dues
    // it covered shows against it.
    void historyWithOutcomesAndThePaymentThatFollowed()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const QList<OwedDue> dues = MemberOwedDues(f.dm(), c.rui);
        QList<qint64> ids;
        for (const OwedDue &d : dues)
            ids << d.id;
        const QDate sent = QDate::currentDate().addDays(-40);
        // The first reminder, 40 days ago: a printed letter at level 1, covering rui's dues by id.
        RecordReminder(f.dm(), {0, c.rui, sent, 1, ChannelLetter, {}, 1000, 1, OwedMonthsText(dues), ReminderPrinted,
                                {}, {}},
                       ids);
        // The second, today, by e-mail: it failed with the server's reply.
        RecordReminder(f.dm(), {0, c.rui, QDate::currentDate(), 2, ChannelEmail, "rui@x.pt", 1000, 1, {},
                                ReminderFailed, "550 No such user", {}},
                       ids);
        // Rui is last in the sailing list. Only the printed reminder counts for lastReminded,
        // while the later failure sets lastFailed.
        OwingMember rui = OwingMembers(f.dm(), c.sailing).last();
        QCOMPARE(rui.lastReminded, sent);
        QVERIFY(rui.lastFailed);

        // Newest first: history[0] is the failed e-mail, and history[1] is the printed letter, not
        // yet paid.
        QList<ReminderRecord> history = MemberReminders(f.dm(), c.rui);
        QCOMPARE(history.size(), 2);
        QCOMPARE(ReminderOutcomeText(history[0]), "falhou: 550 No such user");
        QVERIFY(!history[1].paidOn.isValid());

        const QDate paid(QDate::currentDate().year(), 1, 5);
        // Rui's dues are settled by SQL with a payment date, and paidOn of the reminder that
        // covered them takes that date.
        f->_db.exec("UPDATE quotas_socios SET total_pago = montante, total_divida = 0, enabled = 1, data_pagamento = ? "
                    "WHERE id_socio = ?",
                    {paid, c.rui});
        history = MemberReminders(f.dm(), c.rui);
        QCOMPARE(history[1].paidOn, paid);
        QCOMPARE(ReminderOutcomeText(history[1]), "impresso; pago em " + paid.toString("dd/MM/yyyy"));
        // Once settled, rui leaves the sailing list.
        QCOMPARE(owing(OwingMembers(f.dm(), c.sailing)).size(), 2);
    }

    void levelTextsAndInterval()
    {
        ModuleFixture f;
        makeClub(f);
        // With no stored text yet, the level reads its default.
        QCOMPARE(ReminderLevelText(f.dm(), 3).subject, DefaultReminderText(3).subject);
        SaveReminderLevelText(f.dm(), {3, "Último aviso", "Caro sócio,"});
        // Saving a level again replaces its text, so the later subject is read back.
        SaveReminderLevelText(f.dm(), {3, "Último aviso!", "Caro sócio,"});
        QCOMPARE(ReminderLevelText(f.dm(), 3).subject, "Último aviso!");
        // Other levels keep their defaults.
        QCOMPARE(ReminderLevelText(f.dm(), 1).subject, DefaultReminderText(1).subject);
        // The interval is 30 days until it is set.
        QCOMPARE(ReminderIntervalDays(f.dm()), 30);
        SetReminderIntervalDays(f.dm(), 45);
        QCOMPARE(ReminderIntervalDays(f.dm()), 45);
    }
};

QTEST_MAIN(TestReminderRegister)
#include "tst_reminder_register.moc"
