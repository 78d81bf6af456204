// The window "Autorizações de Débito" on a real server: a mandate typed and
// saved, and the ones the register refuses (said in one message, nothing
// typed lost); a mandate revoked on the date asked; the mandate made from the
// member's NIB; mandates imported from a file with a bad line; the list of
// every member searched by name and number; the member form's button; the
// fields named by their captions; the mandate form previewed and saved as PDF.
#include "data/sepa_mandates.h"
#include "forms/members/member_form.h"
#include "forms/members/member_search_window.h"
#include "platform/prompt/prompt.h"
#include "reports/report_catalog.h"
#include "sepa/mandate_form.h"
#include "sepa/mandates_window.h"
#include "support/accessibility.h"
#include "support/command_run.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Iban = QStringLiteral("PT50000201231234567890154");
const QString IbanPrinted = QStringLiteral("PT50 0002 0123 1234 5678 9015 4");
const QString Nib = QStringLiteral("000201231234567890154");
const QString Saved = QStringLiteral("Registo Guardado com sucesso!");

// Ana (number 00123) has no NIB, Rui a valid one, Eva (E-9) a wrong
// one.
struct Club {
    ModuleFixture f;
    qint64 ana = 0, rui = 0, eva = 0;

    Club()
    {
        f.addAssociation(QStringLiteral("Clube Naval de Aveiro"));
        f->_db.exec("UPDATE associacao SET iban = ?, morada = 'Cais da Fonte Nova', codigo_postal = '3810-200', "
                    "localidade = 'Aveiro', sepa_id_credor = 'PT73ZZZ123456'",
                    {Iban});
        ana = f.addMember(QStringLiteral("Ana Sousa"));
        rui = f.addMember(QStringLiteral("Rui Matos"));
        eva = f.addMember(QStringLiteral("Eva Prata"));
        const struct {
            qint64 id;
            const char *code, *nib;
        } rows[] = {
            {ana, "00123", nullptr}, {rui, "R-2", "000201231234567890154"}, {eva, "E-9", "000201231234567890155"}};
        for (const auto &r : rows)
            f->_db.exec("UPDATE socio SET codigo_interno = ?, NIB = ? WHERE id = ?",
                        {QString::fromLatin1(r.code), r.nib ? QVariant(QString::fromLatin1(r.nib)) : QVariant(), r.id});
        f->ztSocio->refresh();
    }

    int mandates() { return f.scalar("SELECT COUNT(*) FROM sepa_mandato").toInt(); }
};

