// "Sócios sem Consentimento" as `tesselmar relatorio consentimentos` writes
// it, the real program on a small club in the test installation: the PDF
// names the members missing a consent with what each misses, active ones
// first, and none of the others; it is the PDF the print preview saves for
// the report's class; with every consent given it says so.
#include "app/instance_lock.h"
#include "app/window_classes.h"
#include "platform/prompt/prompt.h"
#include "support/command_run.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Both slots share one fixture and one output folder, and Qt runs them in declaration order, so
// the first slot sees the seeded consents before saysWhenNobodyMisses overwrites them for every
// member.
class TestConsentList : public QObject {
    Q_OBJECT

    std::unique_ptr<ModuleFixture> f;
    // Acquired at the end of initTestCase and released before the fixture is reset, so it is held
    // during every run of the command.
    InstanceLock windows; // held: the command uses the fixture's server as a guest
    QTemporaryDir out;

    // Runs the program as its own process from the test installation's folder and writes the
    // report to path; callers check status and show err on failure.
    CommandResult run(const QString &path)
    {
        return RunTesselmar({"relatorio", "consentimentos", "--pdf", path}, TestInstallation::instance().folder());
    }

private slots:
    void initTestCase()
    {
        RegisterAllWindows();
        f = std::make_unique<ModuleFixture>();
        f->addAssociation("Clube Naval de Aveiro");
        // Each set is pasted as is into the UPDATE's SET clause, so it must be valid SQL; number
        // becomes codigo_interno, which leads each printed line. The expectations treat an unset
        // consent as missing and 0 as a recorded answer: Ana, with all three set, is absent, while
        // Rui, with imagem 0 but no data date, misses only Dados.
        const struct {
            const char *name, *number, *set;
        } members[] = {
            {"Ana Sousa", "1",
             "consentimento_dados = '2025-03-01', consentimento_imagem = 1, consentimento_comunicacoes = 0"},
            {"Rui Lima", "2", "consentimento_imagem = 0, consentimento_comunicacoes = 1"},
            {"Eva Costa", "3", "consentimento_dados = '2025-03-01', consentimento_comunicacoes = 1"},
            {"Tomé Reis", "4", "data_saida = DATE_SUB(CURDATE(), INTERVAL 1 YEAR)"},
            {"Sócio anonimizado 9", "9", "data_anonimizacao = CURDATE()"},
        };
        for (const auto &m : members) {
            const qint64 id = f->addMember(QString::fromUtf8(m.name));
            (*f)->_db.exec(QStringLiteral("UPDATE socio SET codigo_interno = ?, %1 WHERE id = ?").arg(m.set),
                           {QString::fromLatin1(m.number), id});
        }
        (*f)->ztSocio->refresh();
        QVERIFY(out.isValid());
        QVERIFY(windows.tryAcquire());
    }

    void cleanupTestCase()
    {
        windows.release();
        f.reset();
    }

    void namesTheMembersMissingConsent()
    {
        const QString path = out.filePath("consentimentos.pdf");
        const CommandResult r = run(path);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QString text = PdfText(path);
        const QStringList lines = text.split('\n');
        // Gives the first pdftotext line containing the name, with spacing collapsed, or an empty
        // string when the name is absent, so a missing member fails the QCOMPARE.
        auto line = [&](const QString &name) {
            for (const QString &l : lines)
                if (l.contains(name))
                    return l.simplified();
            return QString();
        };
        QVERIFY2(text.contains("Sócios sem Consentimento"), qPrintable(text));
        QCOMPARE(line("Eva Costa"), QStringLiteral("3 Eva Costa Activo Imagens"));
        QCOMPARE(line("Rui Lima"), QStringLiteral("2 Rui Lima Activo Dados"));
        QCOMPARE(line("Tomé Reis"), QStringLiteral("4 Tomé Reis Inactivo Dados, Imagens, Comunicações"));
        // Eva comes before Rui although her number is higher, and the inactive Tomé comes after
        // both.
        QVERIFY(text.indexOf("Eva Costa") < text.indexOf("Rui Lima"));
        QVERIFY(text.indexOf("Rui Lima") < text.indexOf("Tomé Reis"));
        for (const char *absent : {"Ana Sousa", "anonimizado"})
            QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
        // Eva, Rui and Tomé make three; Ana and the anonymised member are not counted.
        QVERIFY(text.contains("3 sócios sem consentimento."));

        // The print preview of the report's class saves the same PDF.
        const QString preview = out.filePath("janela.pdf");
        // The preview's dialog run is replaced: it triggers the save action, which takes its path
        // from the chooser, then returns Rejected. Both hooks are cleared right after the print.
        prompt::SetSaveFileChooser([preview](const FileChoice &) { return preview; });
        prompt::SetDialogRunner([](QDialog &d) {
            if (auto *save = d.findChild<QAction *>("actSavePdf"))
                save->trigger();
            return int(QDialog::Rejected);
        });
        TfmMain main(f->dm());
        main.printReport(QStringLiteral("TfmQRSociosSemConsentimento"), (*f)->ztSocio, nullptr);
        prompt::SetDialogRunner({});
        prompt::SetSaveFileChooser({});
        QCOMPARE(PdfText(preview), text);
    }

    void saysWhenNobodyMisses()
    {
        (*f)->_db.exec(QStringLiteral("UPDATE socio SET consentimento_dados = CURDATE(), consentimento_imagem = 0, "
                                      "consentimento_comunicacoes = 0"));
        const QString path = out.filePath("nenhum.pdf");
        const CommandResult r = run(path);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QString text = PdfText(path).simplified();
        QVERIFY2(text.contains("Todos os sócios têm os consentimentos registados."), qPrintable(text));
        QVERIFY(!text.contains("Rui Lima"));
    }
};

QTEST_MAIN(TestConsentList)
#include "tst_consent_list.moc"
