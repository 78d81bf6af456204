// Takes the pictures of the user manual from the program itself: a small
// club on a private test server, the windows opened as the program opens
// them, each grabbed into a PNG of few colours. Run by help-screenshots.sh.
//
//   help-screenshots FOLDER
#include "app/window_classes.h"
#include "data/data_module.h"
#include "forms/dues/dues_window.h"
#include "forms/dues/message_quotas.h"
#include "help/help_window.h"
#include "help/show_help.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_issue.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/pictures.h"
#include "ui/main/login_window.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>

namespace {

// Absolute folder set once in main; every picture is written in it as NAME.png.
QString outFolder;
// Each picture that cannot be written, and each window or receipt that does not come up, adds one;
// main then exits with 1.
int failures = 0;

void settle()
{
    // Several rounds of the event loop, so that events posted while earlier ones are handled, such
    // as layouts and repaints, are also handled before a window is grabbed.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The picture in 256 colours: a window is flat colour and text, so it
// stays sharp at a fraction of the size.
void save(QWidget &w, const QString &name)
{
    settle();
    // ThresholdDither maps each pixel to its nearest palette colour without dithering, so flat
    // areas carry no dither pattern.
    const QImage image = w.grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QString path = outFolder + QLatin1Char('/') + name + QStringLiteral(".png");
    // A null grab and a failed write both count as one failure. The run goes on with the next
    // picture.
    if (image.isNull() || !image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "help-screenshots: %s could not be written\n", qPrintable(path));
        ++failures;
        return;
    }
    // Each written picture is reported on stdout with its size in pixels.
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
}

// Field names are given as plain C strings and read as Latin-1.
void setText(ds::DataSet &t, const char *field, const QString &value) { t.setValue(QString::fromLatin1(field), value); }

// The club the pictures show; its first member's enrolment in "Vela".
struct Enrolment {
    // Zero means not yet set; makeClub tests the member for that.
    qint64 activity = 0, member = 0;
};
// Fills the fixture with one association, three payment kinds, one payment option, two activities
// and five members, all enrolled in "Vela" with twelve dues of 12.5 for the current year.
Enrolment makeClub(ModuleFixture &f)
{
    f.addAssociation(QStringLiteral("Clube Naval de Tesselmar"));
    // The association's other fields are set by editing that dataset's current record.
    ds::DataSet &a = *f->ztAssociacao;
    a.edit();
    setText(a, "nif", QStringLiteral("501234560"));
    setText(a, "morada", QStringLiteral("Doca de Recreio, Armazém 3"));
    setText(a, "codigo_postal", QStringLiteral("2750-642"));
    setText(a, "localidade", QStringLiteral("Cascais"));
    setText(a, "telefone", QStringLiteral("214830000"));
    setText(a, "email", QStringLiteral("secretaria@clubenaval.pt"));
    a.post();

    for (const char *name : {"Numerário", "Multibanco", "Transferência Bancária"}) {
        f->ztPagTipo->append();
        setText(*f->ztPagTipo, "nome", QString::fromUtf8(name));
        f->ztPagTipo->post();
    }
    f->ztPagOpcao->append();
    setText(*f->ztPagOpcao, "nome", QStringLiteral("Mensal"));
    f->ztPagOpcao->post();

    const qint64 sailing = f.addActivity(QStringLiteral("Vela"));
    f.addActivity(QStringLiteral("Natação"));
    // The current year, so the dues are those of the year the program shows when the pictures are
    // taken.
    const int year = QDate::currentDate().year();
    Enrolment first;
    const struct {
        const char *name, *number, *town, *phone;
        int monthsPaid;
    } members[] = {{"Ana Martins", "101", "Cascais", "912345678", 4},
                   {"Bruno Carvalho", "102", "Estoril", "913456789", 2},
                   {"Carla Sousa", "103", "Cascais", "914567890", 6},
                   {"Duarte Pires", "104", "Parede", "915678901", 0},
                   {"Elisa Ferreira", "105", "Alcabideche", "916789012", 12}};
    for (const auto &m : members) {
        const qint64 id = f.addMember(QString::fromUtf8(m.name));
        ds::DataSet &s = *f->ztSocio;
        s.edit();
        setText(s, "codigo_interno", QString::fromLatin1(m.number));
        setText(s, "localidade", QString::fromUtf8(m.town));
        setText(s, "telemovel", QString::fromLatin1(m.phone));
        // The sex comes from the first letter of the name: "Bruno Carvalho" and "Duarte Pires" get
        // "Masculino", the other three "Feminino".
        setText(s, "sexo",
                m.name[0] == 'B' || m.name[0] == 'D' ? QStringLiteral("Masculino") : QStringLiteral("Feminino"));
        s.post();
        f.addEnrolment(sailing, id);
        // Only the first enrolment is kept, because first.member stays 0 until it is set.
        if (!first.member)
            first = {sailing, id};
        // A month is paid when it is not after monthsPaid. With 2, January and February get 12.5
        // and March to December get 0. With 0 no month is paid, and with 12 every month is.
        for (int month = 1; month <= 12; ++month)
            f.addDue(year, month, 12.5, month <= m.monthsPaid ? 12.5 : 0);
    }
    // Back to the first member, the record that later windows open on.
    f->ztSocio->first();
    return first;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Exactly one argument is needed. A wrong call exits with 2, apart from the 1 that reports
    // failed pictures.
    if (argc != 2) {
        std::fprintf(stderr, "usage: help-screenshots FOLDER\n");
        return 2;
    }
    outFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Missing parent folders are made too.
    QDir().mkpath(outFolder);
    LoadBackgroundPicture();
    // Same font and size on every run, whatever the desktop's settings.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));

    TestInstallation::instance();
    ModuleFixture f;
    const Enrolment first = makeClub(f);
    RegisterAllWindows();
    // Questions are answered "OK"; a modal window is pictured instead of
    // waiting for the user.
    prompt::SetMessageHandler([](const ShownMessage &m) { return (m.buttons & mbOK) ? mbOK : mbNo; });
    // The name the dialog runner gives its picture. It must be set before each call that may show
    // a modal window.
    QString modalName;
    prompt::SetDialogRunner([&](QDialog &d) {
        d.show();
        save(d, modalName);
        d.hide();
        // Each dialog ends as rejected, so the code that opened it goes on as if the user had
        // cancelled.
        return int(QDialog::Rejected);
    });

    TfmMain main(f.dm());
    // Fixed size, so pictures of the main window keep the same dimensions.
    main.resize(1000, 640);
    main.show();
    settle();
    // The clock stands still, so a picture changes only with its window.
    if (auto *clock = main.findChild<QTimer *>(QStringLiteral("Timer1")))
        clock->stop();
    // Only a time at the end of the text is replaced, e.g. "... 14:32:07" becomes "... 10:00:00".
    if (auto *time = main.findChild<QLabel *>(QStringLiteral("StatusPanel1")))
        time->setText(
            time->text().replace(QRegularExpression(QStringLiteral("\\d+:\\d+:\\d+$")), QStringLiteral("10:00:00")));

    {
        // In its own block, so the login window is gone once its picture is taken.
        TfmLogin login(*f->ztUtilizadores, BackgroundPicture());
        login.show();
        save(login, QStringLiteral("entrada"));
    }

    // Not modal: the member list is pictured inside the main window.
    main.openWindow(QStringLiteral("TfmListaSocios"), false);
    save(main, QStringLiteral("janela-principal"));

    const struct {
        const char *windowClass, *picture;
    } modal[] = {{"TfmFormularioAssoc", "associacao"},      {"TfmFormularioSocio", "socio"},
                 {"TfmFormularioModalidade", "modalidade"}, {"TfmFormularioInscSocios", "inscricao"},
                 {"TfmFormularioExport", "exportar"},       {"TfmBackup", "backup"}};
    // Each window is opened modal, so the dialog runner grabs it under its paired name, e.g.
    // "TfmBackup" becomes backup.png.
    for (const auto &m : modal) {
        modalName = QString::fromLatin1(m.picture);
        main.openWindow(QString::fromLatin1(m.windowClass), true);
    }

    // A report in its preview: the member's record sheet.
    modalName = QStringLiteral("pre-visualizacao");
    // The record sheet is printed for the current record of the members' dataset.
    f->ztSocio->first();
    main.printReport(QStringLiteral("TfmQRFichaSocio"), f->ztSocio, nullptr);

    main.openWindow(QStringLiteral("TfmQuadroPag"), false);
    // A missing window, or one of another class, counts as a failure and no picture is taken.
    if (auto *dues = qobject_cast<TfmQuadroPag *>(main.windowInSlot(QStringLiteral("TfmQuadroPag")))) {
        // "Vela" is the activity whose five members have dues.
        dues->activityList()->setCurrentIndex(dues->activityList()->findText(QStringLiteral("Vela")));
        save(main, QStringLiteral("quotas"));
    } else {
        ++failures;
    }

    {
        TfmMessageQuotas prompt;
        // Next year's dues, with the amount typed with a decimal comma.
        prompt.yearEdit()->setText(QString::number(QDate::currentDate().year() + 1));
        prompt.amountEdit()->setText(QStringLiteral("150,00"));
        prompt.kindList()->setCurrentIndex(1);
        prompt.splitList()->setCurrentIndex(0);
        prompt.show();
        save(prompt, QStringLiteral("criar-quotas"));
    }

    // A receipt of the first member's paid months.
    QList<qint64> paid;
    f.selectEnrolment(first.activity, first.member);
    // Ids of the enrolment's enabled dues, in month order. The values inserted are integers from
    // the fixture.
    QSqlQuery q = f->_db.exec(QStringLiteral("SELECT id FROM quotas_socios WHERE id_modalidade = %1 AND id_socio = %2 "
                                             "AND enabled = 1 ORDER BY mes_num")
                                  .arg(first.activity)
                                  .arg(first.member));
    while (q.next())
        paid << q.value(0).toLongLong();
    modalName = QStringLiteral("recibo");
    // An empty list, or a receipt not issued, counts one failure. The receipt's own modal window
    // is grabbed as "recibo".
    if (paid.isEmpty() || ImprimirRecibo(paid) != ReceiptIssue::Issued)
        ++failures;

    // The help window itself, at a section, with a search done.
    ShowHelpAt(QStringLiteral("quotas.html#criar"));
    if (HelpWindow *help = OpenHelpWindow()) {
        help->resize(900, 560);
        help->search(QStringLiteral("quota anual"));
        // The section is opened after the search, so the picture shows that section with the
        // search done.
        help->openLink(QStringLiteral("quotas.html#criar"));
        save(*help, QStringLiteral("ajuda"));
        help->close();
    } else {
        ++failures;
    }

    main.closeWithoutQuestion();
    // Exit code 0 only when nothing failed.
    return failures == 0 ? 0 : 1;
}