template <class W>
W *child(QWidget &w, const char *name)
{
    W *found = w.findChild<W *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Replaces the edit's text by typing, as a user does.
void type(QWidget &w, const char *name, const QString &text)
{
    auto *edit = child<QLineEdit>(w, name);
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

void click(QWidget &w, const char *name) { child<QPushButton>(w, name)->click(); }

QStringList rowTexts(TfmAutorizacoesDebito &w, int row)
{
    auto *grid = child<QTableWidget>(w, "gridAutorizacoes");
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

int gridRows(TfmAutorizacoesDebito &w) { return child<QTableWidget>(w, "gridAutorizacoes")->rowCount(); }

QString dateTyped(const QDate &d) { return d.toString(QStringLiteral("ddMMyyyy")); }

} // namespace

class TestMandatesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }
    void cleanup()
    {
        prompt::SetDialogRunner({});
        prompt::SetFileChooser({});
        prompt::SetSaveFileChooser({});
    }

    // "Nova" offers the member's name and the next reference; what is typed
    // is stored as typed (the IBAN compact) and listed as the window shows
    // it; a second "Nova" is numbered after it.
    void aMandateTypedAndSaved()
    {
        Club c;
        TfmMain main(c.f.dm());
        TfmAutorizacoesDebito w(&main, c.ana);
        w.show();
        prompt::Script script;
        QCOMPARE(gridRows(w), 0);
        QVERIFY(!child<QLineEdit>(w, "edtDevedor")->isEnabled()); // nothing in the form yet

        click(w, "btnNova");
        QCOMPARE(child<QLineEdit>(w, "edtSocio")->text(), QStringLiteral("00123 - Ana Sousa"));
        QCOMPARE(child<QLineEdit>(w, "edtDevedor")->text(), QStringLiteral("Ana Sousa"));
        QCOMPARE(child<QLineEdit>(w, "edtReferencia")->text(), QStringLiteral("00123-1"));
        QCOMPARE(child<QLineEdit>(w, "edtIBAN")->text(), QString()); // no NIB to offer
        type(w, "edtDevedor", QStringLiteral("Maria Sousa"));
        type(w, "edtIBAN", QStringLiteral("pt50 0002 0123 1234 5678 9015 4"));
        type(w, "edtBIC", QStringLiteral("cgdiptpl"));
        const QDate signedOn = QDate::currentDate().addDays(-20);
        type(w, "edtDataAssinatura", dateTyped(signedOn));
        auto *kind = child<QComboBox>(w, "cbxTipo");
        kind->setCurrentIndex(kind->findText(QStringLiteral("Pontual")));
        click(w, "btnSave");
        QCOMPARE(script.texts(), QStringList{Saved});

        const QList<Mandate> stored = MemberMandates(c.f.dm(), c.ana);
        QCOMPARE(stored.size(), 1);
        const Mandate &m = stored.first();
        QCOMPARE(m.debtorName, QStringLiteral("Maria Sousa"));
        QCOMPARE(m.iban, Iban);
        QCOMPARE(m.bic, QStringLiteral("CGDIPTPL"));
        QCOMPARE(m.reference, QStringLiteral("00123-1"));
        QCOMPARE(m.signedOn, signedOn);
        QCOMPARE(m.type, QString::fromLatin1(MandateOneOff));
        QVERIFY(m.active());
        QCOMPARE(rowTexts(w, 0), (QStringList{"00123", "Ana Sousa", "Maria Sousa", IbanPrinted, "00123-1",
                                              signedOn.toString("dd/MM/yyyy"), "Pontual", "Activa", "Não"}));
        QVERIFY(!w.formChanged());

        // A second one is numbered after the first; saving it while the
        // first is active is refused, and what was typed stays.
        script.clear();
        click(w, "btnNova");
        QCOMPARE(child<QLineEdit>(w, "edtReferencia")->text(), QStringLiteral("00123-2"));
        type(w, "edtIBAN", IbanPrinted);
        click(w, "btnSave");
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().first().contains(QStringLiteral("já tem uma autorização activa")),
                 qPrintable(script.texts().first()));
        QCOMPARE(c.mandates(), 1);
        QCOMPARE(child<QLineEdit>(w, "edtIBAN")->text(), IbanPrinted);
        QCOMPARE(child<QLineEdit>(w, "edtReferencia")->text(), QStringLiteral("00123-2"));

        // Choosing the stored one now asks about the typing; "Cancelar"
        // keeps it.
        script.clear();
        script.answer(mbCancel);
        child<QTableWidget>(w, "gridAutorizacoes")->selectRow(0);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("A autorização foi alterada.\r\nGuardar as alterações?")});
        QCOMPARE(child<QLineEdit>(w, "edtReferencia")->text(), QStringLiteral("00123-2"));
        // "Não" drops it and shows the stored one.
        script.clear();
        script.answer(mbNo);
        child<QTableWidget>(w, "gridAutorizacoes")->selectRow(0);
        QCOMPARE(child<QLineEdit>(w, "edtReferencia")->text(), QStringLiteral("00123-1"));
        QCOMPARE(child<QLineEdit>(w, "edtIBAN")->text(), IbanPrinted);
        QVERIFY(!w.formChanged());
        // A new one left as offered is dropped without a question.
        script.clear();
        click(w, "btnNova");
        child<QTableWidget>(w, "gridAutorizacoes")->selectRow(0);
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(child<QLineEdit>(w, "edtReferencia")->text(), QStringLiteral("00123-1"));
    }

    // What the register or the window refuses is said in one message that
    // begins the same way; nothing is stored and every field keeps what was
    // typed.
    void aRefusedMandateKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("IBAN with wrong check digits") << "edtIBAN"
                                                      << "PT50 0002 0123 1234 5678 9015 5"
                                                      << "os algarismos de controlo não conferem";
        QTest::newRow("IBAN too short") << "edtIBAN"
                                        << "PT50 0002 0123 1234 5678 9015"
                                        << "25 caracteres";
        QTest::newRow("BIC of 7") << "edtBIC"
                                  << "CGDIPTP"
                                  << "O BIC CGDIPTP não serve";
        QTest::newRow("no debtor") << "edtDevedor"
                                   << ""
                                   << "Falta o nome do devedor";
        QTest::newRow("signed tomorrow") << "edtDataAssinatura" << dateTyped(QDate::currentDate().addDays(1))
                                         << "não pode ser futura";
        QTest::newRow("no such day") << "edtDataAssinatura"
                                     << "31022026"
                                     << "não é uma data";
    }
    void aRefusedMandateKeepsWhatWasTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        Club c;
        TfmMain main(c.f.dm());
        TfmAutorizacoesDebito w(&main, c.ana);
        w.show();
        prompt::Script script;
        click(w, "btnNova");
        type(w, "edtIBAN", IbanPrinted);
        type(w, "edtDataAssinatura", dateTyped(QDate::currentDate()));
        type(w, qPrintable(field), typed);
        const QStringList before{child<QLineEdit>(w, "edtDevedor")->text(), child<QLineEdit>(w, "edtIBAN")->text(),
                                 child<QLineEdit>(w, "edtBIC")->text(), child<QLineEdit>(w, "edtReferencia")->text(),
                                 child<QLineEdit>(w, "edtDataAssinatura")->text()};
        click(w, "btnSave");
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().first().startsWith(QStringLiteral("Impossível guardar a autorização:\r\n")),
                 qPrintable(script.texts().first()));
        QVERIFY2(script.texts().first().contains(said), qPrintable(script.texts().first()));
        QCOMPARE(script.shown().first().kind, MsgKind::Warning);
        QCOMPARE(c.mandates(), 0);
        const QStringList after{child<QLineEdit>(w, "edtDevedor")->text(), child<QLineEdit>(w, "edtIBAN")->text(),
                                child<QLineEdit>(w, "edtBIC")->text(), child<QLineEdit>(w, "edtReferencia")->text(),
                                child<QLineEdit>(w, "edtDataAssinatura")->text()};
        QCOMPARE(after, before);
        QVERIFY(w.formChanged());
    }

    // "Revogar" asks the date, today at first; the mandate is then revoked on
    // the date chosen, listed so, and can be revoked no more; a used one
    // cannot be deleted, an unused one can.
    void revokeAndDelete()
    {
        Club c;
        Mandate m = NewMandate(c.f.dm(), c.rui);
        QStringList problems;
        m.id = SaveMandate(c.f.dm(), m, &problems);
        QVERIFY2(m.id > 0, qPrintable(problems.join('\n')));
        TfmMain main(c.f.dm());
        TfmAutorizacoesDebito w(&main, c.rui);
        w.show();
        prompt::Script script;
        QCOMPARE(rowTexts(w, 0).at(7), QStringLiteral("Activa"));
        QVERIFY(child<QPushButton>(w, "btnRevogar")->isEnabled());

        const QDate on = QDate::currentDate().addDays(-3);
        QDate offered;
        int prompts = 0;
        prompt::SetDialogRunner([&](QDialog &d) {
            auto *revoke = qobject_cast<TfmRevogarAutorizacao *>(&d);
            if (!revoke)
                return int(QDialog::Rejected);
            ++prompts;
            offered = revoke->date();
            revoke->dateEdit()->setDate(on);
            return int(QDialog::Accepted);
        });
        click(w, "btnRevogar");
        QCOMPARE(prompts, 1);
        QCOMPARE(offered, QDate::currentDate());
        QCOMPARE(c.f.scalar(QStringLiteral("SELECT data_revogacao FROM sepa_mandato WHERE id = %1").arg(m.id)).toDate(),
                 on);
        QCOMPARE(rowTexts(w, 0).at(7), QStringLiteral("Revogada em ") + on.toString("dd/MM/yyyy"));
        QVERIFY(!child<QPushButton>(w, "btnRevogar")->isEnabled());
        QVERIFY(script.texts().isEmpty());

        // Used by a collection: not to be deleted.
        c.f->_db.exec("UPDATE sepa_mandato SET usado = 1 WHERE id = ?", {m.id});
        w.refreshList();
        child<QTableWidget>(w, "gridAutorizacoes")->selectRow(0);
        QCOMPARE(rowTexts(w, 0).at(8), QStringLiteral("Sim"));
        QVERIFY(!child<QPushButton>(w, "btnDelete")->isEnabled());
        // Never used: deleted once confirmed.
        c.f->_db.exec("UPDATE sepa_mandato SET usado = 0 WHERE id = ?", {m.id});
        QApplication::setActiveWindow(&w);
        QTest::keyClick(child<QTableWidget>(w, "gridAutorizacoes"), Qt::Key_F5);
        QVERIFY(child<QPushButton>(w, "btnDelete")->isEnabled());
        script.answer(mbYes);
        click(w, "btnDelete");
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().contains(QStringLiteral("R-2-1")));
        QCOMPARE(c.mandates(), 0);
        QCOMPARE(gridRows(w), 0);
    }

    // The NIB is offered while the member has a valid one and no active
    // mandate; the button stores the mandate with PT50 and the NIB at once.
    void mandateFromTheNib()
    {
        Club c;
        TfmMain main(c.f.dm());
        {
            TfmAutorizacoesDebito wrongNib(&main, c.eva);
            wrongNib.show();
            QVERIFY(!child<QPushButton>(wrongNib, "btnNIB")->isVisible());
            TfmAutorizacoesDebito noNib(&main, c.ana);
            noNib.show();
            QVERIFY(!child<QPushButton>(noNib, "btnNIB")->isVisible());
        }
        TfmAutorizacoesDebito w(&main, c.rui);
        w.show();
        prompt::Script script;
        auto *nib = child<QPushButton>(w, "btnNIB");
        QVERIFY(nib->isVisible());
        QCOMPARE(nib->text(), QStringLiteral("Criar autorização a partir do NIB"));
        nib->click();
        QVERIFY(script.texts().isEmpty());
        const std::optional<Mandate> made = ActiveMandate(c.f.dm(), c.rui);
        QVERIFY(made);
        QCOMPARE(made->iban, QStringLiteral("PT50") + Nib);
        QCOMPARE(made->debtorName, QStringLiteral("Rui Matos"));
        QCOMPARE(made->reference, QStringLiteral("R-2-1"));
        QCOMPARE(gridRows(w), 1);
        QCOMPARE(child<QLineEdit>(w, "edtIBAN")->text(), IbanPrinted);
        QVERIFY(!nib->isVisible()); // an active mandate now

        // Revoked: offered again.
        prompt::SetDialogRunner([](QDialog &d) {
            return qobject_cast<TfmRevogarAutorizacao *>(&d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        click(w, "btnRevogar");
        QVERIFY(nib->isVisible());
        // Listing every member: offered for the member shown.
        TfmAutorizacoesDebito all(&main);
        all.show();
        QCOMPARE(gridRows(all), 1);
        QCOMPARE(child<QLineEdit>(all, "edtSocio")->text(), QStringLiteral("R-2 - Rui Matos"));
        QVERIFY(child<QPushButton>(all, "btnNIB")->isVisible());
    }

    // A file of four lines, one with a wrong IBAN: three stored, the bad
    // line told by its number in a text the user can copy; the list shows
    // them.
    void importFromAFile()
    {
        Club c;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("autorizacoes.csv"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("codigo_interno;nome_devedor;iban;bic;referencia;data_assinatura;tipo\n"
                  "00123;Ana Sousa;PT50000201231234567890154;CGDIPTPL;ADC-ANA;2025-03-01;RCUR\n"
                  "R-2;Jo\xc3\xa3o Matos;PT50 0002 0123 1234 5678 9015 5;;ADC-RUI;2025-03-02;RCUR\n"
                  "E-9;Eva Prata;GB29NWBK60161331926819;;ADC-EVA;2025-03-03;OOFF\n");
        out.close();
        TfmMain main(c.f.dm());
        TfmAutorizacoesDebito w(&main);
        w.show();
        prompt::Script script;
        FileChoice asked;
        prompt::SetFileChooser([&](const FileChoice &choice) {
            asked = choice;
            return file;
        });
        QString report;
        bool copyable = false;
        QString copied;
        prompt::SetDialogRunner([&](QDialog &d) {
            if (auto *shown = qobject_cast<TfmImportacaoAutorizacoes *>(&d)) {
                auto *text = child<QPlainTextEdit>(*shown, "mmResultado");
                report = text->toPlainText();
                copyable = text->isReadOnly() && (text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
                QGuiApplication::clipboard()->clear();
                child<QPushButton>(*shown, "btnCopiar")->click();
                copied = QGuiApplication::clipboard()->text();
            }
            return int(QDialog::Accepted);
        });
        click(w, "btnImportar");
        QVERIFY(asked.filter.contains(QStringLiteral("*.csv")));
        QVERIFY(script.texts().isEmpty());
        QVERIFY2(report.startsWith(QStringLiteral("2 autorizações guardadas.\n1 linha recusada:\nLinha 3: ")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("IBAN")), qPrintable(report));
        QVERIFY(copyable);
        QCOMPARE(copied, report);
        QCOMPARE(c.mandates(), 2);
        QCOMPARE(gridRows(w), 2);
        QCOMPARE(rowTexts(w, 0).mid(0, 5), (QStringList{"00123", "Ana Sousa", "Ana Sousa", IbanPrinted, "ADC-ANA"}));
        QCOMPARE(rowTexts(w, 1).mid(4, 3), (QStringList{"ADC-EVA", "03/03/2025", "Pontual"}));
    }

    // From the tree: every member's mandates, narrowed by a part of the name
    // or the number; "Nova" asks for the member first.
    void everyMembersMandatesSearched()
    {
        Club c;
        for (qint64 member : {c.ana, c.rui}) {
            Mandate m = NewMandate(c.f.dm(), member);
            m.iban = Iban;
            QStringList problems;
            QVERIFY2(SaveMandate(c.f.dm(), m, &problems) > 0, qPrintable(problems.join('\n')));
        }
        TfmMain main(c.f.dm());
        TfmAutorizacoesDebito w(&main);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Autorizações de Débito"));
        QCOMPARE(gridRows(w), 2);
        auto *search = child<QLineEdit>(w, "edtProcurar");
        search->setText(QStringLiteral("mat"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(gridRows(w), 1);
        QCOMPARE(rowTexts(w, 0).at(1), QStringLiteral("Rui Matos"));
        search->setText(QStringLiteral("00123"));
        click(w, "btnProcurar");
        QCOMPARE(gridRows(w), 1);
        QCOMPARE(rowTexts(w, 0).at(1), QStringLiteral("Ana Sousa"));
        search->clear();
        click(w, "btnProcurar");
        QCOMPARE(gridRows(w), 2);

        // "Nova": Eva chosen in the member search.
        prompt::SetDialogRunner([](QDialog &d) {
            auto *find = qobject_cast<TfmSearchSocio *>(&d);
            if (!find)
                return int(QDialog::Rejected);
            find->searchEdit()->setText(QStringLiteral("Eva"));
            find->search();
            return int(QDialog::Accepted);
        });
        click(w, "btnNova");
        QCOMPARE(child<QLineEdit>(w, "edtSocio")->text(), QStringLiteral("E-9 - Eva Prata"));
        QCOMPARE(child<QLineEdit>(w, "edtReferencia")->text(), QStringLiteral("E-9-1"));
    }

    // The member form's button: a new member is saved first; a member with
    // changes typed is saved when the user says so, and the window opens on
    // that member with what was saved (the NIB just typed is offered).
    void theMemberFormOpensTheMembersMandates()
    {
        Club c;
        TfmMain main(c.f.dm());
        c.f->ztSocio->append();
        TfmFormularioSocio form(&main);
        form.show();
        prompt::Script script;
        qint64 opened = -1;
        bool nibOffered = false;
        prompt::SetDialogRunner([&](QDialog &d) {
            if (auto *w = qobject_cast<TfmAutorizacoesDebito *>(&d)) {
                d.show();
                opened = w->member();
                nibOffered = child<QPushButton>(*w, "btnNIB")->isVisible();
            }
            return int(QDialog::Rejected);
        });
        auto *button = child<QPushButton>(form, "btnAutorizacoes");
        QCOMPARE(button->text(), QStringLiteral("Autorizações de Débito"));
        button->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Guarde primeiro o Registo!")});
        QCOMPARE(opened, -1);

        script.clear();
        c.f->ztSocio->cancel();
        QVERIFY(c.f->ztSocio->locate(QStringLiteral("id"), c.ana));
        auto *nib = child<DBEdit>(form, "dbedtNIB");
        nib->selectAll();
        QTest::keyClicks(nib, Nib);
        script.answer(mbYes);
        button->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Guardar as alterações?")});
        QCOMPARE(opened, c.ana);
        QCOMPARE(c.f.scalar(QStringLiteral("SELECT NIB FROM socio WHERE id = %1").arg(c.ana)).toString(), Nib);
        QVERIFY(nibOffered);
        QCOMPARE(c.f->ztSocio->value("id").toLongLong(), c.ana); // still on the member
    }

    // Every field is named by its caption, in both kinds of window, and
    // every control follows the naming rules.
    void fieldsAreNamedByTheirCaptions()
    {
        Club c;
        TfmMain main(c.f.dm());
        for (qint64 member : {c.ana, qint64(0)}) {
            TfmAutorizacoesDebito w(&main, member);
            w.show();
            int captions = 0;
            for (QLabel *label : w.findChildren<QLabel *>()) {
                if (!label->buddy() || !label->isVisibleTo(&w))
                    continue;
                ++captions;
                QString text = label->text();
                text.chop(1); // the colon
                QCOMPARE(label->buddy()->accessibleName(), text);
            }
            QCOMPARE(captions, member ? 8 : 9);
            QCOMPARE(AccessibilityFaults(&w), QStringList());
        }
        TfmRevogarAutorizacao revoke(QStringLiteral("R-2-1"), &main);
        revoke.show();
        QCOMPARE(AccessibilityFaults(&revoke), QStringList());
        TfmImportacaoAutorizacoes report(QStringLiteral("1 autorização guardada."), &main);
        report.show();
        QCOMPARE(AccessibilityFaults(&report), QStringList());
    }

    // "Imprimir autorização": the mandate form in the print preview, saved
    // from there as a PDF that reads as the form.
    void theMandateFormIsPreviewedAndSaved()
    {
        Club c;
        Mandate m = NewMandate(c.f.dm(), c.rui);
        m.debtorName = QStringLiteral("João Matos");
        m.bic = QStringLiteral("CGDIPTPL");
        QStringList problems;
        QVERIFY2(SaveMandate(c.f.dm(), m, &problems) > 0, qPrintable(problems.join('\n')));
        TfmMain main(c.f.dm());
        TfmAutorizacoesDebito w(&main, c.rui);
        w.show();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("adc.pdf"));
        prompt::SetSaveFileChooser([&](const FileChoice &) { return pdf; });
        QStringList previews;
        prompt::SetDialogRunner([&](QDialog &d) {
            previews << d.objectName() + QStringLiteral(": ") + d.windowTitle();
            if (auto *save = d.findChild<QAction *>(QStringLiteral("actSavePdf")))
                save->trigger();
            return int(QDialog::Rejected);
        });
        prompt::Script script;
        click(w, "btnPrint");
        QCOMPARE(previews.size(), 1);
        QVERIFY2(previews.first().startsWith(QStringLiteral("fmPreview")), qPrintable(previews.first()));
        QVERIFY(script.texts().isEmpty());
        const QString text = PdfText(pdf).simplified();
        for (const QString &shown : {QStringLiteral("Autorização de Débito Directo SEPA"), QStringLiteral("R-2-1"),
                                     QStringLiteral("Clube Naval de Aveiro"), QStringLiteral("PT73ZZZ123456"),
                                     QStringLiteral("João Matos"), IbanPrinted, QStringLiteral("CGDIPTPL")})
            QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" not in: ") + text));
        QVERIFY2(text.contains(MandateAuthorisationText()), qPrintable(text));
    }

    // The form as the report engine writes it: every part in its place,
    // the type marked, the signature date when known; for no mandate, the
    // creditor's part with the debtor's left blank for handwriting.
    void theMandateFormReadsAsTheForm()
    {
        Club c;
        c.f->_db.exec("UPDATE socio SET morada = 'Rua das Flores, 12', codigo_postal = '3800-100', localidade = "
                      "'Ílhavo' WHERE id = ?",
                      {c.ana});
        Mandate m = NewMandate(c.f.dm(), c.ana, QDate(2026, 3, 2));
        m.iban = Iban;
        m.type = QString::fromLatin1(MandateOneOff);
        QStringList problems;
        m.id = SaveMandate(c.f.dm(), m, &problems);
        QVERIFY2(m.id > 0, qPrintable(problems.join('\n')));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("adc.pdf"));
        report::Layout layout = MandateFormLayout(c.f.dm(), m.id);
        QVERIFY(reports::RenderReportPdf(layout, pdf));
        QCOMPARE(PdfPages(pdf), 1);
        const QString text = PdfText(pdf).replace(QChar(0xFB01), QStringLiteral("fi")); // the "fi" ligature
        const auto lineWith = [&](const QString &part) {
            for (const QString &line : text.split(QLatin1Char('\n')))
                if (line.contains(part))
                    return line.simplified();
            return QString();
        };
        QCOMPARE(lineWith(QStringLiteral("Referência")), QStringLiteral("Referência da autorização: 00123-1"));
        QCOMPARE(lineWith(QStringLiteral("Identificador")), QStringLiteral("Identificador do credor: PT73ZZZ123456"));
        QCOMPARE(lineWith(QStringLiteral("Cais")), QStringLiteral("Morada: Cais da Fonte Nova"));
        QCOMPARE(lineWith(QStringLiteral("3810-200")), QStringLiteral("3810-200 Aveiro"));
        QCOMPARE(lineWith(QStringLiteral("Flores")), QStringLiteral("Morada: Rua das Flores, 12"));
        QCOMPARE(lineWith(QStringLiteral("3800-100")), QStringLiteral("3800-100 Ílhavo"));
        QCOMPARE(lineWith(QStringLiteral("IBAN")), QStringLiteral("IBAN: ") + IbanPrinted + QStringLiteral(" BIC:"));
        QCOMPARE(lineWith(QStringLiteral("Tipo de pagamento")),
                 QStringLiteral("Tipo de pagamento: Recorrente X Pontual"));
        QVERIFY2(lineWith(QStringLiteral("Data:")).endsWith(QStringLiteral("Data: 02/03/2026")),
                 qPrintable(lineWith(QStringLiteral("Data:"))));
        QVERIFY(text.simplified().contains(MandateAuthorisationText()));

        const QString blankPdf = dir.filePath(QStringLiteral("em_branco.pdf"));
        report::Layout blank = MandateFormLayout(c.f.dm(), 0);
        QVERIFY(reports::RenderReportPdf(blank, blankPdf));
        const QString blankText = PdfText(blankPdf);
        QVERIFY(blankText.contains(QStringLiteral("PT73ZZZ123456")));
        QVERIFY(!blankText.contains(QStringLiteral("Ana Sousa")));
        QVERIFY(!blankText.contains(QStringLiteral(" X ")));
        QVERIFY(blankText.simplified().contains(MandateAuthorisationText()));
    }
};

QTEST_MAIN(TestMandatesWindow)
#include "tst_mandates_window.moc"
