// The mail log on a real server: its look, the range of sending days kept
// by "Filtrar" and still in force when the list is opened again, the search
// per option matching the typed text literally anywhere in the column,
// deactivating and reactivating (stored, and the row's bold red look),
// deleting, printing, and the mail window opened empty or filled from the
// current message; the names assistive technology reads.
#include "app/window_classes.h"
#include "mail/mail_log_window.h"
#include "mail/send_feedback_window.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/dialog_steps.h"
#include "support/module_fixture.h"
#include "support/row_ids.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/common/deactivated_rows.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/main/main_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// The main window of an association, with the mail log opened as a tab
// page on demand; modal windows are handed to the steps in order.
struct MailLog : DialogSteps {
    ModuleFixture f;
    std::unique_ptr<TfmMain> main;

    MailLog()
    {
        f.addAssociation();
        main = std::make_unique<TfmMain>(f.dm());
    }

    qint64 add(const QString &to, const QString &subject, const QString &category, const QString &text,
               const QDate &sent, int enabled = 0)
    {
        f->_db.exec(QStringLiteral("INSERT INTO emails (email_destino, assunto, assunto_detalhe, mensagem, "
                                   "data_envio, enabled) VALUES (?, ?, ?, ?, ?, ?)"),
                    {to, subject, category, text, sent, enabled});
        return f.scalar(QStringLiteral("SELECT MAX(id) FROM emails")).toLongLong();
    }
    qint64 add(const QDate &sent) { return add("ana@clube.pt", "Assunto", "Feedback", "Texto", sent); }
    TfmListaEmails *list()
    {
        main->openWindow(QStringLiteral("TfmListaEmails"), false);
        return qobject_cast<TfmListaEmails *>(main->windowInSlot(QStringLiteral("TfmListaEmails")));
    }
    QVariant stored(qint64 id, const char *field)
    {
        return f.scalar(QStringLiteral("SELECT %1 FROM emails WHERE id=%2").arg(QString::fromLatin1(field)).arg(id));
    }
    int count() { return f.scalar(QStringLiteral("SELECT COUNT(*) FROM emails")).toInt(); }
};

// How many pixels of the grid row are in the deactivated rows' red.
int redPixels(DataGrid *grid, int row)
{
    grid->viewport()->update();
    const QImage image = grid->viewport()->grab().toImage();
    const QRect rect = grid->visualRect(grid->model()->index(row, 0))
                           .united(grid->visualRect(grid->model()->index(row, 2)));
    int red = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) == DeactivatedRowColour())
                ++red;
    return red;
}

} // namespace

