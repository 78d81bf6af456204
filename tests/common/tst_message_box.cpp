// The real message box: titles and captions, the button pressed as result,
// closing without a button, and the band the buttons sit on.
#include "platform/prompt/prompt.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Tests the real message box by driving it while it runs modally: showAndAct starts a polling
// timer, then calls prompt::ShowMessageBox, which blocks. The timer ticks inside the box's own
// event loop, finds the box as the active modal widget and passes it to a test's lambda. The
// lambda inspects the box and ends it by clicking, pressing a key, closing, accepting or
// rejecting, and the returned button is compared. captions and buttonWithCaption read the box's
// push buttons by position and by text.
Q_DECLARE_METATYPE(MsgKind)

namespace {

// Shows the box and, once it runs modally, hands it to act.
MsgButton showAndAct(MsgKind kind, const QString &text, MsgButtons buttons, std::function<void(QDialog *)> act,
                     MsgButton defaultButton = mbNone)
{
    // The timer must exist before the modal call, because nothing after ShowMessageBox runs until
    // the box closes. It has no parent and deletes itself with deleteLater once it has found the
    // box.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Ticks that come before the box is shown find no modal widget and wait for the next tick,
        // 10 ms later.
        if (!box)
            return;
        // Stopping before act runs keeps a later tick from handing the same box to act a second
        // time while it is still the active modal widget.
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start();
    return prompt::ShowMessageBox(ShownMessage{kind, text, buttons, defaultButton});
}

QStringList captions(QDialog *box)
{
    QStringList out;
    QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
    // findChildren does not return buttons in screen order, so they are sorted by x to give the
    // left-to-right order the data rows list. For example, Yes|No reads "&Sim", "&Não".
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    for (QPushButton *b : buttons)
        out << b->text();
    return out;
}

// Returns nullptr when no caption matches. titleCaptionsAndResult then rejects the box, so the
// modal call still returns and the test fails on clicked instead of hanging.
QPushButton *buttonWithCaption(QDialog *box, const QString &caption)
{
    for (QPushButton *b : box->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void titleCaptionsAndResult_data();
    void titleCaptionsAndResult();
    void closingCountsAsCancel_data();
    void closingCountsAsCancel();
    void buttonsSitCentredOnTheBand();
    void wideButtonsGrowTheBox();
    void textShownWithLineBreaks();
    void enterAnswersTheDefaultButton_data();
    void enterAnswersTheDefaultButton();
};

void TestMessageBox::titleCaptionsAndResult_data()
{
    QTest::addColumn<MsgKind>("kind");
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("click");
    QTest::addColumn<unsigned>("result");

    QTest::newRow("warning OK") << MsgKind::Warning << unsigned(mbOK) << "Cuidado" << QStringList{"&OK"} << "&OK"
                                << unsigned(mbOK);
    QTest::newRow("error OK") << MsgKind::Error << unsigned(mbOK) << "Erro" << QStringList{"&OK"} << "&OK"
                              << unsigned(mbOK);
    QTest::newRow("information OK") << MsgKind::Information << unsigned(mbOK) << "Informação"
                                    << QStringList{"&OK"} << "&OK" << unsigned(mbOK);
    QTest::newRow("confirm Yes No: Yes") << MsgKind::Confirmation << unsigned(mbYes | mbNo) << "Confirmar"
                                         << QStringList{"&Sim", "&Não"} << "&Sim" << unsigned(mbYes);
    QTest::newRow("confirm Yes No: No") << MsgKind::Confirmation << unsigned(mbYes | mbNo) << "Confirmar"
                                        << QStringList{"&Sim", "&Não"} << "&Não" << unsigned(mbNo);
    QTest::newRow("confirm Yes Cancel: Cancel")
        << MsgKind::Confirmation << unsigned(mbYes | mbCancel) << "Confirmar" << QStringList{"&Sim", "&Cancelar"}
        << "&Cancelar" << unsigned(mbCancel);
    QTest::newRow("abort retry ignore") << MsgKind::Error << unsigned(mbAbort | mbRetry | mbIgnore) << "Erro"
                                        << QStringList{"A&bortar", "&Repetir", "&Ignorar"} << "&Repetir"
                                        << unsigned(mbRetry);
    // 0x7FF has its eleven low bits set, and the row expects eleven captions in that order.
    QTest::newRow("every button")
        << MsgKind::Confirmation << unsigned(0x7FF) << "Confirmar"
        << QStringList{"&Sim",    "&Não",         "&OK",          "&Cancelar", "A&bortar", "&Repetir",
                       "&Ignorar", "&Todos", "Não a To&dos", "S&im a Todos", "&Ajuda"}
        << "S&im a Todos" << unsigned(mbYesToAll);
    QTest::newRow("help") << MsgKind::Information << unsigned(mbOK | mbHelp) << "Informação"
                          << QStringList{"&OK", "&Ajuda"} << "&Ajuda" << unsigned(mbHelp);
}

void TestMessageBox::titleCaptionsAndResult()
{
    QFETCH(MsgKind, kind);
    QFETCH(unsigned, buttons);
    QFETCH(QString, title);
    QFETCH(QStringList, captions);
    QFETCH(QString, click);
    QFETCH(unsigned, result);

    QString seenTitle;
    QStringList seenCaptions;
    bool clicked = false;
    const MsgButton answer = showAndAct(kind, "Texto", buttons, [&](QDialog *box) {
        seenTitle = box->windowTitle();
        seenCaptions = ::captions(box);
        // Captions and title are read before the click, because clicking ends the box and its
        // widgets can no longer be read.
        if (QPushButton *b = buttonWithCaption(box, click)) {
            clicked = true;
            b->click();
        } else {
            box->reject();
        }
    });
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenCaptions, captions);
    QVERIFY(clicked);
    QCOMPARE(unsigned(answer), result);
}

void TestMessageBox::closingCountsAsCancel_data()
{
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<bool>("escape"); // Escape key, else the close button
    // Every row expects mbCancel, even "Yes No" and "OK", whose boxes show no Cancel button;
    // closing without a button answers Cancel whatever buttons are shown.
    QTest::newRow("Yes Cancel closed") << unsigned(mbYes | mbCancel) << false;
    QTest::newRow("Yes Cancel escape") << unsigned(mbYes | mbCancel) << true;
    QTest::newRow("Yes No closed") << unsigned(mbYes | mbNo) << false;
    QTest::newRow("OK closed") << unsigned(mbOK) << false;
}

void TestMessageBox::closingCountsAsCancel()
{
    QFETCH(unsigned, buttons);
    QFETCH(bool, escape);
    const MsgButton answer = showAndAct(MsgKind::Confirmation, "Apagar?", buttons, [escape](QDialog *box) {
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close(); // what the title bar's close button does
    });
    QCOMPARE(answer, mbCancel);
}

void TestMessageBox::buttonsSitCentredOnTheBand()
{
    showAndAct(MsgKind::Confirmation, "Deseja continuar?", mbYes | mbNo, [](QDialog *box) {
        QWidget *band = box->findChild<QWidget *>("pnlButtons");
        QVERIFY(band);
        // The band is checked to be 35 px high and flush with the box's bottom edge.
        QCOMPARE(band->height(), 35);
        QCOMPARE(band->geometry().bottom(), box->rect().bottom());
        // Three pixels are sampled from a grab of the box: one 3 px inside the band's corner, one
        // on the band's left edge 10 px down, and one near the box's top-left corner, above the
        // band.
        const QImage shot = box->grab().toImage();
        const QPoint inBand = band->geometry().topLeft() + QPoint(3, 3);
        QCOMPARE(QColor(shot.pixel(inBand)), QColor(195, 218, 249));
        QCOMPARE(QColor(shot.pixel(band->geometry().topLeft() + QPoint(0, 10))), QColor(117, 162, 210));
        QCOMPARE(QColor(shot.pixel(3, 3)), QColor(Qt::white));
        const QList<QPushButton *> buttons = band->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 2);
        int left = band->width(), right = 0;
        for (QPushButton *b : buttons) {
            // With integer division, 35 / 2 - 12 = 17 - 12 = 5, so every button must sit at y 5
            // and end above the band's bottom.
            QCOMPARE(b->y(), 35 / 2 - 12);
            QVERIFY(b->geometry().bottom() < band->height());
            left = qMin(left, b->x());
            right = qMax(right, b->geometry().right());
        }
        // geometry().right() is inclusive, so band->width() - 1 - right is the free space right of
        // the last button. For example, with a band 300 wide, left 100 and right 199, the space is
        // 300 - 1 - 199 = 100, which equals left.
        QVERIFY(qAbs(left - (band->width() - 1 - right)) <= 1);
        box->reject();
    });
}

