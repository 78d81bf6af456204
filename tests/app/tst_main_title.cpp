// The main window's title names the association as soon as its name is
// saved, never a name still being typed, and follows the stored name when
// the table is read again (as after a restore).
#include "platform/globals.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/main/main_window.h"

#include <QTest>

class TestMainTitle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void titleFollowsTheSavedName()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        ds::DataSet &association = *f->ztAssociacao;
        QCOMPARE(main.windowTitle(), "Tesselmar - ");

        // The first save of a new club.
        association.append();
        association.setValue("nome", "Clube Naval");
        QCOMPARE(main.windowTitle(), "Tesselmar - ");
        QVERIFY(association.post());
        QCOMPARE(main.windowTitle(), "Tesselmar - Clube Naval");
        QCOMPARE(AssociationName, "Clube Naval");

        // A rename typed and cancelled leaves the title; saved, it shows.
        association.edit();
        association.setValue("nome", "Outro Nome");
        QCOMPARE(main.windowTitle(), "Tesselmar - Clube Naval");
        association.cancel();
        QCOMPARE(main.windowTitle(), "Tesselmar - Clube Naval");
        association.edit();
        association.setValue("nome", "Clube Naval de São Martinho");
        QVERIFY(association.post());
        QCOMPARE(main.windowTitle(), "Tesselmar - Clube Naval de São Martinho");

        // The stored name changed elsewhere (a restore) shows once the
        // table is read again.
        f->_db.exec("UPDATE associacao SET nome = 'Associação Restaurada'");
        association.refresh();
        QCOMPARE(main.windowTitle(), "Tesselmar - Associação Restaurada");
    }
};

QTEST_MAIN(TestMainTitle)
#include "tst_main_title.moc"