class TestMailLog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
    }

    void looksAsDescribed()
    {
        MailLog m;
        m.add("ana@clube.pt", "Quota", "Pagamento de Quota", "Primeira mensagem", QDate(2025, 2, 15));
        m.add("rui@mail.pt", "Aviso", "Aviso de Prazo", "Segunda mensagem\r\ncom duas linhas", QDate(2025, 3, 1), 1);
        QVERIFY(!m.f->ztEmails->isActive());
        TfmListaEmails *list = m.list();
        QVERIFY(list);
        QVERIFY(m.f->ztEmails->isActive());
        QCOMPARE(m.main->tabArea()->tabText(0), QStringLiteral("Lista de Correio Enviado"));
        QStringList titles;
        for (int c = 0; c < list->grid()->model()->columnCount(); ++c)
            titles << list->grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Email Destino", "Assunto", "Mensagem", "Data Envio"}));
        QVERIFY(list->grid()->model()->index(0, 3).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter);
        QStringList options;
        for (int i = 0; i < list->searchOptions()->count(); ++i)
            options << list->searchOptions()->itemText(i);
        QCOMPARE(options, (QStringList{"Email Destino", "Assunto", "Mensagem"}));
        QCOMPARE(list->fromDate()->date(), QDate::currentDate());
        QCOMPARE(list->toDate()->date(), QDate::currentDate());
        QCOMPARE(list->table()->rowCount(), 2);
        QCOMPARE(list->splitter()->count(), 2);
        QCOMPARE(qobject_cast<QGroupBox *>(list->splitter()->widget(0))->title(), QStringLiteral("Lista de Emails Enviados"));
        QCOMPARE(qobject_cast<QGroupBox *>(list->splitter()->widget(1))->title(), QStringLiteral("Mensagem"));
        QCOMPARE(UnnamedControls(list), QStringList());

        // The memo shows the current message's text and cannot change it.
        QVERIFY(list->table()->locate("assunto", "Aviso"));
        QCOMPARE(list->messageMemo()->toPlainText(), QStringLiteral("Segunda mensagem\ncom duas linhas"));
        QVERIFY(list->messageMemo()->isReadOnly());
        QVERIFY(list->table()->locate("assunto", "Quota"));
        QCOMPARE(list->messageMemo()->toPlainText(), QStringLiteral("Primeira mensagem"));

        m.main->resize(1000, 620);
        m.main->show();
        QTest::qWait(50);
        // The columns share the grid's width; the date column stays at 100.
        QCOMPARE(list->grid()->columnWidth(3), 100);
        QVERIFY(list->grid()->columnWidth(0) >= 200);
        if (qEnvironmentVariableIsSet("TESSELMAR_SAVE_PICTURES"))
            list->grab().save(QStringLiteral("/tmp/mail_log.png"));
        delete list;
        QVERIFY(!m.f->ztEmails->isActive());
    }

    // "Filtrar" keeps the messages sent between the two dates, both days
    // included, compared as dates; the filter stays on the table object, so
    // the list created again shows the same messages.
    void dateFilter_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("kept"); // positions among the messages added
        QTest::newRow("20 January to 10 March") << QDate(2025, 1, 20) << QDate(2025, 3, 10) << QList<int>{1};
        QTest::newRow("both ends included") << QDate(2025, 1, 5) << QDate(2025, 3, 20) << QList<int>{0, 1, 2};
        QTest::newRow("one day") << QDate(2025, 2, 15) << QDate(2025, 2, 15) << QList<int>{1};
        QTest::newRow("across a year") << QDate(2024, 12, 1) << QDate(2025, 1, 5) << QList<int>{0, 3};
        QTest::newRow("day before month") << QDate(2025, 2, 1) << QDate(2025, 2, 28) << QList<int>{1};
        QTest::newRow("no message") << QDate(2025, 4, 1) << QDate(2025, 12, 31) << QList<int>{};
        QTest::newRow("end before start") << QDate(2025, 3, 20) << QDate(2025, 1, 5) << QList<int>{};
    }
    void dateFilter()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, kept);
        MailLog m;
        // 2024-12-31 and 2025-01-05 would be out of order compared as
        // dd/MM/yyyy texts; 2025-03-02 sorts before 2025-02-15 as "d/M".
        const QList<qint64> added{m.add(QDate(2025, 1, 5)), m.add(QDate(2025, 2, 15)), m.add(QDate(2025, 3, 20)),
                                  m.add(QDate(2024, 12, 31))};
        TfmListaEmails *list = m.list();
        list->fromDate()->setDate(from);
        list->toDate()->setDate(to);
        list->filterButton()->click();
        QList<qint64> expected;
        for (int i : kept)
            expected << added[i];
        QCOMPARE(SortedIds(list->table()), expected);
        QCOMPARE(list->table()->filter(), "data_envio>=\"" + from.toString("yyyy/MM/dd") + "\" AND data_envio<=\"" +
                                              to.toString("yyyy/MM/dd") + "\"");
        delete list;
        list = m.list();
        QVERIFY(list->table()->filtered());
        QCOMPARE(SortedIds(list->table()), expected);
        QCOMPARE(list->fromDate()->date(), QDate::currentDate());
    }

    // Each option searches its column for the typed text anywhere in it,
    // letter case aside; quotes, percent, underscore, star and backslash
    // are matched as themselves.
    void search_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("address, in the middle") << "Email Destino" << "ana" << QList<int>{0, 2};
        QTest::newRow("address, apostrophe") << "Email Destino" << "'" << QList<int>{1};
        QTest::newRow("address, backslash") << "Email Destino" << "\\" << QList<int>{3};
        QTest::newRow("address, quote and injection") << "Email Destino" << "x' OR '1'='1" << QList<int>{};
        QTest::newRow("subject, percent") << "Assunto" << "50%" << QList<int>{0};
        QTest::newRow("percent is no wildcard") << "Assunto" << "5%o" << QList<int>{};
        QTest::newRow("subject, underscore") << "Assunto" << "o_P" << QList<int>{1};
        QTest::newRow("underscore is no wildcard") << "Assunto" << "o_r" << QList<int>{};
        QTest::newRow("subject, star") << "Assunto" << "a * d" << QList<int>{2};
        QTest::newRow("star is no wildcard") << "Assunto" << "Estrela*mar" << QList<int>{};
        QTest::newRow("subject, letter case") << "Assunto" << "QUOTA" << QList<int>{0};
        QTest::newRow("category, not the text") << "Mensagem" << "Prazo" << QList<int>{1};
        QTest::newRow("category, accents") << "Mensagem" << "Aniversário!" << QList<int>{3};
        QTest::newRow("blank: every message") << "Assunto" << "   " << QList<int>{0, 1, 2, 3};
    }
    void search()
    {
        QFETCH(QString, option);
        QFETCH(QString, typed);
        QFETCH(QList<int>, found);
        MailLog m;
        const QDate day(2025, 5, 1);
        const QList<qint64> added{
            m.add("ana@clube.pt", "Quota de 50%", "Pagamento de Quota", "Fora do Prazo", day),
            m.add("o'neil@mail.pt", "Aviso_Prazo", "Aviso de Prazo", "Texto", day),
            m.add("rui@mail.pt;ana@clube.pt", "Estrela * do mar", "Outros Assuntos", "Texto", day),
            m.add("back\\slash@mail.pt", "Parabéns", "Parabéns e Feliz Aniversário!", "Texto", day)};
        TfmListaEmails *list = m.list();
        list->searchOptions()->setCurrentText(option);
        QCOMPARE(list->searchOptions()->currentText(), option);
        list->searchEdit()->setText(typed);
        list->toolButton(5)->click();
        QCOMPARE(list->searchEdit()->text(), typed.trimmed());
        QList<qint64> expected;
        for (int i : found)
            expected << added[i];
        QCOMPARE(SortedIds(list->table()), expected);
    }

    // A search (Enter in the box) replaces the date filter; an empty one
    // shows every message.
    void searchReplacesDateFilter()
    {
        MailLog m;
        const qint64 a = m.add("ana@clube.pt", "Quota", "Feedback", "x", QDate(2025, 1, 5));
        const qint64 r = m.add("rui@mail.pt", "Aviso", "Feedback", "x", QDate(2025, 3, 20));
        TfmListaEmails *list = m.list();
        list->fromDate()->setDate(QDate(2025, 1, 1));
        list->toDate()->setDate(QDate(2025, 1, 31));
        list->filterButton()->click();
        QCOMPARE(SortedIds(list->table()), QList<qint64>{a});
        list->searchEdit()->setText(QStringLiteral(" rui "));
        QTest::keyClick(list->searchEdit(), Qt::Key_Return);
        QCOMPARE(list->searchEdit()->text(), QStringLiteral("rui"));
        QCOMPARE(SortedIds(list->table()), QList<qint64>{r});
        list->searchEdit()->clear();
        QTest::keyClick(list->searchEdit(), Qt::Key_Return);
        QCOMPARE(SortedIds(list->table()), (QList<qint64>{a, r}));
    }

    // "Apagar" → "Desactivar": the message is kept, marked, written in bold
    // red, and "Activar Registo" offered for it only; "Activar Registo"
    // undoes it.
    void deactivateAndReactivate()
    {
        MailLog m;
        const qint64 a = m.add("ana@clube.pt", "Quota", "Feedback", "x", QDate(2025, 1, 5));
        const qint64 r = m.add("rui@mail.pt", "Aviso", "Feedback", "x", QDate(2025, 3, 20));
        TfmListaEmails *list = m.list();
        m.main->resize(1000, 620);
        m.main->show();
        QVERIFY(list->table()->locate("id", a));
        const int rowA = list->table()->recNo();
        QVERIFY(list->table()->locate("id", r));
        const int rowR = list->table()->recNo();
        QVERIFY(list->table()->locate("id", a));
        QVERIFY(!list->activateButton()->isEnabled());
        QCOMPARE(redPixels(list->grid(), rowA), 0);

        m.choose(1);
        list->toolButton(2)->click();
        QCOMPARE(m.dialogs, QStringList{QStringLiteral("fmMessageRadio")});
        QCOMPARE(m.stored(a, "enabled").toInt(), 1);
        QCOMPARE(m.count(), 2);
        QVERIFY(!list->table()->isEditing());
        QVERIFY(list->activateButton()->isEnabled());
        // Off the current row the deactivated message is red; the other not.
        QVERIFY(list->table()->locate("id", r));
        QVERIFY(redPixels(list->grid(), rowA) > 0);
        QCOMPARE(redPixels(list->grid(), rowR), 0);
        if (qEnvironmentVariableIsSet("TESSELMAR_SAVE_PICTURES"))
            list->grab().save(QStringLiteral("/tmp/mail_log_deactivated.png"));

        // A row click offers "Activar Registo" only on a deactivated row.
        list->grid()->selectRow(rowR);
        emit list->grid()->clicked(list->grid()->model()->index(rowR, 0));
        QVERIFY(!list->activateButton()->isEnabled());
        list->grid()->selectRow(rowA);
        emit list->grid()->clicked(list->grid()->model()->index(rowA, 0));
        QCOMPARE(list->table()->value("id").toLongLong(), a);
        QVERIFY(list->activateButton()->isEnabled());
        list->activateButton()->click();
        QCOMPARE(m.stored(a, "enabled").toInt(), 0);
        QVERIFY(!list->activateButton()->isEnabled());
        QVERIFY(!list->table()->isEditing());
        QVERIFY(list->table()->locate("id", r));
        QCOMPARE(redPixels(list->grid(), rowA), 0);
    }

    // "Apagar" → "Apagar Registo": asked by the message's number; Cancel
    // keeps it, Yes deletes it; the choice cancelled does nothing, an empty
    // list asks nothing.
    void deleteFromList()
    {
        MailLog m;
        const qint64 a = m.add(QDate(2025, 1, 5));
        TfmListaEmails *list = m.list();
        prompt::Script script;
        list->toolButton(2)->click(); // the option prompt cancelled
        m.choose(0);
        script.answer(mbCancel);
        list->toolButton(2)->click();
        QCOMPARE(m.count(), 1);
        m.choose(0);
        script.answer(mbYes);
        list->toolButton(2)->click();
        const QString question =
            QStringLiteral("Deseja realmente Apagar o Registo \"") + QString::number(a) + QStringLiteral("\" da Base de Dados?");
        QCOMPARE(script.texts(), (QStringList{question, question}));
        QCOMPARE(m.count(), 0);
        QCOMPARE(list->table()->rowCount(), 0);
        m.dialogs.clear();
        list->toolButton(2)->click();
        QCOMPARE(m.dialogs, QStringList());
    }

    // "Relatório de Impressão" previews the e-mail sheet of the current
    // message; with no message it says there is nothing to print.
    void printsCurrentMessage()
    {
        MailLog m;
        TfmListaEmails *list = m.list();
        prompt::Script script;
        list->toolButton(4)->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Não existem Registos a Imprimir!")});
        m.add(QDate(2025, 1, 5));
        list->table()->refresh();
        QString preview;
        m.steps << [&](QDialog &d) {
            if (qobject_cast<QPrintPreviewDialog *>(&d))
                preview = d.windowTitle();
            return int(QDialog::Rejected);
        };
        list->toolButton(4)->click();
        QCOMPARE(preview, QStringLiteral("Ficha de Impressão - Ficha de Email"));
    }

    // "Editar" fills the mail window from the current message: recipients,
    // the category when still offered (none selected otherwise), subject and
    // text. "Novo" opens it with no recipient. Either is freed on closing.
    void mailWindowFromList_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("selected");
        QTest::newRow("offered category") << "Aviso de Prazo" << int(MailCategories().indexOf("Aviso de Prazo"));
        QTest::newRow("first category") << "Relatar Bug" << 0;
        QTest::newRow("category no longer offered") << "Categoria Antiga" << -1;
    }
    void mailWindowFromList()
    {
        QFETCH(QString, category);
        QFETCH(int, selected);
        MailLog m;
        m.add("ana@clube.pt", "Outro", "Feedback", "Outro texto", QDate(2025, 1, 5));
        const qint64 id = m.add("rui@mail.pt;ana@clube.pt", "Prazo da quota", category, "Caro sócio,\nlembrete.",
                                QDate(2025, 2, 5));
        TfmListaEmails *list = m.list();
        QVERIFY(list->table()->locate("id", id));
        struct Seen {
            QString to, subject, text;
            int category = -2;
            QPointer<QDialog> window;
        };
        QList<Seen> seen;
        auto read = [&seen](QDialog &d) {
            Seen s;
            if (auto *e = d.findChild<QLineEdit *>("edtToEmail"))
                s.to = e->text();
            if (auto *e = d.findChild<QLineEdit *>("edtSubject"))
                s.subject = e->text();
            if (auto *e = d.findChild<QPlainTextEdit *>("mmMensagem"))
                s.text = e->toPlainText();
            if (auto *c = d.findChild<QComboBox *>("Category"))
                s.category = c->currentIndex();
            s.window = &d;
            seen << s;
            return int(QDialog::Rejected);
        };
        m.steps << read << read;
        list->toolButton(3)->click();
        list->toolButton(1)->click();
        QCOMPARE(m.dialogs, (QStringList{"fmSendFeedback", "fmSendFeedback"}));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].to, QStringLiteral("rui@mail.pt;ana@clube.pt"));
        QCOMPARE(seen[0].category, selected);
        QCOMPARE(seen[0].subject, QStringLiteral("Prazo da quota"));
        QCOMPARE(seen[0].text, QStringLiteral("Caro sócio,\nlembrete."));
        QCOMPARE(seen[1].to, QString());
        QVERIFY(!seen[0].window);
        QVERIFY(!seen[1].window);
        // An empty list has nothing to edit.
        list->table()->setFilter(QStringLiteral("id < 0"));
        list->table()->setFiltered(true);
        m.dialogs.clear();
        list->toolButton(3)->click();
        QCOMPARE(m.dialogs, QStringList());
    }
};

QTEST_MAIN(TestMailLog)
#include "tst_mail_log.moc"
