// Who a reminder run reaches and how: each rule of the choice on a member
// who owes, and the addresses that go to the mail server.
#include "domain/mail_address.h"
#include "domain/reminder_plan.h"

#include <QtTest>

// The metatype lets the way column hold ReminderWay values.
Q_DECLARE_METATYPE(ReminderWay)

class TestReminderPlan : public QObject {
    Q_OBJECT

    const QDate Today{2026, 12, 13};

private slots:
    void eachRuleDecidesTheWay_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QDate>("oldest");
        QTest::addColumn<QDate>("lastReminded");
        QTest::addColumn<bool>("lastFailed");
        QTest::addColumn<int>("minAgeDays");
        QTest::addColumn<bool>("includeDisabled");
        QTest::addColumn<bool>("failedOnly");
        QTest::addColumn<ReminderWay>("way");

        // Counting back from Today, oct is 73 days before it and dec is 12 days before it.
        const QDate oct{2026, 10, 1}, dec{2026, 12, 1};
        QTest::newRow("e-mail") << "ana@clube.pt" << true << oct << QDate() << false << 0 << false << false
                                << ReminderWay::Email;
        QTest::newRow("no e-mail: letter") << "" << true << oct << QDate() << false << 0 << false << false
                                           << ReminderWay::Letter;
        // Blanks around the address are trimmed before it is judged.
        QTest::newRow("blanks around the address") << "  ana@clube.pt " << true << oct << QDate() << false << 0
                                                   << false << false << ReminderWay::Email;
        // Text that is no address falls back to a letter instead of leaving the member out.
        QTest::newRow("no address: letter") << "ana arroba clube" << true << oct << QDate() << false << 0 << false
                                            << false << ReminderWay::Letter;
        // At 29 days the last reminder still holds the member back, and at 30 it no longer does.
        QTest::newRow("reminded 29 days ago") << "ana@clube.pt" << true << oct << Today.addDays(-29) << false << 0
                                              << false << false << ReminderWay::RecentlyReminded;
        QTest::newRow("reminded 30 days ago") << "ana@clube.pt" << true << oct << Today.addDays(-30) << false << 0
                                              << false << false << ReminderWay::Email;
        // minAgeDays is measured from the oldest debt: 12 days is under 30, while 73 passes.
        QTest::newRow("owes since 12 days, 30 asked") << "ana@clube.pt" << true << dec << QDate() << false << 30
                                                      << false << false << ReminderWay::TooRecent;
        QTest::newRow("owes since 73 days, 30 asked") << "ana@clube.pt" << true << oct << QDate() << false << 30
                                                      << false << false << ReminderWay::Email;
        QTest::newRow("disabled") << "ana@clube.pt" << false << oct << QDate() << false << 0 << false << false
                                  << ReminderWay::Disabled;
        // includeDisabled lets a disabled member be reached as usual.
        QTest::newRow("disabled, chosen") << "ana@clube.pt" << false << oct << QDate() << false << 0 << true << false
                                          << ReminderWay::Email;
        // With failedOnly, a member whose last reminder did not fail is skipped, however old that
        // reminder is.
        QTest::newRow("failed only, did not fail") << "ana@clube.pt" << true << oct << Today.addDays(-40) << false
                                                   << 0 << false << true << ReminderWay::NotFailed;
        // A failed reminder is no reminder: the interval does not hold it back.
        QTest::newRow("failed only, failed today") << "ana@clube.pt" << true << oct << QDate() << true << 0 << false
                                                   << true << ReminderWay::Email;
    }

    void eachRuleDecidesTheWay()
    {
        QFETCH(QString, email);
        QFETCH(bool, enabled);
        QFETCH(QDate, oldest);
        QFETCH(QDate, lastReminded);
        QFETCH(bool, lastFailed);
        QFETCH(int, minAgeDays);
        QFETCH(bool, includeDisabled);
        QFETCH(bool, failedOnly);
        QFETCH(ReminderWay, way);
        // Ana's nonzero amounts make her a member who owes. The paid member below has zeros in
        // those places and is left out.
        OwingMember m{7, "0007", "Ana", email, enabled, 2500, 2, oldest, lastReminded, lastFailed, "10/2026"};
        ReminderChoice choice;
        choice.minAgeDays = minAgeDays;
        choice.includeDisabled = includeDisabled;
        choice.failedOnly = failedOnly;
        const QList<ReminderLine> lines = PlanReminders({m}, choice, Today);
        // A member who owes always yields one line, even when the way records why nothing is sent.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().way, way);
    }

    void membersWhoOweNothingAreNeverListed()
    {
        OwingMember paid{1, "1", "Rui", "rui@clube.pt", true, 0, 0, QDate(), QDate(), false, ""};
        QVERIFY(PlanReminders({paid}, ReminderChoice{}, Today).isEmpty());
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "ana.lopes@clube-naval.pt" << true;
        QTest::newRow("plus") << "ana+quotas@clube.pt" << true;
        QTest::newRow("no domain dot") << "ana@localhost" << false;
        QTest::newRow("two @") << "ana@b@clube.pt" << false;
        QTest::newRow("blank inside") << "ana lopes@clube.pt" << false;
        // A line break inside the address is refused, so the text after it cannot reach the mail
        // server as another header line.
        QTest::newRow("header break") << "ana@clube.pt\r\nBcc: x@y.pt" << false;
        // Only a bare address is accepted, not one in angle brackets.
        QTest::newRow("angle") << "<ana@clube.pt>" << false;
        QTest::newRow("double dot") << "ana@clube..pt" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(IsPlausibleAddress(text), ok);
    }
};

QTEST_GUILESS_MAIN(TestReminderPlan)
#include "tst_reminder_plan.moc"
