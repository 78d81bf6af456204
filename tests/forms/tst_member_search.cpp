// The member search against the real server: a prefix of the chosen
// column, the typed text matched literally whatever it holds, its own
// query (the shared member table object never moves), and the choice as
// the member form reads it.
#include "forms/members/member_form.h"
#include "forms/members/member_search_window.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/grid_helpers.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Reads the text of one column in every grid row and sorts it, so comparisons do not depend on the
// order in which the query returns rows.
QStringList listed(TfmSearchSocio &w, int column)
{
    QStringList out;
    QAbstractItemModel *m = w.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, column)).toString();
    out.sort();
    return out;
}

// Keeps the header texts in column order, unsorted, because which column comes first is what the
// tests check.
QStringList titles(TfmSearchSocio &w)
{
    QStringList out;
    QAbstractItemModel *m = w.grid()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// Types the text key by key (QTest types only ASCII; other letters are
// inserted), so the search runs after each.
void type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    edit->setFocus();
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(edit, c.toLatin1());
        else
            edit->insert(QString(c));
    }
}

// A default, invalid nif leaves the field unset, as "Sem NIF" needs; a given nif is written to
// whatever record the shared table object is on after f.addMember, then posted.
qint64 addMember(ModuleFixture &f, const QString &name, const QVariant &nif = {})
{
    const qint64 id = f.addMember(name);
    if (nif.isValid()) {
        f->ztSocio->setValue("nif", nif);
        f->ztSocio->post();
    }
    return id;
}

} // namespace

class TestMemberSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestInstallation::instance(); }

    void opensOnNameListingEveryMember()
    {
        ModuleFixture f;
        addMember(f, "Ana");
        addMember(f, "Rui");
        TfmSearchSocio w;
        QCOMPARE(w.windowTitle(), "Pesquisa de Sócios");
        // The search window opens with 12 column choices, "Nome" selected, and lists every member
        // with no text typed.
        QCOMPARE(w.optionList()->count(), 12);
        QCOMPARE(w.optionList()->currentText(), "Nome");
        QCOMPARE(titles(w), (QStringList{"Código", "Nome"}));
        QCOMPARE(listed(w, 1), (QStringList{"Ana", "Rui"}));
        QVERIFY(!w.query()->isEditing());
        QCOMPARE(w.grid()->columnWidth(0), 100);
    }

    void prefixOfTheChosenColumn()
    {
        ModuleFixture f;
        addMember(f, "Ana", 123456789);
        addMember(f, "Rui", 129999999);
        addMember(f, "Eva", 212345678);
        addMember(f, "Sem NIF");
        // The bookmark is taken before the window opens, so the final comparison shows the search
        // ran its own query without moving the shared table.
        const QVariant cursor = f->ztSocio->bookmark();
        TfmSearchSocio w;
        // Choosing "N.I.F" makes it the first grid column; the prefix "12" matches 123456789 and
        // 129999999 but not 212345678, where 12 is not at the start, nor the member without a nif.
        w.optionList()->setCurrentText("N.I.F");
        QCOMPARE(titles(w), (QStringList{"N.I.F", "Nome"}));
        type(w.searchEdit(), "12");
        QCOMPARE(listed(w, 1), (QStringList{"Ana", "Rui"}));
        QCOMPARE(listed(w, 0), (QStringList{"123456789", "129999999"}));
        // Clearing the text lists everyone again.
        type(w.searchEdit(), "");
        // All four members return, including the one without a nif.
        QCOMPARE(listed(w, 1).size(), 4);
        // The shared member table object stayed where it was.
        QCOMPARE(f->ztSocio->bookmark(), cursor);
    }

    void textMatchedLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Each special character has a near-miss name among the members: read as a wildcard,
        // "100%" would also find "1000 Sócios" and "Sócio_" would find "SócioXUm".
        QTest::newRow("quote") << "O'" << QStringList{"O'Neil"};
        QTest::newRow("percent") << "100%" << QStringList{"100% Sócio"};
        QTest::newRow("underscore") << "Sócio_" << QStringList{"Sócio_Um"};
        QTest::newRow("backslash") << "Back\\" << QStringList{"Back\\slash"};
        QTest::newRow("asterisk") << "Star*" << QStringList{"Star*"};
        QTest::newRow("blank inside") << "Ana M" << QStringList{"Ana Maria"};
        // Blanks around the text are ignored for matching, as both names are found, while the box
        // keeps them as typed.
        QTest::newRow("blanks around") << "  Ana  " << QStringList{"Ana Maria", "Anabela"};
        // "Maria" appears inside "Ana Maria" but not at its start, so nothing is found.
        QTest::newRow("a prefix, not a part") << "Maria" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void textMatchedLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        ModuleFixture f;
        // Pairs such as "O'Neil" and "ONeil" make a quote dropped or misread show up as an extra
        // row.
        for (const char *name : {"Ana Maria", "Anabela", "O'Neil", "ONeil", "Back\\slash", "Backslash", "100% Sócio",
                                 "1000 Sócios", "Sócio_Um", "SócioXUm", "Star*", "Starry"})
            addMember(f, QString::fromUtf8(name));
        TfmSearchSocio w;
        type(w.searchEdit(), text);
        QCOMPARE(listed(w, 1), found);
        QCOMPARE(w.searchEdit()->text(), text); // what was typed stays in the box
    }

    void enterChoosesEvenWithNothingFound()
    {
        ModuleFixture f;
        const qint64 ana = addMember(f, "Ana");
        TfmSearchSocio w;
        w.show();
        type(w.searchEdit(), "An");
        // Return accepts with the one listed row, so the chosen id is Ana's.
        QTest::keyClick(w.searchEdit(), Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.chosenId().toLongLong(), ana);

        TfmSearchSocio none;
        none.show();
        type(none.searchEdit(), "zzz");
        QTest::keyClick(none.searchEdit(), Qt::Key_Return);
        QCOMPARE(none.result(), int(QDialog::Accepted));
        // A search that finds nothing still accepts, but with a null id.
        QVERIFY(none.chosenId().isNull());
    }

    void memberFormOnAnEmptyChoiceDiscardsAndStays()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 ana = addMember(f, "Ana");
        addMember(f, "Rui");
        QVERIFY(f->ztSocio->locate("id", ana));
        // The runner answers every dialog; any dialog that is not the member search is rejected,
        // and the search types "zzz" and accepts, giving the form an empty choice.
        prompt::SetDialogRunner([](QDialog &d) {
            auto *search = qobject_cast<TfmSearchSocio *>(&d);
            if (!search)
                return int(QDialog::Rejected);
            search->show();
            type(search->searchEdit(), "zzz");
            QTest::keyClick(search->searchEdit(), Qt::Key_Return);
            return search->result();
        });
        {
            TfmFormularioSocio form;
            form.show();
            // An unsaved edit is left pending on the shared table before the search button is
            // pressed.
            f->ztSocio->setValue("nome", "Ana Changed");
            form.findChild<QPushButton *>("btnSearch")->click();
            // On the empty choice the form cancels the edit and stays on Ana's record with her
            // stored name.
            QVERIFY(!f->ztSocio->isEditing());
            QCOMPARE(f->ztSocio->value("id").toLongLong(), ana);
            QCOMPARE(f->ztSocio->value("nome").toString(), "Ana");
        }
        // The runner is cleared so later tests run dialogs the default way.
        prompt::SetDialogRunner({});
        // Exactly one "Ana" row shows the discarded name never reached the database.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio WHERE nome='Ana'").toInt(), 1);
    }
};

QTEST_MAIN(TestMemberSearch)
#include "tst_member_search.moc"
