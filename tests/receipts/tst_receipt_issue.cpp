// Issuing a receipt from the member dues board on a real server: the
// receipt and its text stored in one transaction, the issue dialog with the
// means of payment printed once, the refusals (unpaid rows, an amount that
// cannot be written in words, a row no longer shown), a failure of the
// database half-way leaving nothing behind, and deleting from the dialog.
#include "app/window_classes.h"
#include "forms/dues/dues_board.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_issue.h"
#include "receipts/receipt_issue_window.h"
#include "receipts/receipt_list_window.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/db_edit.h"
#include "ui/common/db_memo.h"
#include "ui/common/grid_helpers.h"
#include "ui/main/main_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// An association with the member João enrolled in "Natacao", two payment
// types and a payment option; the main window that opens the dialogs.
struct Club {
    ModuleFixture f;
    qint64 activity = 0, joao = 0, monthly = 0;
    std::unique_ptr<TfmMain> main;

    Club()
    {
        f.addAssociation();
        activity = f.addActivity(QStringLiteral("Natacao"));
        addNamed(f->ztPagTipo, QStringLiteral("Numerário"));
        addNamed(f->ztPagTipo, QStringLiteral("Transferência"));
        monthly = addNamed(f->ztPagOpcao, QStringLiteral("Mensal"));
        joao = f.addMember(QStringLiteral("João Conceição"));
        f->_db.exec(QStringLiteral("UPDATE socio SET nif='123456789' WHERE id=?"), {joao});
        f.addEnrolment(activity, joao);
        main = std::make_unique<TfmMain>(f.dm());
    }
    static qint64 addNamed(ds::DataSet *t, const QString &name)
    {
        t->append();
        t->setValue(QStringLiteral("nome"), name);
        t->post();
        return t->value(QStringLiteral("id")).toLongLong();
    }
    // A due of 2025 with the monthly option, paid as given.
    qint64 due(int month, double amount, double paid)
    {
        const qint64 id = f.addDue(2025, month, amount, paid);
        f->_db.exec(QStringLiteral("UPDATE quotas_socios SET id_pagamento_opcao=? WHERE id=?"), {monthly, id});
        f->ztQuotasSocios->refresh();
        return id;
    }
    int receipts() { return f.scalar(QStringLiteral("SELECT COUNT(*) FROM recibo_header")).toInt(); }
    QVariant receipt(const char *field)
    {
        return f.scalar(QStringLiteral("SELECT %1 FROM recibo_header").arg(QString::fromLatin1(field)));
    }
};

QString euros(const char *amount)
{
    return QString::fromLatin1(amount).replace(QLatin1Char(','), DecimalSep) + QStringLiteral(" €");
}

// The modal windows run, by object name, each handled by the step given
// for its class (Rejected when none).
struct Dialogs {
    QStringList shown;
    std::function<int(TfmFichaRecibo &)> onIssue;
    Dialogs()
    {
        prompt::SetDialogRunner([this](QDialog &d) {
            shown << d.objectName();
            if (auto *issue = qobject_cast<TfmFichaRecibo *>(&d); issue && onIssue)
                return onIssue(*issue);
            if (auto *issue = d.findChild<TfmFichaRecibo *>(); issue && onIssue)
                return onIssue(*issue);
            return int(QDialog::Rejected);
        });
    }
    ~Dialogs() { prompt::SetDialogRunner({}); }
};

} // namespace

