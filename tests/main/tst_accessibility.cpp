// Every window the program opens can be read by assistive technology and
// used from the keyboard: each input, list and button has a name; a
// captioned button is named by its caption with its hint as description, a
// picture-only button by its hint; a choice by its label; a date field's
// calendar button is named and reached by Tab; Tab leaves every memo; the
// print preview's tool bar speaks Portuguese.
#include "app/qt_translations.h"
#include "app/window_classes.h"
#include "mail/error_report_window.h"
#include "platform/accessible_combo.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report_preview.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/db_memo.h"
#include "ui/common/message_radio.h"
#include "ui/common/message_valor.h"
#include "ui/common/search_window.h"
#include "ui/common/window_registry.h"
#include "ui/main/info_windows.h"
#include "ui/main/login_window.h"
#include "ui/main/main_window.h"
#include "ui/main/user_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

class TestAccessibility : public QObject {
    Q_OBJECT

    static void check(QWidget &window)
    {
        window.show();
        const QStringList faults = AccessibilityFaults(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // Every page of every tab area of a window, shown in turn.
    static QStringList faultsOnEveryPage(QWidget &window)
    {
        QStringList faults = AccessibilityFaults(&window);
        for (QTabWidget *tabs : window.findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                faults << AccessibilityFaults(&window);
            }
        faults.removeDuplicates();
        return faults;
    }

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        // As the program does at start.
        LoadQtTranslations();
        NameComboBoxesByTheirLabels();
    }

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
        const QStringList faults = faultsOnEveryPage(main);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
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
        QStringList faults;
        for (const QString &name : classes) {
            std::unique_ptr<QWidget> window(CreateWindowOfClass(name, &main));
            window->show();
            for (const QString &fault : faultsOnEveryPage(*window))
                faults << name + ": " + fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // The multi-line fields of `window` (on every page of its tab areas)
    // that Tab or Shift+Tab does not leave, or where either types.
    static QStringList trappingMemos(QWidget &window, int &memos)
    {
        QStringList trapped;
        window.show();
        QApplication::setActiveWindow(&window);
        auto checkShown = [&]() {
            for (QPlainTextEdit *memo : window.findChildren<QPlainTextEdit *>()) {
                if (!memo->isVisible() || memo->isReadOnly() || trapped.contains(memo->objectName()))
                    continue;
                ++memos;
                const QString before = memo->toPlainText();
                memo->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(memo, Qt::Key_Tab);
                const bool left = !memo->hasFocus();
                memo->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
                if (!left || memo->hasFocus() || memo->toPlainText() != before)
                    trapped << memo->objectName();
            }
        };
        checkShown();
        for (QTabWidget *tabs : window.findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                checkShown();
            }
        trapped.removeDuplicates();
        return trapped;
    }

    // Tab and Shift+Tab leave every multi-line field of every window,
    // typing nothing: the fields after a memo ("Morada" of the association
    // and of the member) are reached by keyboard, and the mail's message
    // and the error report's description are left as any field.
    void tabLeavesEveryMemo()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        RegisterAllWindows();
        QStringList trapped;
        int memos = 0;
        for (const QString &name : RegisteredWindowClasses()) {
            std::unique_ptr<QWidget> window(CreateWindowOfClass(name, &main));
            for (const QString &memo : trappingMemos(*window, memos))
                trapped << name + ": " + memo;
        }
        TfmMessageErrorReport report;
        for (const QString &memo : trappingMemos(report, memos))
            trapped << "TfmMessageErrorReport: " + memo;
        QVERIFY(memos >= 6);
        QVERIFY2(trapped.isEmpty(), qPrintable(trapped.join(", ")));
    }

    // The association's and the member's fields after "Morada" follow it in
    // Tab's order.
    void fieldsAfterTheAddressAreReachedByTab_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("next");
        QTest::newRow("association") << "TfmFormularioAssoc"
                                     << "dbedtCodPostal";
        QTest::newRow("member") << "TfmFormularioSocio"
                                << "";
    }
    void fieldsAfterTheAddressAreReachedByTab()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, next);
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        RegisterAllWindows();
        std::unique_ptr<QWidget> window(CreateWindowOfClass(windowClass, &main));
        window->show();
        QApplication::setActiveWindow(window.get());
        DBMemo *address = nullptr;
        for (DBMemo *memo : window->findChildren<DBMemo *>())
            if (memo->fieldName() == QLatin1String("morada"))
                address = memo;
        QVERIFY(address);
        address->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(address, Qt::Key_Tab);
        QWidget *after = QApplication::focusWidget();
        QVERIFY(after && after != address);
        if (!next.isEmpty())
            QCOMPARE(after->objectName(), next);
        QVERIFY(!qobject_cast<QAbstractButton *>(after)); // a field, not the button panel
    }

    // The print preview: its tool bar in Portuguese, the zoom and the page
    // fields named by what they hold, every control by its rules.
    void printPreview()
    {
        report::Layout layout;
        layout.title = QStringLiteral("Lista de Sócios");
        layout.add(report::BandKind::Title, 10);
        QStringList faults, texts;
        QString zoomName, pageName;
        prompt::SetDialogRunner([&](QDialog &d) {
            d.show();
            faults = AccessibilityFaults(&d);
            for (QToolBar *bar : d.findChildren<QToolBar *>())
                for (QAction *a : bar->actions())
                    if (!a->isSeparator())
                        texts << a->text();
            if (QComboBox *zoom = d.findChild<QComboBox *>())
                zoomName = QAccessible::queryAccessibleInterface(zoom)->text(QAccessible::Name);
            for (QLineEdit *edit : d.findChildren<QLineEdit *>())
                if (!qobject_cast<QComboBox *>(edit->parentWidget()))
                    pageName = QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name);
            return int(QDialog::Rejected);
        });
        report::ShowPreview(layout);
        prompt::SetDialogRunner({});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        QCOMPARE(zoomName, QStringLiteral("Ampliação"));
        QCOMPARE(pageName, QStringLiteral("Página"));
        for (const char *english : {"Next page", "Previous page", "First page", "Last page", "Zoom in", "Zoom out",
                                    "Fit width", "Fit page", "Portrait", "Landscape", "Print", "Page setup"})
            QVERIFY2(!texts.contains(QLatin1String(english)), english);
        QVERIFY(texts.contains(QStringLiteral("Página seguinte")));
        QVERIFY(texts.contains(QStringLiteral("Imprimir")));
        QVERIFY(texts.contains(QStringLiteral("Guardar PDF")));
    }

    // Qt's own texts (file dialogs, the preview, standard buttons) come in
    // Portuguese once its catalogues are installed.
    void qtSpeaksPortuguese()
    {
        const struct {
            const char *context, *source;
        } texts[] = {{"QFileDialog", "Look in:"},
                     {"QFileDialog", "&Open"},
                     {"QPlatformTheme", "Cancel"},
                     {"QPlatformTheme", "&Yes"},
                     {"QPrintPreviewDialog", "Zoom in"}};
        for (const auto &t : texts)
            QVERIFY2(QCoreApplication::translate(t.context, t.source) != QLatin1String(t.source), t.source);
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
                    unnamed << AccessibilityFaults(box);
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