void TestMessageBox::wideButtonsGrowTheBox()
{
    int normal = 0, wide = 0, plainBox = 0, wideBox = 0;
    showAndAct(MsgKind::Confirmation, "?", mbYes | mbNo | mbAll | mbCancel | mbOK, [&](QDialog *box) {
        normal = buttonWithCaption(box, "&Todos")->width();
        plainBox = box->width();
        box->reject();
    });
    showAndAct(MsgKind::Confirmation, "?", mbYes | mbNo | mbNoToAll | mbYesToAll | mbHelp, [&](QDialog *box) {
        wide = buttonWithCaption(box, "S&im a Todos")->width();
        QCOMPARE(buttonWithCaption(box, "Não a To&dos")->width(), wide);
        QVERIFY(buttonWithCaption(box, "&Ajuda")->x() > buttonWithCaption(box, "S&im a Todos")->x());
        wideBox = box->width();
        box->reject();
    });
    QCOMPARE(wide, normal + 20);
    QCOMPARE(wideBox, plainBox + 40);
}

void TestMessageBox::textShownWithLineBreaks()
{
    showAndAct(MsgKind::Warning, "Impossível guardar!\r\nO campo: \"Nome\" encontra-se vazio!", mbOK, [](QDialog *box) {
        auto *label = box->findChild<QLabel *>("lblMessage");
        QVERIFY(label);
        // The caller's \r\n line break reaches the label as a single \n.
        QCOMPARE(label->text(), QString("Impossível guardar!\nO campo: \"Nome\" encontra-se vazio!"));
        // The label must be at least as wide as its size hint, so no part of the text is cut.
        QVERIFY(label->width() >= label->sizeHint().width());
        box->accept();
    });
}