class TestReceiptIssue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
    }

    // "Criar Recibo" on the board with two paid months selected: one
    // receipt with its whole text, then the issue dialog, where printing
    // twice (with another means the second time) leaves one means of payment.
    void issueFromBoard()
    {
        Club c;
        const qint64 jan = c.due(1, 20, 20);
        c.due(2, 20, 0);
        const qint64 mar = c.due(3, 15.5, 15.5);
        TfmQuadroPagDetails board;
        board.resize(820, 330);
        board.show();
        board.selectYear(2025);
        DataGrid *grid = board.grid();
        ds::DataSet *dues = grid->dataSet();
        for (int row = 0; row < dues->rowCount(); ++row) {
            const qint64 id = dues->value(row, QStringLiteral("id")).toLongLong();
            if (id == jan || id == mar)
                grid->selectionModel()->select(grid->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QCOMPARE(board.selectedDues(), (QList<qint64>{jan, mar}));

        Dialogs dialogs;
        QString textShown;
        bool buttonDisabled = false;
        QStringList means, unnamed;
        QPushButton *create = board.findChild<QPushButton *>(QStringLiteral("btnPrintRecibo"));
        dialogs.onIssue = [&](TfmFichaRecibo &w) {
            buttonDisabled = !create->isEnabled();
            textShown = w.receiptText()->toPlainText();
            means << w.meansOfPayment()->itemText(0) << w.meansOfPayment()->itemText(1)
                  << w.meansOfPayment()->currentText();
            w.button(QStringLiteral("btnPrint"))->click();
            w.meansOfPayment()->setCurrentIndex(1);
            w.button(QStringLiteral("btnPrint"))->click();
            unnamed = UnnamedControls(&w);
            if (qEnvironmentVariableIsSet("TESSELMAR_SAVE_PICTURES"))
                w.grab().save(QStringLiteral("/tmp/receipt_issue.png"));
            w.button(QStringLiteral("btnClose"))->click();
            return w.result();
        };
        prompt::Script script;
        create->click();

        QVERIFY(buttonDisabled);
        QCOMPARE(means, (QStringList{QStringLiteral("Numerário"), QStringLiteral("Transferência"),
                                     QStringLiteral("Numerário")}));
        QCOMPARE(unnamed, QStringList());
        QVERIFY(create->isEnabled());
        // The dialog once, and the receipt's preview after each "Imprimir".
        QCOMPARE(dialogs.shown, (QStringList{QStringLiteral("fmFichaRecibo"), QStringLiteral("fmPreview"),
                                             QStringLiteral("fmPreview")}));
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(c.receipts(), 1);
        QCOMPARE(c.receipt("montante").toDouble(), 35.5);
        QCOMPARE(c.receipt("total_total").toDouble(), 35.5);
        QCOMPARE(c.receipt("total_desconto").toDouble(), 0.0);
        QCOMPARE(c.receipt("id_socio").toLongLong(), c.joao);
        QCOMPARE(c.receipt("nome_socio").toString(), QStringLiteral("João Conceição"));
        const QDate today = QDate::currentDate();
        QCOMPARE(c.receipt("data_emisao").toDate(), today);
        QCOMPARE(c.receipt("ano").toInt(), today.year());
        QCOMPARE(c.receipt("mes").toInt(), today.month());
        QCOMPARE(c.receipt("dia").toInt(), today.day());
        QCOMPARE(c.receipt("enabled").toInt(), 0);
        QCOMPARE(c.receipt("id_assoc").toLongLong(), c.f->ztAssociacao->value(QStringLiteral("id")).toLongLong());

        const QStringList issued{
            QStringLiteral("Recebemos de V.Ex.a: JOÃO CONCEIÇÃO, NIF 123456789"),
            QStringLiteral("A importância de: Trinta e Cinco Euros e Cinquenta Cêntimos (") + euros("35,50") + ")",
            QString(),
            QStringLiteral("Referente a: Mensal "),
            QStringLiteral("{ Janeiro (") + euros("20,00") + ") , Março (" + euros("15,50") + ") } de 2025",
            QString(),
            QStringLiteral("Total Montante: ") + euros("35,50"),
            QStringLiteral("Total Desconto: ") + euros("0,00"),
            QStringLiteral("Total A Pagar: ") + euros("35,50"),
            QStringLiteral("Total Pago: ") + euros("35,50"),
            QStringLiteral("Total em Dívida: ") + euros("0,00"),
            QString(),
            QStringLiteral("Meio de Pagamento: ")};
        // The dialog showed the text as issued; the stored one now ends with
        // the means chosen last, once.
        QCOMPARE(textShown, issued.join(QLatin1Char('\n')));
        QStringList printed = issued;
        printed.last() = QStringLiteral("Meio de Pagamento:  Transferência");
        QCOMPARE(c.receipt("montante_extenso").toString(), printed.join(QStringLiteral("\r\n")));
        // The issue closes the receipts' table object it opened.
        QVERIFY(!c.f->ztRecibo->isActive());
    }

    // Receipts that are not issued: no row is stored and no dialog opens.
    void refused_data()
    {
        QTest::addColumn<QList<double>>("paid");
        QTest::addColumn<bool>("missingRow");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("result");
        QTest::newRow("an unpaid row") << QList<double>{10, 0} << false
                                       << QStringList{QStringLiteral("Existem quotas \"Não Pagas\" selecionadas!")}
                                       << int(ReceiptIssue::Unpaid);
        QTest::newRow("an amount beyond words")
            << QList<double>{1e12} << false
            << QStringList{QStringLiteral("O montante pago não pode ser escrito por extenso.\r\nO recibo não foi emitido.")}
            << int(ReceiptIssue::NoWords);
        QTest::newRow("nothing that counts") << QList<double>{0.004} << false
                                             << QStringList{QStringLiteral(
                                                    "Nenhuma das quotas selecionadas tem um pagamento a incluir no "
                                                    "recibo.\r\nO recibo não foi emitido.")}
                                             << int(ReceiptIssue::NothingCovered);
        QTest::newRow("a row no longer shown") << QList<double>{10} << true << QStringList{}
                                               << int(ReceiptIssue::Unreachable);
        QTest::newRow("no row") << QList<double>{} << false << QStringList{} << int(ReceiptIssue::NothingSelected);
    }
    void refused()
    {
        QFETCH(QList<double>, paid);
        QFETCH(bool, missingRow);
        QFETCH(QStringList, messages);
        QFETCH(int, result);
        Club c;
        QList<qint64> ids;
        for (int i = 0; i < paid.size(); ++i)
            ids << c.due(i + 1, paid[i] > 10 ? paid[i] : 10, paid[i]);
        if (missingRow)
            ids << ids.last() + 1000;
        LastErrorPlace.clear();
        Dialogs dialogs;
        prompt::Script script;
        QCOMPARE(int(ImprimirRecibo(ids)), result);
        QCOMPARE(script.texts(), messages);
        QCOMPARE(dialogs.shown, QStringList());
        QCOMPARE(c.receipts(), 0);
        QCOMPARE(LastErrorPlace, missingRow ? QStringLiteral("TfmQuadroPagDetails.ImprimirRecibo") : QString());
        if (missingRow)
            QCOMPARE(LastErrorDetail, QStringLiteral("Bookmark não encontrado.\r\nIndex: 1\r\nItemsCount: 2"));
        QVERIFY(!c.f->ztRecibo->isActive());
    }

    // The database refuses the first or the second store of the receipt:
    // nothing is left, the user is told, no dialog opens.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("the new receipt") << "recibo_header";
        QTest::newRow("the dues it covers") << "recibo_details";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, table);
        Club c;
        const qint64 jan = c.due(1, 20, 20);
        c.f->_db.exec(QStringLiteral("CREATE TRIGGER refuse_receipt BEFORE INSERT ON %1 FOR EACH ROW "
                                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado pelo teste'")
                          .arg(table));
        struct Drop {
            ModuleFixture &f;
            ~Drop() { f->_db.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_receipt")); }
        } drop{c.f};
        Dialogs dialogs;
        prompt::Script script;
        QCOMPARE(int(ImprimirRecibo({jan})), int(ReceiptIssue::Failed));
        QCOMPARE(c.receipts(), 0);
        QCOMPARE(dialogs.shown, QStringList());
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(QStringLiteral("Não foi possível emitir o recibo; nada foi guardado.")));
        QVERIFY(script.texts().first().contains(QStringLiteral("recusado pelo teste")));
        QVERIFY(!c.f->ztRecibo->isActive());
        QVERIFY(!c.f->inTransaction());
        QCOMPARE(c.f.scalar("SELECT COUNT(*) FROM recibo_details").toInt(), 0);

        // The failed issue took no number: the next receipt is the first.
        c.f->_db.exec(QStringLiteral("DROP TRIGGER refuse_receipt"));
        QCOMPARE(int(ImprimirRecibo({jan})), int(ReceiptIssue::Issued));
        QCOMPARE(c.receipt("id").toLongLong(), 1);
    }

    // A receipt records the dues it covers; a due on a receipt in force is
    // not receipted again (its receipt is printed again from the list), and
    // once that receipt is cancelled the due can be receipted anew, under
    // the next number.
    void dueReceiptedOnce()
    {
        Club c;
        const qint64 jan = c.due(1, 20, 20), feb = c.due(2, 20, 20), mar = c.due(3, 20, 0);
        Dialogs dialogs;
        prompt::Script script;
        QCOMPARE(int(ImprimirRecibo({jan, mar, feb})), int(ReceiptIssue::Unpaid));
        QCOMPARE(int(ImprimirRecibo({jan, feb})), int(ReceiptIssue::Issued));
        QCOMPARE(c.f.scalar("SELECT GROUP_CONCAT(id_quota ORDER BY id_quota) FROM recibo_details WHERE id_recibo=1 "
                            "AND id_socio=" + QString::number(c.joao))
                     .toString(),
                 QString::number(jan) + "," + QString::number(feb));
        script.clear();
        QCOMPARE(int(ImprimirRecibo({feb})), int(ReceiptIssue::AlreadyIssued));
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(
            "Estas quotas já constam de um recibo:\r\n  Fevereiro 2025: recibo Nº 1 de " +
            QDate::currentDate().toString("dd/MM/yyyy")));
        QVERIFY(script.texts().first().endsWith("Para uma 2ª via, imprima esse recibo a partir da Lista de Recibos."));
        QCOMPARE(c.receipts(), 1);

        c.f->_db.exec("UPDATE recibo_header SET enabled=1 WHERE id=1");
        QCOMPARE(int(ImprimirRecibo({feb})), int(ReceiptIssue::Issued));
        QCOMPARE(c.f.scalar("SELECT MAX(id) FROM recibo_header").toLongLong(), 2);
    }

    // What the receipt states is what is stored: a value still being typed
    // in the board's cell is stored first, and one the rules refuse is not
    // receipted.
    void aTypedValueIsStoredBeforeTheReceipt()
    {
        Club c;
        const qint64 jan = c.due(1, 20, 20), feb = c.due(2, 20, 0);
        c.f->_db.exec(QStringLiteral("UPDATE socio SET nif=NULL WHERE id=?"), {c.joao});
        Dialogs dialogs;
        prompt::Script script;
        ds::DataSet &dues = *c.f->ztQuotasSocios;
        QVERIFY(dues.locate("id", feb));
        dues.setValue("total_pago", 50.0); // more than the due: refused
        QCOMPARE(int(ImprimirRecibo({jan, feb})), int(ReceiptIssue::Failed));
        QCOMPARE(c.receipts(), 0);
        QCOMPARE(c.f.scalar(QString("SELECT total_pago FROM quotas_socios WHERE id=%1").arg(feb)).toDouble(), 0.0);

        QVERIFY(dues.locate("id", feb));
        dues.setValue("total_pago", 20.0);
        QVERIFY(dues.isEditing());
        QCOMPARE(int(ImprimirRecibo({jan, feb})), int(ReceiptIssue::Issued));
        QCOMPARE(c.f.scalar(QString("SELECT total_pago FROM quotas_socios WHERE id=%1").arg(feb)).toDouble(), 20.0);
        QCOMPARE(c.receipt("montante").toDouble(), 40.0);
        // No NIF: left blank, not printed as 0.
        QVERIFY(c.receipt("montante_extenso").toString().startsWith(
            "Recebemos de V.Ex.a: JOÃO CONCEIÇÃO, NIF \r\n"));
    }

    // With the receipt list open on a date range that hides today, the
    // receipt is issued and the dialog shows it; afterwards the list's table
    // object is still open with its range.
    void issueWhileListFiltered()
    {
        Club c;
        const qint64 jan = c.due(1, 20, 20);
        c.main->openWindow(QStringLiteral("TfmListaRecibo"), false);
        auto *list = qobject_cast<TfmListaRecibo *>(c.main->windowInSlot(QStringLiteral("TfmListaRecibo")));
        QVERIFY(list);
        list->fromDate()->setDate(QDate(2020, 1, 1));
        list->toDate()->setDate(QDate(2020, 12, 31));
        list->filterByDate();
        Dialogs dialogs;
        QString shownId;
        dialogs.onIssue = [&](TfmFichaRecibo &w) {
            shownId = w.findChild<DBEdit *>(QStringLiteral("dbedtID"))->text();
            return int(QDialog::Accepted);
        };
        prompt::Script script;
        const ReceiptIssue result = ImprimirRecibo({jan});
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(int(result), int(ReceiptIssue::Issued));
        QCOMPARE(shownId, c.receipt("id").toString());
        QCOMPARE(c.receipts(), 1);
        QVERIFY(c.f->ztRecibo->isActive());
        QVERIFY(c.f->ztRecibo->filtered());
        QCOMPARE(list->table()->rowCount(), 0);
    }

    // "Apagar" in the issue dialog: No keeps the receipt, Yes deletes it
    // and closes the dialog.
    void deleteFromDialog()
    {
        Club c;
        const qint64 jan = c.due(1, 20, 20);
        Dialogs dialogs;
        bool stillOpen = false;
        dialogs.onIssue = [&](TfmFichaRecibo &w) {
            w.show();
            w.button(QStringLiteral("btnDelete"))->click();
            w.button(QStringLiteral("btnDelete"))->click();
            stillOpen = w.result() != QDialog::Accepted;
            return w.result();
        };
        prompt::Script script;
        script.answer(mbNo);
        script.answer(mbYes);
        QCOMPARE(int(ImprimirRecibo({jan})), int(ReceiptIssue::Issued));
        QCOMPARE(script.texts(), (QStringList{QStringLiteral("Deseja Apagar este Recibo?"),
                                              QStringLiteral("Deseja Apagar este Recibo?")}));
        QVERIFY(!stillOpen);
        QCOMPARE(c.receipts(), 0);
    }
};

QTEST_MAIN(TestReceiptIssue)
#include "tst_receipt_issue.moc"
