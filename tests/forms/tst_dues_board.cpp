// The member dues board on a real server: payments through a click on "P"
// (whole, partial, too high, not a number, cancelled choices, with a
// discount, in two parts, cancelled afterwards, of a month not yet due),
// editing in place, the joining fee twice, a year removed, a year that the
// enrolment has already, the year list, the keys of the grid, the hints and
// the names assistive technology reads.
#include "data/payment_means.h"
#include "forms/dues/dues_board.h"
#include "forms/dues/message_quotas.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/common/message_valor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using Step = std::function<int(QDialog &)>;

// Answers the board's modal prompts in order and records what they showed.
struct Prompts {
    // Scripted answers, taken from the front one per prompt; each step is used once, so a test
    // queues them in the exact order the board will open its prompts.
    QList<Step> steps;
    QStringList shownValues; // the text each value prompt opened with
    QStringList classes;     // every prompt shown, by class
    QStringList lines;       // what each prompt said it asks

    // Every modal prompt passes through this runner. It records the class, the "lblLine" label
    // and, for value prompts, the opening text before the step runs, so what was shown is kept
    // even when the step then rejects.
    Prompts()
    {
        // The lambda captures this, so the runner must be cleared before the object goes; the
        // destructor does that, and no Prompts may be copied while a runner is set.
        prompt::SetDialogRunner([this](QDialog &d) {
            classes << QString::fromLatin1(d.metaObject()->className());
            if (auto *line = d.findChild<QLabel *>(QStringLiteral("lblLine")))
                lines << line->text();
            // Only value prompts add to shownValues, so its length equals the number of value
            // prompts shown; payment() relies on this to expect one entry per typed text.
            if (auto *v = qobject_cast<TfmMessageValor *>(&d))
                shownValues << v->value();
            // With no step left the prompt is rejected rather than failing, so a test that scripts
            // too few answers sees a cancel; the class is still recorded first.
            if (steps.isEmpty())
                return int(QDialog::Rejected);
            return steps.takeFirst()(d);
        });
    }
    // Clearing the runner here lets cancellingAPayment() end one Prompts in an inner scope and
    // start another: the first has reset the runner before the second installs its own.
    ~Prompts() { prompt::SetDialogRunner({}); }

    // A value typed into the value prompt, then OK.
    void value(const QString &text)
    {
        // The text is captured by value because the step runs later, inside the dialog runner,
        // after value() has returned.
        steps << [text](QDialog &d) {
            // A reference dynamic_cast throws std::bad_cast when the next prompt is of another
            // class, so steps queued in the wrong order fail loudly instead of typing into the
            // wrong dialog.
            dynamic_cast<TfmMessageValor &>(d).setValue(text);
            return int(QDialog::Accepted);
        };
    }
    // The option of that position chosen in the option prompt, then OK.
    void choose(int option)
    {
        // The choice is made by matching button text against options.value(option): QList::value
        // gives an empty string past the end, so an index with no option leaves every button with
        // text unchecked.
        steps << [option](QDialog &d) {
            auto &radio = dynamic_cast<TfmMessageRadio &>(d);
            radio.prepareOptions();
            const auto buttons = radio.findChildren<QAbstractButton *>();
            for (QAbstractButton *b : buttons)
                if (b->text() == radio.options.value(option))
                    b->setChecked(true);
            // The checked button only takes effect once choose() reads it; the step then reports
            // Accepted regardless.
            radio.choose();
            return int(QDialog::Accepted);
        };
    }
    void cancel()
    {
        // A cancel step still goes through the runner, so the prompt appears in classes and lines
        // even though nothing is entered.
        steps << [](QDialog &) { return int(QDialog::Rejected); };
    }
    // The dues prompt filled in and confirmed.
    void dues(const QString &year, const QString &amount, int kind, int split)
    {
        // Captured by copy; a negative split leaves the split list at whatever index the dialog
        // opened with.
        steps << [=](QDialog &d) {
            auto &q = dynamic_cast<TfmMessageQuotas &>(d);
            q.yearEdit()->setText(year);
            q.amountEdit()->setText(amount);
            q.kindList()->setCurrentIndex(kind);
            if (split >= 0)
                q.splitList()->setCurrentIndex(split);
            q.confirm();
            // Unlike the other steps, the result comes from the dialog itself after confirm(), so
            // an entry the dialog refuses does not count as accepted.
            return d.result();
        };
    }
};

// Compared verbatim with the board's message, so accents and punctuation must match exactly.
const QString NotValid = QStringLiteral("O valor introduzido não é válido!");
// The amount is appended after a CRLF; for example tooHigh(euros("6,00")) ends with "Valor a
// pagar: 6", DecimalSep, "00 €".
QString tooHigh(const QString &owed)
{
    return QStringLiteral("O valor introduzido, é mais alto que o requerido!\r\nValor a pagar: ") + owed;
}

// An association, the activity "Natacao" with the member Ana enrolled, two
// payment types and two payment options.
struct Club {
    ModuleFixture f;
    qint64 activity = 0;
    qint64 ana = 0;
    qint64 cash = 0, transfer = 0, monthly = 0, yearly = 0;
    // Taken from the clock when the club is built; dues added with this year and month 1 are the
    // ones the tests treat as fallen due.
    int year = QDate::currentDate().year();

    // The insertion order sets each list's positions as the tests expect them: choose(1) on the
    // type prompt gives transfer and choose(0) on the option prompt gives monthly, as payment()
    // checks.
    Club()
    {
        f.addAssociation();
        activity = f.addActivity(QStringLiteral("Natacao"));
        cash = addNamed(f->ztPagTipo, QStringLiteral("Numerário"));
        transfer = addNamed(f->ztPagTipo, QStringLiteral("Transferência"));
        monthly = addNamed(f->ztPagOpcao, QStringLiteral("Mensal"));
        yearly = addNamed(f->ztPagOpcao, QStringLiteral("Anual"));
        ana = f.addMember(QStringLiteral("Ana"));
        f.addEnrolment(activity, ana);
    }
    // The id is read back after post(), from the row just stored, so it is the id the database
    // assigned.
    static qint64 addNamed(ds::DataSet *t, const QString &name)
    {
        t->append();
        t->setValue(QStringLiteral("nome"), name);
        t->post();
        return t->value(QStringLiteral("id")).toLongLong();
    }
    // Reads straight from the table, not from the board's dataset. A NULL column gives a null
    // QVariant, so toLongLong() yields 0 and toDate() an invalid QDate, which is what the unpaid
    // cases compare against.
    QVariant due(qint64 id, const char *field)
    {
        return f.scalar(QStringLiteral("SELECT %1 FROM quotas_socios WHERE id=%2").arg(QString::fromLatin1(field)).arg(id));
    }
    // The stored debt of this activity's enrolment, read fresh after each action so the tests see
    // what the board wrote and not a cached value.
    double enrolmentDebt(qint64 member)
    {
        return f.scalar(QStringLiteral("SELECT divida FROM modalidade_socio WHERE id_modalidade=%1 AND id_socio=%2")
                            .arg(activity)
                            .arg(member))
            .toDouble();
    }
    double memberDebt(qint64 member)
    {
        return f.scalar(QStringLiteral("SELECT divida FROM socio WHERE id=%1").arg(member)).toDouble();
    }
    // Ana's enrolment began on `date`.
    void joined(QDate date)
    {
        f->_db.exec(QStringLiteral("UPDATE modalidade_socio SET data_adesao=? WHERE id_socio=?"), {date, ana});
        f->ztModalidade_Socio->refresh();
        f.selectEnrolment(activity, ana);
    }
    // The condition is appended unchanged; "1" counts every row of the table.
    int count(const QString &where)
    {
        return f.scalar(QStringLiteral("SELECT COUNT(*) FROM quotas_socios WHERE ") + where).toInt();
    }
};

