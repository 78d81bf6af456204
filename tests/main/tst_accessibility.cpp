// Every window built so far can be read by assistive technology: each
// input, list and button has a name (its label as buddy, an accessible
// name, or a button's own text), as screen readers and automated checks
// find controls.
#include "app/window_classes.h"
#include "mail/error_report_window.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/message_radio.h"
#include "ui/common/message_valor.h"
#include "ui/common/search_window.h"
#include "ui/main/info_windows.h"
#include "ui/main/login_window.h"
#include "ui/main/main_window.h"
#include "ui/common/window_registry.h"
#include "ui/main/user_window.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

class TestAccessibility : public QObject {
    Q_OBJECT

    static void check(QWidget &window)
    {
        window.show();
        const QStringList unnamed = UnnamedControls(&window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void windowsOfTheDataModule()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        check(main);
        TfmLogin login(*f->ztUtilizadores);
        check(login);
        TfmFormularioUtilizador user;
        check(user);
    }

    // Every window registered by class name, on a register with rows, as
    // the main window opens it.
    void everyRegisteredWindow()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        RegisterAllWindows();
        const QStringList classes = RegisteredWindowClasses();
        QVERIFY(classes.size() >= 25);
        QStringList unnamed;
        for (const QString &name : classes) {
            std::unique_ptr<QWidget> window(CreateWindowOfClass(name, &main));
            window->show();
            for (const QString &control : UnnamedControls(window.get()))
                unnamed << name + ": " + control;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

    void promptsAndInformationWindows()
    {
        TfmMessageRadio radio;
        check(radio);
        TfmMessageValor valor;
        check(valor);
        TfmSearch search;
        check(search);
        TfmMessageErrorReport report;
        check(report);
        TfmAboutBox about;
        check(about);
        TfmFormularioDonativo donation;
        check(donation);
    }

    void messageBoxes()
    {
        QStringList unnamed;
        for (MsgButtons buttons : {MsgButtons(mbOK), MsgButtons(mbYes | mbNo), MsgButtons(mbYes | mbNo | mbCancel)}) {
            QTimer::singleShot(0, [&] {
                if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    unnamed << UnnamedControls(box);
                    box->reject();
                }
            });
            prompt::ShowMessageBox(ShownMessage{MsgKind::Confirmation, QStringLiteral("Deseja continuar?"), buttons});
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
