// The option choice and the value prompt, as a user works them.
#include "ui/common/message_radio.h"
#include "ui/common/message_valor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Builds the texts "Opção 1" to "Opção count"; chosenOptionIsTheResult compares chosenText against
// the same pattern.
QStringList someOptions(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString("Opção %1").arg(i + 1);
    return out;
}

// The result of findChild is dereferenced without a check, so the named label must exist.
QString labelText(QWidget &w, const char *name) { return w.findChild<QLabel *>(name)->text(); }

} // namespace

class TestPromptWindows : public QObject {
    Q_OBJECT
private slots:
    // The rows straddle the limit: up to 5 options are expected as a radio group, and from 6 as a
    // drop-down list.
    void optionsShowAsGroupOrDropDown_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("1") << 1;
        QTest::newRow("3") << 3;
        QTest::newRow("5: the group") << 5;
        QTest::newRow("6: the drop-down list") << 6;
        QTest::newRow("12") << 12;
    }
    void optionsShowAsGroupOrDropDown()
    {
        QFETCH(int, count);
        TfmMessageRadio w;
        w.options = someOptions(count);
        w.show();
        QCOMPARE(w.size(), QSize(480, 275));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        auto *group = w.findChild<QGroupBox *>("rdgOptions");
        auto *combo = w.findChild<QComboBox *>("cbxOptions");
        // With 5 options only the group may exist, with five radios and the first one checked;
        // with 6 only the list may exist.
        if (count <= 5) {
            QVERIFY(group && !combo);
            QCOMPARE(group->geometry(), QRect(35, 96, 410, 129));
            const QList<QRadioButton *> radios = group->findChildren<QRadioButton *>();
            QCOMPARE(radios.size(), count);
            for (int i = 0; i < count; ++i) {
                QCOMPARE(radios[i]->text(), w.options[i]);
                QCOMPARE(radios[i]->isChecked(), i == 0);
                // Every option is shown whole inside the group.
                QVERIFY(group->rect().contains(radios[i]->geometry()));
            }
        } else {
            QVERIFY(combo && !group);
            // The list stands at the group's x and half-way down the group's 129-pixel height: y
            // is 96 + 64 = 160.
            QCOMPARE(combo->geometry().topLeft(), QPoint(35, 96 + 129 / 2));
            QCOMPARE(combo->width(), 410);
            QVERIFY(!combo->isEditable());
            QCOMPARE(combo->count(), count);
            QCOMPARE(combo->currentIndex(), 0);
            // Each item of the list must be 18 pixels high; the last one is checked.
            QCOMPARE(combo->itemData(count - 1, Qt::SizeHintRole).toSize().height(), 18);
            // The list must end above the OK button, so the two never overlap.
            QVERIFY(combo->geometry().bottom() < w.findChild<QPushButton *>("btnOK")->y());
        }
    }

    // A question longer than a line wraps above the value, never under it.
    void aLongQuestionWrapsAboveTheValue()
    {
        TfmMessageValor valor;
        const QString question = QStringLiteral("Valor pago por Maria Albertina dos Santos Figueiredo da quota de "
                                                "Dezembro 2026 (em dívida: 1.234,50 €).");
        valor.setLine(question);
        valor.show();
        auto *line = valor.findChild<QLabel *>("lblLine");
        QCOMPARE(line->text(), question);
        QVERIFY(line->wordWrap());
        // The label must be at least as tall as word wrap needs at its width, so no wrapped line
        // is cut off.
        QVERIFY(line->height() >= line->heightForWidth(line->width()));
        QVERIFY(line->geometry().bottom() < valor.edtValue()->y());
    }

    void textsOfBothPrompts()
    {
        TfmMessageRadio radio;
        QCOMPARE(radio.windowTitle(), QString("Escolha uma das seguintes opções..."));
        QCOMPARE(labelText(radio, "lblTitle"), QString("Tesselmar - Janela de Selecção"));
        QCOMPARE(labelText(radio, "lblLine"), QString("Escolha da lista abaixo a opção desejada."));
        TfmMessageValor valor;
        QCOMPARE(valor.windowTitle(), QString("Introduza um valor..."));
        QCOMPARE(labelText(valor, "lblTitle"), QString("Tesselmar - Janela de Introdução de Valores"));
        QCOMPARE(labelText(valor, "lblLine"), QString("Introduza um valor na caixa abaixo."));
        // Both dialogs must have the same OK and Cancel texts.
        for (QDialog *d : QList<QDialog *>{&radio, &valor}) {
            QCOMPARE(d->findChild<QPushButton *>("btnOK")->text(), QString("OK"));
            QCOMPARE(d->findChild<QPushButton *>("btnCancel")->text(), QString("Cancelar"));
        }
    }

    void chosenOptionIsTheResult_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pick");
        QTest::addColumn<bool>("byEnter");
        // pick is a zero-based index into the options, and count decides the control: up to 5 a
        // group, from 6 a list.
        QTest::newRow("group, first by OK") << 3 << 0 << false;
        QTest::newRow("group, last by OK") << 5 << 4 << false;
        QTest::newRow("group, by Enter") << 4 << 2 << true;
        QTest::newRow("drop-down by OK") << 6 << 5 << false;
        QTest::newRow("drop-down by Enter") << 9 << 7 << true;
    }
    void chosenOptionIsTheResult()
    {
        QFETCH(int, count);
        QFETCH(int, pick);
        QFETCH(bool, byEnter);
        TfmMessageRadio w;
        w.options = someOptions(count);
        w.show();
        // The window must be active before keys and clicks are sent to it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWidget *target = nullptr;
        // The control that the window built decides how the option is picked: the current index is
        // set on the list, and a radio is clicked.
        if (auto *combo = w.findChild<QComboBox *>("cbxOptions")) {
            combo->setCurrentIndex(pick);
            target = combo;
        } else {
            // Radios are taken in the order findChildren returns them;
            // optionsShowAsGroupOrDropDown checks that this order matches the options.
            auto *radio = w.findChildren<QRadioButton *>()[pick];
            // On the option's mark, where a user clicks.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
            QVERIFY(radio->isChecked());
            target = radio;
        }
        // Enter in the control that has the focus must accept the dialog just as OK does.
        if (byEnter) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        } else {
            QTest::mouseClick(w.findChild<QPushButton *>("btnOK"), Qt::LeftButton);
        }
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // chosenIndex is zero-based and chosenText is the option's text, so pick 5 gives index 5
        // and "Opção 6".
        QCOMPARE(w.chosenIndex(), pick);
        QCOMPARE(w.chosenText(), QString("Opção %1").arg(pick + 1));
    }

    void cancelChoosesNothing()
    {
        TfmMessageRadio w;
        w.options = someOptions(7);
        w.show();
        QTest::mouseClick(w.findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // After Cancel, chosenIndex is -1 and chosenText is empty, even though 7 options were
        // offered.
        QCOMPARE(w.chosenIndex(), -1);
        QCOMPARE(w.chosenText(), QString());
    }

    void valueIsTypedAndConfirmed_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        // Typing "7.5" must replace the whole given "12,50" instead of adding to it.
        QTest::newRow("typing replaces the given value") << "12,50" << "7.5" << "7.5";
        QTest::newRow("given value kept") << "12,50" << "" << "12,50";
        // Of 100 typed characters only the first 80 are kept.
        QTest::newRow("at most 80 characters") << "" << QString(100, 'x') << QString(80, 'x');
    }
    void valueIsTypedAndConfirmed()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        TfmMessageValor w;
        w.setValue(initial);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit *edit = w.findChild<QLineEdit *>("edtValue");
        // QTRY_VERIFY keeps checking until the edit has the focus, which may arrive after the
        // window becomes active.
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Enter in the edit must both accept the dialog and hide it.
        QVERIFY(!w.isVisible());
        QCOMPARE(w.value(), value);
    }

    void valueCancelled()
    {
        TfmMessageValor w;
        w.setValue("3");
        w.show();
        QTest::mouseClick(w.findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestPromptWindows)
#include "tst_prompt_windows.moc"