// The board shown, as the dues window holds it.
struct Board {
    TfmQuadroPagDetails w;
    // Shown at a fixed size so that cells have real on-screen rectangles for visualRect() and for
    // the mouse clicks and moves sent to the viewport.
    Board()
    {
        w.resize(820, 330);
        w.show();
    }
    DataGrid *grid() { return w.grid(); }
    QPushButton *button(const char *name) { return w.findChild<QPushButton *>(QString::fromLatin1(name)); }
    // A linear scan of the rows the grid currently holds; a due of a year not shown gives -1.
    int rowOf(qint64 id)
    {
        ds::DataSet *d = grid()->dataSet();
        for (int row = 0; row < d->rowCount(); ++row)
            if (d->value(row, QStringLiteral("id")).toLongLong() == id)
                return row;
        return -1;
    }
    QRect cell(int row, int column) { return grid()->visualRect(grid()->model()->index(row, column)); }
    void click(int row, int column)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell(row, column).center());
    }
    // Column 0 is the "P" column. QVERIFY only returns from this helper on failure, so the calling
    // test goes on and may report further failures.
    void clickPaid(qint64 id)
    {
        const int row = rowOf(id);
        QVERIFY(row >= 0);
        click(row, 0);
    }
    // The year texts in the order the combo box holds them, which the tests expect newest first.
    QStringList years()
    {
        QStringList list;
        for (int i = 0; i < w.yearList()->count(); ++i)
            list << w.yearList()->itemText(i);
        return list;
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(grid(), Qt::Key(key), modifiers); }
};

QString euros(const char *amount) { return QString::fromLatin1(amount).replace(QLatin1Char(','), DecimalSep) + QStringLiteral(" €"); }

} // namespace

class TestDuesBoard : public QObject {
    Q_OBJECT

private slots:
    // Called once before the first test; the returned instance is not kept.
    void initTestCase() { TestInstallation::instance(); }

    // What the value prompt is given in turn (an empty text: Cancel), the
    // warnings shown, and the row stored afterwards.
    void payment_data()
    {
        // A discount in percent; the typed texts, in turn, where an empty one scripts Cancel; the
        // exact warnings; the total_pago then stored; and the expected enabled flag.
        QTest::addColumn<double>("discount");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<double>("paid");
        QTest::addColumn<int>("settled");

        QTest::newRow("whole") << 0.0 << QStringList{euros("10,00")} << QStringList{} << 10.0 << 1;
        QTest::newRow("partial") << 0.0 << QStringList{QStringLiteral("4")} << QStringList{} << 4.0 << 0;
        QTest::newRow("with point") << 0.0 << QStringList{QStringLiteral(" 4.5 €")} << QStringList{} << 4.5 << 0;
        // 12 exceeds the 10 owed, so the warning appears and the value prompt opens again, where
        // Cancel then stores nothing.
        QTest::newRow("too high, then cancelled")
            << 0.0 << QStringList{QStringLiteral("12"), QString()} << QStringList{tooHigh(euros("10,00"))} << 0.0 << 0;
        QTest::newRow("too high, then right") << 0.0 << QStringList{QStringLiteral("12"), QStringLiteral("10")}
                                              << QStringList{tooHigh(euros("10,00"))} << 10.0 << 1;
        QTest::newRow("not a number") << 0.0 << QStringList{QStringLiteral("abc"), QString()}
                                      << QStringList{NotValid} << 0.0 << 0;
        // A text of only blanks is treated as not valid, not as zero.
        QTest::newRow("empty") << 0.0 << QStringList{QStringLiteral(" "), QString()} << QStringList{NotValid} << 0.0 << 0;
        QTest::newRow("negative") << 0.0 << QStringList{QStringLiteral("-3"), QString()} << QStringList{NotValid} << 0.0
                                  << 0;
        QTest::newRow("two separators") << 0.0 << QStringList{QStringLiteral("1,2.3"), QString()}
                                        << QStringList{NotValid} << 0.0 << 0;
        // Read as 1250 (a thousands mark), so too high rather than not valid.
        QTest::newRow("thousands mark") << 0.0 << QStringList{QStringLiteral("1.250,00"), QString()}
                                        << QStringList{tooHigh(euros("10,00"))} << 0.0 << 0;
        // A 10 % discount: 9,00 is what is owed; more is refused, 9 settles.
        QTest::newRow("discount, above what is owed")
            << 10.0 << QStringList{QStringLiteral("10"), QStringLiteral("9")} << QStringList{tooHigh(euros("9,00"))}
            << 9.0 << 1;
        // One Cancel and no type or option steps, since those prompts never open.
        QTest::newRow("cancelled at once") << 0.0 << QStringList{QString()} << QStringList{} << 0.0 << 0;
    }
    void payment()
    {
        QFETCH(double, discount);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, warnings);
        QFETCH(double, paid);
        QFETCH(int, settled);

        // The club and its dues exist before the board is built, so the board opens on them. The
        // Prompts, built after the board, is destroyed before it and clears the runner first.
        Club c;
        const qint64 id = c.f.addDue(c.year, 1, 10, 0, discount);
        Board b;
        Prompts p;
        // The warnings compared below are read from this script; it is created before the click so
        // it sees them all.
        prompt::Script script;
        // The conditional is used only for its side effect: each text queues either a Cancel or a
        // typed value.
        for (const QString &t : typed)
            t.isEmpty() ? p.cancel() : p.value(t);
        // Only when the last entry is a value are the type and option prompts reached; choose(1)
        // then choose(0) give transfer and monthly, as checked on the stored row.
        const bool accepted = !typed.last().isEmpty();
        if (accepted) {
            p.choose(1);
            p.choose(0);
        }
        b.clickPaid(id);