void TestMessageBox::enterAnswersTheDefaultButton_data()
{
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<unsigned>("named"); // the caller's default, mbNone for none
    QTest::addColumn<unsigned>("result");
    QTest::newRow("none named: the first") << unsigned(mbYes | mbNo) << unsigned(mbNone) << unsigned(mbYes);
    QTest::newRow("Não named") << unsigned(mbYes | mbNo) << unsigned(mbNo) << unsigned(mbNo);
    QTest::newRow("Cancelar named") << unsigned(mbYes | mbCancel) << unsigned(mbCancel) << unsigned(mbCancel);
    QTest::newRow("Sim named") << unsigned(mbYes | mbNo) << unsigned(mbYes) << unsigned(mbYes);
    // A named default that is not among the shown buttons falls back to the first shown button,
    // here OK.
    QTest::newRow("a button not shown: the first") << unsigned(mbOK | mbCancel) << unsigned(mbNo) << unsigned(mbOK);
}

void TestMessageBox::enterAnswersTheDefaultButton()
{
    QFETCH(unsigned, buttons);
    QFETCH(unsigned, named);
    QFETCH(unsigned, result);
    QString focused;
    const MsgButton answer = showAndAct(
        MsgKind::Confirmation, "Deseja cancelar o pagamento já efectuado?", buttons,
        [&focused](QDialog *box) {
            // The focused button's caption is taken before Return is pressed, because the key
            // press ends the box.
            if (auto *b = qobject_cast<QPushButton *>(QApplication::focusWidget()))
                focused = b->text();
            QTest::keyClick(box, Qt::Key_Return);
        },
        MsgButton(named));
    QCOMPARE(unsigned(answer), result);
    // The default button also holds the focus, so a screen reader names it.
    QCOMPARE(focused.remove('&'), QStringList({"Sim", "Não", "OK", "Cancelar"})
                                      .at(result == mbYes  ? 0
                                          : result == mbNo ? 1
                                          : result == mbOK ? 2
                                                           : 3));
}

QTEST_MAIN(TestMessageBox)
#include "tst_message_box.moc"