        QCOMPARE(script.texts(), warnings);
        // Every time the prompt opens on what is owed.
        const QString owed = discount == 0 ? euros("10,00") : euros("9,00");
        QCOMPARE(p.shownValues, QStringList(QList<QString>(typed.size(), owed)));
        QCOMPARE(c.due(id, "total_pago").toDouble(), paid);
        QCOMPARE(c.due(id, "enabled").toInt(), settled);
        // The remaining debt is the amount owed less what was paid: "partial" leaves 10 - 4 = 6,
        // and "discount, above what is owed" leaves 9 - 9 = 0.
        QCOMPARE(c.due(id, "total_divida").toDouble(), (discount == 0 ? 10.0 : 9.0) - paid);
        // The payment date is set only when the due is settled; a partial payment leaves it NULL.
        QCOMPARE(c.due(id, "data_pagamento").toDate(), settled ? QDate::currentDate() : QDate());
        QCOMPARE(c.due(id, "id_pagamento_tipo").toLongLong(), accepted ? c.transfer : 0);
        QCOMPARE(c.due(id, "id_pagamento_opcao").toLongLong(), accepted ? c.monthly : 0);
        // The stored debts follow (January has fallen due).
        QCOMPARE(c.enrolmentDebt(c.ana), (discount == 0 ? 10.0 : 9.0) - paid);
        QCOMPARE(c.memberDebt(c.ana), (discount == 0 ? 10.0 : 9.0) - paid);
        // The mark drawn follows the stored row.
        const int row = b.rowOf(id);
        // Read from the grid's own dataset, which has to agree with what the database holds.
        QCOMPARE(b.grid()->dataSet()->value(row, QStringLiteral("enabled")).toInt(), settled);
    }

    // A refused type prompt and a refused option prompt must each leave the row exactly as it was
    // stored.
    void cancelledChoicesStoreNothing()
    {
        Club c;
        const qint64 id = c.f.addDue(c.year, 1, 10);
        Board b;
        Prompts p;
        p.value(QStringLiteral("10"));
        p.cancel(); // the payment type
        b.clickPaid(id);
        // Exactly two prompts: the option prompt is not opened once the type prompt is cancelled.
        QCOMPARE(p.classes, (QStringList{"TfmMessageValor", "TfmMessageRadio"}));
        QCOMPARE(c.due(id, "total_pago").toDouble(), 0.0);
        QCOMPARE(c.due(id, "enabled").toInt(), 0);
        QCOMPARE(c.due(id, "id_pagamento_tipo").toLongLong(), 0);
        // The dataset must not be left in edit state, or the next click would start from a
        // half-changed row.
        QVERIFY(!b.grid()->dataSet()->isEditing());

        // Second round: a type is chosen, then the option is cancelled; the chosen type must be
        // dropped with it.
        p.value(QStringLiteral("10"));
        p.choose(0);
        p.cancel(); // the option: the type chosen is not stored either
        b.clickPaid(id);
        QCOMPARE(c.due(id, "id_pagamento_tipo").toLongLong(), 0);
        QCOMPARE(c.due(id, "total_pago").toDouble(), 0.0);
        QCOMPARE(c.enrolmentDebt(c.ana), 10.0);
    }

    // The payment type is preset to cash through the dues dataset before the board opens, so after
    // the value prompt only the option prompt should appear; choose(1) there gives yearly.
    void typeAndOptionAskedOnlyWhenMissing()
    {
        Club c;
        const qint64 id = c.f.addDue(c.year, 1, 10);
        c.f->ztQuotasSocios->locate("id", id);
        c.f->ztQuotasSocios->setValue("id_pagamento_tipo", c.cash);
        c.f->ztQuotasSocios->post();
        Board b;
        Prompts p;
        p.value(QStringLiteral("10"));
        p.choose(1);
        b.clickPaid(id);
        QCOMPARE(p.classes, (QStringList{"TfmMessageValor", "TfmMessageRadio"}));
        QCOMPARE(c.due(id, "id_pagamento_tipo").toLongLong(), c.cash);
        QCOMPARE(c.due(id, "id_pagamento_opcao").toLongLong(), c.yearly);
        QCOMPARE(c.due(id, "enabled").toInt(), 1);
    }

    // A second payment adds to the first; the prompt offers what is left.
    void paidInTwoParts()
    {
        // First round pays 4 of 10 and stores type and option; the script is created afterwards,
        // so it sees only the second round's warning.
        Club c;
        const qint64 id = c.f.addDue(c.year, 1, 10);
        Board b;
        Prompts p;
        p.value(QStringLiteral("4"));
        p.choose(0);
        p.choose(0);
        b.clickPaid(id);
        QCOMPARE(c.due(id, "total_divida").toDouble(), 6.0);
        prompt::Script script;
        // 7 exceeds the 6 left and is refused; 6 then settles. No choice steps are queued, because
        // type and option are already stored.
        p.value(QStringLiteral("7"));
        p.value(QStringLiteral("6"));
        b.clickPaid(id);
        QCOMPARE(script.texts(), QStringList{tooHigh(euros("6,00"))});
        // mid(1) drops the first round's opening value, leaving the two openings of the second
        // round, both at the 6 left.
        QCOMPARE(p.shownValues.mid(1), (QStringList{euros("6,00"), euros("6,00")}));
        // Five prompts in all: value, type and option in the first round, then the two value
        // prompts of the second.
        QCOMPARE(p.classes.size(), 5); // type and option asked once only
        QCOMPARE(c.due(id, "total_pago").toDouble(), 10.0);
        QCOMPARE(c.due(id, "enabled").toInt(), 1);
        QCOMPARE(c.enrolmentDebt(c.ana), 0.0);
    }

    // 17,50 € less 7 %: the board proposes the total to the cent (16,28 €),
    // and paying it settles the due with nothing left owed.
    void paymentProposedToTheCent()
    {
        // 17,50 less 7 % is 17,50 - 1,225 = 16,275; the stored total is expected to be 16,28, and
        // the same figure is what is owed.
        Club c;
        const qint64 id = c.f.addDue(c.year, 1, 17.5, 0, 7);
        QCOMPARE(c.due(id, "total_total").toDouble(), 16.28);
        QCOMPARE(c.due(id, "total_divida").toDouble(), 16.28);
        Board b;
        Prompts p;
        prompt::Script script;
        // Accepted without changing the text, so exactly the proposed amount is paid; no warning
        // means the proposal is not judged higher than what is owed.
        p.steps << [](QDialog &) { return int(QDialog::Accepted); }; // the proposal as it is
        p.choose(0);
        p.choose(0);
        b.clickPaid(id);
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(p.shownValues, QStringList{euros("16,28")});
        QCOMPARE(c.due(id, "total_pago").toDouble(), 16.28);
        QCOMPARE(c.due(id, "total_divida").toDouble(), 0.0);
        QCOMPARE(c.due(id, "enabled").toInt(), 1);
        QCOMPARE(c.memberDebt(c.ana), 0.0);
    }

    void cancellingAPayment_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(mbYes);
        QTest::newRow("no") << int(mbNo);
    }
    // The inner block pays the due in full with cash and monthly, and its Prompts is gone before
    // the second click.
    void cancellingAPayment()
    {
        QFETCH(int, answer);
        Club c;
        const qint64 id = c.f.addDue(c.year, 1, 10);
        Board b;
        {
            Prompts p;
            p.value(QStringLiteral("10"));
            p.choose(0);
            p.choose(0);
            b.clickPaid(id);
        }
        QCOMPARE(c.due(id, "enabled").toInt(), 1);
        Prompts p;
        prompt::Script script;
        // The data column holds the button as an int; it is cast back for the script to answer
        // with.
        script.answer(MsgButton(answer));
        b.clickPaid(id);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Deseja cancelar o pagamento já efectuado?")});
        QCOMPARE(script.shown().first().buttons, MsgButtons(mbYes | mbNo));
        // Enter keeps the payment: "Não" is the default answer.
        QCOMPARE(script.shown().first().defaultButton, mbNo);
        // Cancelling is asked only through the message box; no dialog passes through the runner.
        QVERIFY(p.classes.isEmpty());
        const bool yes = answer == mbYes;
        QCOMPARE(c.due(id, "total_pago").toDouble(), yes ? 0.0 : 10.0);
        QCOMPARE(c.due(id, "enabled").toInt(), yes ? 0 : 1);
        QCOMPARE(c.due(id, "data_pagamento").toDate(), yes ? QDate() : QDate::currentDate());
        // The type stays cash whichever answer is given; only the amount, flag and date are reset.
        QCOMPARE(c.due(id, "id_pagamento_tipo").toLongLong(), c.cash); // kept
        QCOMPARE(c.enrolmentDebt(c.ana), yes ? 10.0 : 0.0);
    }

    // A payment a receipt in force states: cancelling it says which
    // receipt, and on Yes the receipt is cancelled with it, with the reason.
    void cancellingAReceiptedPayment()
    {
        // The due is added already paid (10 of 10). A receipt header with id 7 and a detail row
        // tie this due to that receipt; the test expects its enabled flag to go from 0 to 1 once
        // the payment is cancelled.
        Club c;
        const qint64 id = c.f.addDue(c.year, 1, 10, 10);
        c.f->_db.exec("INSERT INTO recibo_header (id, id_assoc, id_socio, nome_socio, data_emisao, montante, "
                      "total_desconto, total_total, montante_extenso, ano, mes, dia, enabled) VALUES (7, ?, ?, 'Ana', "
                      "'2026-01-02', 10, 0, 10, 'x', 2026, 1, 2, 0)",
                      {c.f->ztAssociacao->value("id"), c.ana});
        c.f->_db.exec("INSERT INTO recibo_details (id_recibo, id_socio, id_quota) VALUES (7, ?, ?)", {c.ana, id});
        Board b;
        Prompts p;
        prompt::Script script;
        // Yes to cancelling the payment, then No to the receipt warning: the payment must stay at
        // 10 and the receipt unchanged.
        script.answer(mbYes);
        script.answer(mbNo);
        b.clickPaid(id);
        QCOMPARE(script.texts(), (QStringList{QStringLiteral("Deseja cancelar o pagamento já efectuado?"),
                                              QStringLiteral("O pagamento desta quota consta do recibo Nº 7 de "
                                                             "02/01/2026.\r\nSe cancelar o pagamento, o recibo fica "
                                                             "anulado.\r\nDeseja continuar?")}));
        // Both questions default to No, so pressing Enter keeps both the payment and the receipt.
        QCOMPARE(script.shown()[0].defaultButton, mbNo);
        QCOMPARE(script.shown()[1].defaultButton, mbNo);
        QCOMPARE(c.due(id, "total_pago").toDouble(), 10.0);
        QCOMPARE(c.f.scalar("SELECT enabled FROM recibo_header WHERE id=7").toInt(), 0);

        // Lowered by typing in the cell: refused, the row as stored.
        script.clear();
        // The grid's own dataset is edited directly, without the editor, to check that the rule is
        // enforced on post().
        ds::DataSet &dues = *b.grid()->dataSet();
        QVERIFY(dues.locate("id", id));
        dues.setValue("total_pago", 4.0);
        // post() fails, a single message names receipt 7, and the row falls back to the stored 10.
        QVERIFY(!dues.post());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith("O pagamento desta quota consta do recibo Nº 7."));
        QCOMPARE(dues.value("total_pago").toDouble(), 10.0);
        QCOMPARE(c.due(id, "total_pago").toDouble(), 10.0);

        script.clear();
        // Yes to both questions: the payment is reset and the receipt takes the reason, built from
        // the month name, the due's year and today's date in dd/MM/yyyy.
        script.answer(mbYes);
        script.answer(mbYes);
        b.clickPaid(id);
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(c.due(id, "total_pago").toDouble(), 0.0);
        QCOMPARE(c.f.scalar("SELECT enabled FROM recibo_header WHERE id=7").toInt(), 1);
        QCOMPARE(c.f.scalar("SELECT motivo_anulacao FROM recibo_header WHERE id=7").toString(),
                 QStringLiteral("Pagamento da quota de Janeiro %1 cancelado em %2.")
                     .arg(c.year)
                     .arg(QDate::currentDate().toString("dd/MM/yyyy")));
    }

    // A club without any means of payment: the first payment offers the
    // usual ones; declined, nothing is paid and the user is told why.
    void paymentWithoutMeansOffersTheUsualOnes_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("declined") << false;
    }
    // All payment types are deleted and the dataset refreshed, so the board finds none when the
    // payment starts.
    void paymentWithoutMeansOffersTheUsualOnes()
    {
        QFETCH(bool, accept);
        Club c;
        c.f->_db.exec("DELETE FROM pagamento_tipo");
        c.f->ztPagTipo->refresh();
        const qint64 id = c.f.addDue(c.year, 1, 10);
        Board b;
        Prompts p;
        p.value(QStringLiteral("10"));
        // choose(2) picks the third of the usual means once they are stored, which the accepted
        // case expects to be "Transferência Bancária".
        p.choose(2);
        p.choose(0);
        prompt::Script script;
        script.answer(accept ? mbYes : mbNo);
        b.clickPaid(id);
        QVERIFY(script.texts().first().startsWith("Não existe nenhuma Forma de Pagamento registada.\r\nDeseja "
                                                  "registar as habituais (Numerário, Multibanco, Transferência "
                                                  "Bancária, Cheque, Débito Directo)?"));
        QCOMPARE(script.shown().first().defaultButton, mbYes);
        // GROUP_CONCAT gives NULL on an empty table, and SkipEmptyParts turns its empty text into
        // an empty list instead of one empty entry.
        const QStringList stored = c.f.scalar("SELECT GROUP_CONCAT(nome ORDER BY id SEPARATOR '|') FROM pagamento_tipo")
                                       .toString()
                                       .split('|', Qt::SkipEmptyParts);
        if (accept) {
            QCOMPARE(script.texts().size(), 1);
            QCOMPARE(stored, UsualPaymentMeans());
            QCOMPARE(c.due(id, "enabled").toInt(), 1);
            QCOMPARE(c.f.scalar(QStringLiteral("SELECT nome FROM pagamento_tipo WHERE id=%1")
                                    .arg(c.due(id, "id_pagamento_tipo").toLongLong()))
                         .toString(),
                     QStringLiteral("Transferência Bancária"));
            // Each prompt says what it asks.
            QCOMPARE(p.lines, (QStringList{QStringLiteral("Valor pago por Ana da quota de Janeiro %1 (em dívida: %2).")
                                               .arg(c.year)
                                               .arg(euros("10,00")),
                                           QStringLiteral("Forma de Pagamento da quota de Janeiro %1:").arg(c.year),
                                           QStringLiteral("Opção de Pagamento da quota de Janeiro %1:").arg(c.year)}));
        } else {
            // Declined: a second message explains, and no prompt is shown; the queued steps go
            // unused and are dropped with the Prompts.
            QCOMPARE(script.texts().size(), 2);
            QVERIFY(script.texts().last().startsWith("O pagamento não foi registado"));
            QVERIFY(stored.isEmpty());
            QVERIFY(p.classes.isEmpty()); // not even the amount asked
            QCOMPARE(c.due(id, "enabled").toInt(), 0);
            QCOMPARE(c.due(id, "total_pago").toDouble(), 0.0);
        }
    }

    // Only dues that have fallen due count in the stored debts.
    void paymentOfNextMonthChangesNoDebt()
    {
        // This month's due of 5 has fallen due; next month's 10 has not, so paying it must leave
        // both stored debts at 5.
        Club c;
        const QDate next = QDate::currentDate().addMonths(1);
        c.f.addDue(c.year, QDate::currentDate().month(), 5);
        const qint64 id = c.f.addDue(next.year(), next.month(), 10);
        QCOMPARE(c.enrolmentDebt(c.ana), 5.0);
        Board b;
        // Needed when next month falls in the next year: in December the due is in January of the
        // following year, and without the switch rowOf() would give -1.
        b.w.selectYear(next.year());
        Prompts p;
        p.value(QStringLiteral("10"));
        p.choose(0);
        p.choose(0);
        b.clickPaid(id);
        QCOMPARE(c.due(id, "enabled").toInt(), 1);
        QCOMPARE(c.enrolmentDebt(c.ana), 5.0);
        QCOMPARE(c.memberDebt(c.ana), 5.0);
        // The enrolment's stored total paid stays 0, since the paid due does not count yet.
        QCOMPARE(c.f.scalar(QStringLiteral("SELECT total_pago FROM modalidade_socio WHERE id_socio=%1 AND "
                                           "id_modalidade=%2")
                                .arg(c.ana)
                                .arg(c.activity))
                     .toDouble(),
                 0.0);
    }

    // Typing in a cell writes into the row; Enter stores it and the rules
    // follow; Escape drops what was not stored.
    void editingInPlace()
    {
        // A second due gives the grid another row to move to later, which is what stores the
        // payment type.
        Club c;
        const qint64 id = c.f.addDue(c.year, 1, 10);
        c.f.addDue(c.year, 2, 10);
        Board b;
        const int row = b.rowOf(id);
        QModelIndex amount = b.grid()->model()->index(row, 3);
        // The amount column is editable, while "P" (column 0) and column 7 are not.
        QVERIFY(amount.flags() & Qt::ItemIsEditable);
        QVERIFY(!(b.grid()->model()->index(row, 0).flags() & Qt::ItemIsEditable));
        QVERIFY(!(b.grid()->model()->index(row, 7).flags() & Qt::ItemIsEditable));
        b.grid()->setCurrentIndex(amount);
        b.grid()->edit(amount);
        auto *editor = qobject_cast<DBEdit *>(b.grid()->indexWidget(amount));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("20"));
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_COMPARE retries for a while, giving the editor's commit time to reach the database
        // through the event loop.
        QTRY_COMPARE(c.due(id, "montante").toDouble(), 20.0);
        QCOMPARE(c.due(id, "total_divida").toDouble(), 20.0);
        // 30 is January's new 20 plus February's 10.
        QCOMPARE(c.enrolmentDebt(c.ana), 30.0);

        // A discount typed and dropped with Escape.
        const QModelIndex discount = b.grid()->model()->index(b.rowOf(id), 4);
        b.grid()->setCurrentIndex(discount);
        b.grid()->edit(discount);
        editor = qobject_cast<DBEdit *>(b.grid()->indexWidget(discount));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("50"));
        // Escape drops the typed discount: the dataset leaves edit state, the grid still shows a
        // total of 20 and no discount is stored.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!b.grid()->dataSet()->isEditing());
        QCOMPARE(b.grid()->dataSet()->value(b.rowOf(id), "total_total").toDouble(), 20.0);
        QCOMPARE(c.due(id, "desconto").toDouble(), 0.0);

        // The payment type from its drop-down list, stored on leaving the row.
        const QModelIndex type = b.grid()->model()->index(b.rowOf(id), 8);
        b.grid()->setCurrentIndex(type);
        b.grid()->edit(type);
        auto *list = qobject_cast<DBLookupCombo *>(b.grid()->indexWidget(type));
        QVERIFY(list);
        QCOMPARE(list->findText(QStringLiteral("Transferência")) >= 0, true);
        list->setCurrentIndex(list->findText(QStringLiteral("Transferência")));
        // setCurrentIndex() alone does not emit activated(), so the signal is emitted by hand to
        // stand for the user's choice.
        emit list->activated(list->currentIndex()); // as a choice of the user
        const int other = b.rowOf(id) == 0 ? 1 : 0;
        // Moving to another row is what stores the change: other is row 1 when the due is in row
        // 0, and row 0 otherwise.
        b.grid()->setCurrentIndex(b.grid()->model()->index(other, 1));
        QCOMPARE(c.due(id, "id_pagamento_tipo").toLongLong(), c.transfer);
        QCOMPARE(b.grid()->dataSet()->value(b.rowOf(id), "nome_pagtipo").toString(), QStringLiteral("Transferência"));

        // Typing on a cell opens its editor on what is typed.
        b.w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&b.w));
        b.grid()->setFocus();
        const QModelIndex paid = b.grid()->model()->index(b.rowOf(id), 6);
        b.grid()->setCurrentIndex(paid);
        QTest::keyClicks(b.grid(), QStringLiteral("7"));
        auto *typed = qobject_cast<DBEdit *>(b.grid()->indexWidget(paid));
        QVERIFY(typed);
        QTest::keyClicks(typed, QStringLiteral(",5"));
        // The first key goes into the new editor, so the text reads "7,5"; the comma is taken as
        // the decimal mark, giving 7.5 and 20 - 7.5 = 12.5 owed.
        QCOMPARE(typed->text(), QStringLiteral("7") + QStringLiteral(",5"));
        QTest::keyClick(typed, Qt::Key_Enter);
        QTRY_COMPARE(c.due(id, "total_pago").toDouble(), 7.5);
        QCOMPARE(c.due(id, "total_divida").toDouble(), 12.5);

        // More than the due comes to is refused and dropped: no negative debt.
        {
            prompt::Script refused;
            b.grid()->setCurrentIndex(paid);
            b.grid()->edit(paid);
            auto *over = qobject_cast<DBEdit *>(b.grid()->indexWidget(paid));
            QVERIFY(over);
            over->selectAll();
            QTest::keyClicks(over, QStringLiteral("30"));
            QTest::keyClick(over, Qt::Key_Return);
            // 30 is over the due's total of 20, so one message is shown and the edit is dropped,
            // leaving 7.5 paid.
            QTRY_COMPARE(refused.texts().size(), 1);
            QCOMPARE(refused.texts().at(0), QStringLiteral("O valor pago é mais alto que o total da quota!\r\n"
                                                           "Total da quota: 20") + DecimalSep + QStringLiteral("00 €"));
            QTRY_VERIFY(!b.grid()->dataSet()->isEditing());
            QCOMPARE(c.due(id, "total_pago").toDouble(), 7.5);
            QCOMPARE(b.grid()->dataSet()->value(b.rowOf(id), "total_pago").toDouble(), 7.5);
            // 22.5 is January's 12.5 still owed plus February's 10.
            QCOMPARE(c.enrolmentDebt(c.ana), 22.5);
        }

        // A payment date typed into its masked edit.
        const QModelIndex date = b.grid()->model()->index(b.rowOf(id), 2);
        b.grid()->setCurrentIndex(date);
        b.grid()->edit(date);
        auto *dateEdit = qobject_cast<DBDateEdit *>(b.grid()->indexWidget(date));
        QVERIFY(dateEdit);
        dateEdit->setFocus();
        // The eight digits fill the masked edit as day, month and year, which the stored date
        // below checks.
        QTest::keyClicks(dateEdit, QStringLiteral("03022025"));
        QTest::keyClick(dateEdit, Qt::Key_Return);
        QTRY_COMPARE(c.due(id, "data_pagamento").toDate(), QDate(2025, 2, 3));
    }

    void joiningFeeTwice()
    {
        Club c;
        // The enrolment joined in May of this year, and last year also has a due, so the year list
        // holds two years.
        c.joined(QDate(c.year, 5, 2));
        c.f.addDue(c.year - 1, 1, 10);
        Board b;
        Prompts p;
        prompt::Script script;
        p.value(QStringLiteral("25,5 €"));
        p.value(QString::number(c.year));
        b.button("btnInserirJoia")->click();
        QVERIFY(script.texts().isEmpty());
        // The amount prompt opens on zero and the year prompt on the current year; "25,5 €" is
        // accepted with its comma and euro sign.
        QCOMPARE(p.shownValues, (QStringList{QStringLiteral("0") + DecimalSep + QStringLiteral("00"),
                                             QString::number(c.year)}));
        QCOMPARE(c.count(QStringLiteral("mes='JOIA'")), 1);
        // Stored as a joining fee under month 5, the month of joining, with all of it owed,
        // nothing paid, no type or option and a NULL payment date (the final 1).
        QCOMPARE(c.f.scalar("SELECT CONCAT(ano, '|', mes_num, '|', montante, '|', total_total, '|', total_divida, '|', "
                            "total_pago, '|', desconto, '|', enabled, '|', id_pagamento_tipo, '|', id_pagamento_opcao, "
                            "'|', data_pagamento IS NULL) FROM quotas_socios WHERE mes='JOIA'")
                     .toString(),
                 QString::number(c.year) + QStringLiteral("|5|25.5|25.5|25.5|0|0|0|0|0|1"));
        // The board shows the fee's year, with the fee as its last row.
        QCOMPARE(b.w.yearList()->currentText(), QString::number(c.year));
        ds::DataSet *d = b.grid()->dataSet();
        QCOMPARE(d->value(d->rowCount() - 1, "mes").toString(), QStringLiteral("JOIA"));

        // Again in the fee's year: the warning, no prompt.
        p.classes.clear();
        // In the fee's year a second fee is refused with the warning before any prompt opens.
        b.button("btnInserirJoia")->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("A Joia já se encontra inserida neste ano!")});
        QVERIFY(p.classes.isEmpty());

        // In another year: both prompts, and nothing created.
        script.clear();
        // In last year both prompts are answered, yet the test expects no message and still only
        // one fee.
        b.w.selectYear(c.year - 1);
        p.value(QStringLiteral("30"));
        p.value(QString::number(c.year - 1));
        b.button("btnInserirJoia")->click();
        QCOMPARE(p.classes.size(), 2);
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(c.count(QStringLiteral("mes='JOIA'")), 1);
        QCOMPARE(b.w.yearList()->currentText(), QString::number(c.year - 1));
    }

    void joiningFeeCancelledOrWithAYearThatIsNot()
    {
        Club c;
        Board b;
        Prompts p;
        prompt::Script script;
        // Cancelling either prompt creates nothing.
        p.cancel();
        // The first click cancels the amount prompt; the second gives an amount and cancels the
        // year prompt, making three prompts in all.
        b.button("btnInserirJoia")->click();
        p.value(QStringLiteral("5"));
        p.cancel();
        b.button("btnInserirJoia")->click();
        QCOMPARE(p.classes.size(), 3);
        // A year that is not four digits is refused.
        p.value(QStringLiteral("5"));
        // "20x" is not four digits, so the year is refused with a message and nothing is stored.
        p.value(QStringLiteral("20x"));
        b.button("btnInserirJoia")->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("O ano introduzido não é válido!")});
        QCOMPARE(c.count(QStringLiteral("1")), 0);
        // An amount that is blank, no number or zero is refused and asked
        // again; "1.250,00" is 1250.
        script.clear();
        p.classes.clear();
        p.value(QStringLiteral(" "));
        p.value(QStringLiteral("abc"));
        p.value(QStringLiteral("0"));
        // Blank, "abc" and "0" are each refused with their own message and asked again; "1.250,00"
        // is read with "." as a thousands mark and stored as 1250, making five prompts with the
        // year.
        p.value(QStringLiteral("1.250,00"));
        p.value(QString::number(c.year));
        b.button("btnInserirJoia")->click();
        QCOMPARE(script.texts().size(), 3);
        QCOMPARE(script.texts().at(0), QStringLiteral("Impossível guardar!\r\nO campo: \"Valor\" encontra-se vazio!"));
        QVERIFY(script.texts().at(1).startsWith(QStringLiteral("O valor \"abc\" não é um montante válido!")));
        QVERIFY(script.texts().at(2).startsWith(QStringLiteral("O montante tem de ser maior que zero!")));
        QCOMPARE(p.classes.size(), 5);
        QCOMPARE(c.count(QStringLiteral("mes='JOIA'")), 1);
        QCOMPARE(c.count(QStringLiteral("mes='JOIA' AND montante=1250 AND total_divida=1250")), 1);
        // Refused and then cancelled: nothing more.
        script.clear();
        // The table is emptied so the last check starts from no rows.
        c.f->_db.exec(QStringLiteral("DELETE FROM quotas_socios"));
        p.value(QStringLiteral("doze"));
        p.cancel();
        // "doze" is refused once and the next prompt is cancelled: one message and no row.
        b.button("btnInserirJoia")->click();
        QCOMPARE(script.texts().size(), 1);
        QCOMPARE(c.count(QStringLiteral("1")), 0);
    }

    // A joining fee is owed from the month of joining: stored under that
    // month when the enrolment joined in the fee's year, under January when
    // it joined before, so the debts count it from then, not from December.
    void joiningFeeOwedFromTheMonthOfJoining_data()
    {
        // The joining date, the year typed for the fee, and the month the fee is expected to be
        // stored under.
        QTest::addColumn<QDate>("joined");
        QTest::addColumn<int>("feeYear");
        QTest::addColumn<int>("month");
        const int y = QDate::currentDate().year();
        QTest::newRow("joined in March of the fee's year") << QDate(y - 1, 3, 10) << y - 1 << 3;
        QTest::newRow("joined in December") << QDate(y - 1, 12, 5) << y - 1 << 12;
        // Joined several years before the fee's year, so the fee is stored under January of that
        // year.
        QTest::newRow("joined years before the fee") << QDate(y - 4, 7, 1) << y - 1 << 1;
        QTest::newRow("this year, joined in January") << QDate(y, 1, 1) << y << 1;
    }
    void joiningFeeOwedFromTheMonthOfJoining()
    {
        QFETCH(QDate, joined);
        QFETCH(int, feeYear);
        QFETCH(int, month);
        Club c;
        c.joined(joined);
        Board b;
        Prompts p;
        prompt::Script script;
        p.value(QStringLiteral("30"));
        p.value(QString::number(feeYear));
        b.button("btnInserirJoia")->click();
        QVERIFY(script.texts().isEmpty());
        // Each value prompt says what it asks.
        QCOMPARE(p.lines,
                 (QStringList{
                     QStringLiteral("Valor da Joia de Ana (em euros):"),
                     QStringLiteral("Ano a que pertence a Joia de Ana (ex.: %1):").arg(QDate::currentDate().year())}));
        QCOMPARE(c.f.scalar("SELECT mes_num FROM quotas_socios WHERE mes='JOIA'").toInt(), month);
        // Every case has fallen due by now: an earlier year, or January.
        QCOMPARE(c.enrolmentDebt(c.ana), 30.0);
        QCOMPARE(c.memberDebt(c.ana), 30.0);
    }

    void deletingAYear_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(mbYes);
        QTest::newRow("cancel") << int(mbCancel);
    }
    void deletingAYear()
    {
        QFETCH(int, answer);
        Club c;
        // Dues go to whichever enrolment is selected when they are added: one 2023 due for Bruno,
        // then three for Ana once hers is selected again, giving her 10 + 10 + 7 = 27.
        const qint64 bruno = c.f.addMember(QStringLiteral("Bruno"));
        c.f.addEnrolment(c.activity, bruno);
        c.f.addDue(2023, 1, 10);
        c.f.selectEnrolment(c.activity, c.ana);
        c.f.addDue(2023, 1, 10);
        c.f.addDue(2023, 2, 10);
        c.f.addDue(2024, 1, 7);
        QCOMPARE(c.enrolmentDebt(c.ana), 27.0);
        Board b;
        b.w.selectYear(2023);
        prompt::Script script;
        script.answer(MsgButton(answer));
        // Yes removes only Ana's 2023 dues, leaving her 7 from 2024; Cancel keeps all of them.
        b.button("btnApagarAno")->click();
        QCOMPARE(script.texts(),
                 QStringList{QStringLiteral("Deseja remover os dados referentes ao ano \"2023\" do Sócio?")});
        QCOMPARE(script.shown().first().buttons, MsgButtons(mbYes | mbCancel));
        const bool yes = answer == mbYes;
        const QString ofAna = QStringLiteral("id_socio=") + QString::number(c.ana);
        QCOMPARE(c.count(ofAna + QStringLiteral(" AND ano=2023")), yes ? 0 : 2);
        QCOMPARE(c.count(ofAna + QStringLiteral(" AND ano=2024")), 1);
        QCOMPARE(c.count(QStringLiteral("id_socio=") + QString::number(bruno)), 1);
        QCOMPARE(c.enrolmentDebt(c.ana), yes ? 7.0 : 27.0);
        QCOMPARE(c.memberDebt(c.ana), yes ? 7.0 : 27.0);
        // Bruno still has 2023, so the year stays in the list.
        QCOMPARE(b.years(), (QStringList{"2024", "2023"}));
    }

    void creatingAYear()
    {
        Club c;
        const qint64 id = c.f.addDue(2024, 1, 10);
        Board b;
        Prompts p;
        prompt::Script script;
        // A year the enrolment has: nothing created, nothing said.
        p.dues(QStringLiteral("2024"), QStringLiteral("15"), 1, 1);
        b.button("btnInserirMeses")->click();
        QCOMPARE(p.classes, QStringList{"TfmMessageQuotas"});
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(c.count(QStringLiteral("1")), 1);
        QCOMPARE(c.due(id, "montante").toDouble(), 10.0);
        QCOMPARE(b.w.yearList()->currentText(), QStringLiteral("2024"));

        // A new year (after the year of joining): created, listed and shown.
        const QString next = QString::number(c.year + 1);
        p.dues(next, QStringLiteral("15"), 1, 1);
        b.button("btnInserirMeses")->click();
        QVERIFY(script.texts().isEmpty());
        // A new year gets twelve dues of the typed amount, is listed first and becomes the year
        // shown.
        QCOMPARE(c.count(QStringLiteral("montante=15 AND ano=") + next), 12);
        QCOMPARE(b.years(), (QStringList{next, "2024"}));
        QCOMPARE(b.w.yearList()->currentText(), next);
        QCOMPARE(b.grid()->dataSet()->rowCount(), 12);
        // Not fallen due yet: no debt.
        QCOMPARE(c.enrolmentDebt(c.ana), 10.0);

        // Cancelled: nothing.
        p.cancel();
        b.button("btnInserirMeses")->click();
        QCOMPARE(c.count(QStringLiteral("1")), 13);

        // A year that holds only the enrolment's joining fee gets its dues.
        const QString later = QString::number(c.year + 2);
        // A year holding only a joining fee row, copied from the enrolment, must still receive its
        // twelve monthly dues.
        c.f->_db.exec(QStringLiteral("INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, ano, mes, mes_num,"
                                     " montante, total_pago, total_divida, desconto, total_total, enabled)"
                                     " SELECT id_assoc, id_modalidade, id_socio, ") +
                      later + QStringLiteral(", 'JOIA', 1, 25, 0, 25, 0, 25, 0 FROM modalidade_socio WHERE id_socio=") +
                      QString::number(c.ana));
        p.dues(later, QStringLiteral("15"), 1, 1);
        b.button("btnInserirMeses")->click();
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(c.count(QStringLiteral("mes<>'JOIA' AND ano=") + later), 12);
    }

    // Every year with dues of any enrolment, newest first; the board is
    // empty for a year its enrolment has no dues in.
    void yearListOfTheWholeTable()
    {
        Club c;
        const qint64 bruno = c.f.addMember(QStringLiteral("Bruno"));
        c.f.addEnrolment(c.activity, bruno);
        c.f.addDue(2019, 3, 10);
        c.f.addDue(2021, 3, 10);
        c.f.selectEnrolment(c.activity, c.ana);
        Board b;
        // Bruno's years appear even on Ana's board, since the list covers the whole table; the
        // first and newest is selected.
        QCOMPARE(b.years(), (QStringList{"2021", "2019"}));
        QCOMPARE(b.w.yearList()->currentIndex(), 0);
        // The filter text is compared exactly, including its spacing; Ana has no 2021 dues, so no
        // rows show.
        QCOMPARE(b.grid()->dataSet()->filter(), QStringLiteral("ano =2021"));
        QVERIFY(b.grid()->dataSet()->filtered());
        QCOMPARE(b.grid()->dataSet()->rowCount(), 0);
        QVERIFY(b.button("btnApagarAno")->isEnabled());
        // Choosing a year shows it.
        c.f.selectEnrolment(c.activity, bruno);
        // Bruno's enrolment is selected first, so choosing 2019 shows his single due.
        b.w.yearList()->setCurrentIndex(1);
        QCOMPARE(b.grid()->dataSet()->rowCount(), 1);
        QCOMPARE(b.grid()->dataSet()->value("ano").toInt(), 2019);
    }

    // The board opens on the current year, not on a year created ahead;
    // with only years ahead, on the newest.
    void opensOnTheCurrentYear()
    {
        Club c;
        c.f.addDue(c.year + 1, 1, 10);
        c.f.addDue(c.year, 1, 10);
        c.f.addDue(c.year - 2, 1, 10);
        {
            Board b;
            // Next year is listed first but the board opens on the current year.
            QCOMPARE(b.years(),
                     (QStringList{QString::number(c.year + 1), QString::number(c.year), QString::number(c.year - 2)}));
            QCOMPARE(b.w.yearList()->currentText(), QString::number(c.year));
            QCOMPARE(b.grid()->dataSet()->value("ano").toInt(), c.year);
        }
        // Without a current year, the board opens on the newest year before it rather than on the
        // year ahead.
        c.f->_db.exec(QStringLiteral("DELETE FROM quotas_socios WHERE ano=%1").arg(c.year));
        {
            Board b; // the newest year before the current one
            QCOMPARE(b.w.yearList()->currentText(), QString::number(c.year - 2));
        }
        // With only the year ahead left, that year is the one shown.
        c.f->_db.exec(QStringLiteral("DELETE FROM quotas_socios WHERE ano<%1").arg(c.year));
        Board b;
        QCOMPARE(b.w.yearList()->currentText(), QString::number(c.year + 1));
    }

    void emptyTable()
    {
        Club c;
        Board b;
        QVERIFY(b.years().isEmpty());
        // With no years the delete button is disabled and the insert button enabled.
        QVERIFY(!b.button("btnApagarAno")->isEnabled());
        QVERIFY(b.button("btnInserirMeses")->isEnabled());
        prompt::Script script;
        // click() does nothing on a disabled button, so no message is shown.
        b.button("btnApagarAno")->click();
        QVERIFY(script.texts().isEmpty());
        // Keys and clicks on an empty board change nothing.
        b.key(Qt::Key_Down);
        b.key(Qt::Key_Delete, Qt::ControlModifier);
        // Keys and a payment toggle on an empty board must neither add nor remove any row.
        b.w.togglePayment();
        QCOMPARE(c.count(QStringLiteral("1")), 0);
    }

    void keys()
    {
        Club c;
        c.f.addDue(c.year, 1, 10);
        c.f.addDue(c.year, 2, 10);
        Board b;
        ds::DataSet *d = b.grid()->dataSet();
        b.grid()->setFocus();
        b.grid()->setCurrentIndex(b.grid()->model()->index(0, 1));
        // Down from the first row moves the current record to row 1.
        b.key(Qt::Key_Down);
        QCOMPARE(d->recNo(), 1);
        // On the last row Down and Tab go nowhere and add nothing.
        b.key(Qt::Key_Down);
        b.key(Qt::Key_Tab);
        QCOMPARE(d->recNo(), 1);
        QCOMPARE(d->rowCount(), 2);
        QVERIFY(!d->isEditing());
        // Ctrl+Delete removes no row.
        b.key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(d->rowCount(), 2);
        QCOMPARE(c.count(QStringLiteral("1")), 2);
        // Space on "P" pays, as a click does.
        Prompts p;
        p.value(QStringLiteral("10"));
        p.choose(0);
        p.choose(0);
        b.grid()->setCurrentIndex(b.grid()->model()->index(0, 0));
        // Space on the "P" cell goes through the same three prompts as a click and pays January.
        b.key(Qt::Key_Space);
        QCOMPARE(p.classes.size(), 3);
        QCOMPARE(c.count(QStringLiteral("enabled=1 AND mes_num=1")), 1);
    }

    void hintsAndReceipt()
    {
        Club c;
        const qint64 jan = c.f.addDue(c.year, 1, 10);
        c.f.addDue(c.year, 2, 10);
        const qint64 mar = c.f.addDue(c.year, 3, 10);
        Board b;
        // A mouse move is sent straight to the viewport, and the grid's tooltip is then read for
        // the cell under the pointer.
        auto move = [&](int column) {
            QMouseEvent e(QEvent::MouseMove, QPointF(b.cell(0, column).center()),
                          b.grid()->viewport()->mapToGlobal(QPointF(b.cell(0, column).center())), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(b.grid()->viewport(), &e);
            return b.grid()->toolTip();
        };
        // Column "P" shows its own hint, and every other column, such as the amount in column 3,
        // explains how to pay.
        QCOMPARE(move(0), QStringLiteral("Declarar a Quota \"Paga\" ou \"Não Paga\"."));
        QCOMPARE(move(3), QStringLiteral("Para Declarar uma Quota \"Paga\" ou \"Não Paga\",\r\nselecione a caixa de "
                                         "selecção na coluna com o nome \"P\"."));

        // Ctrl and Shift select several rows; a click on "P" with Ctrl pays nothing.
        Prompts p;
        b.click(b.rowOf(jan), 1);
        // A Ctrl click on "P" adds the row to the selection without opening any prompt.
        QTest::mouseClick(b.grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          b.cell(b.rowOf(mar), 0).center());
        QVERIFY(p.classes.isEmpty());
        QCOMPARE(b.w.selectedDues(), (QList<qint64>{jan, mar}));
        // A Shift click back on January selects the range from January to March, three rows.
        QTest::mouseClick(b.grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, b.cell(b.rowOf(jan), 1).center());
        QCOMPARE(b.w.selectedDues().size(), 3);

        prompt::Script script;
        // None of the selected dues is paid, so the receipt is refused with one message and the
        // button stays enabled.
        b.button("btnPrintRecibo")->click();
        // None of the three is paid: the receipt is refused.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Existem quotas \"Não Pagas\" selecionadas!")});
        QVERIFY(b.button("btnPrintRecibo")->isEnabled());
    }

    void filterLiftedOnDestruction()
    {
        Club c;
        c.f.addDue(2020, 1, 10);
        c.f.addDue(2021, 1, 10);
        {
            Board b;
            // While the board exists the dues dataset shows only one of the two years.
            QCOMPARE(c.f->ztQuotasSocios->rowCount(), 1);
        }
        // Once the board is gone the filter is cleared and both rows are back.
        QVERIFY(!c.f->ztQuotasSocios->filtered());
        QVERIFY(c.f->ztQuotasSocios->filter().isEmpty());
        QCOMPARE(c.f->ztQuotasSocios->rowCount(), 2);
    }

    void everyControlHasAName()
    {
        Club c;
        c.f.addDue(c.year, 1, 10);
        Board b;
        // Checked again with the date editor open, since that widget only exists while a cell is
        // being edited.
        QCOMPARE(UnnamedControls(&b.w), QStringList());
        const QModelIndex date = b.grid()->model()->index(0, 2);
        b.grid()->setCurrentIndex(date);
        b.grid()->edit(date);
        QVERIFY(b.grid()->indexWidget(date));
        QCOMPARE(UnnamedControls(&b.w), QStringList());
    }
};

// QTEST_MAIN provides main() and the application object, and the .moc include is needed because
// the Q_OBJECT test class is declared in this .cpp.
QTEST_MAIN(TestDuesBoard)
#include "tst_dues_board.moc"
