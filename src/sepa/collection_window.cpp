/*
 * Builds the direct-debit collection window, with one tab that plans and writes a new collection
 * file and one that lists saved collections and acts on them. On the first tab, changing the date,
 * month, year or activity drops any checked plan through choiceChanged. checkPlan fills plan_ from
 * PlanCollection and showPlan paints it, and createFile writes only when a check holds with no
 * blocking problem and at least one debit. On the second tab, refreshCollections reloads
 * collections_, selects the earlier collection again and lets collectionChosen load that
 * collection's lines into lines_. updateButtons then enables each action by the collection's state
 * and the chosen line. Every action that changes the database runs through RunBusy, which holds
 * busy_ while it works and is followed by a reload.
 */
#include "sepa/collection_window.h"

#include "data/data_module.h"
#include "data/sepa_mandates.h"
#include "domain/calendar_names.h"
#include "domain/identity.h"
#include "domain/money.h"
#include "domain/sepa_file.h"
#include "domain/sepa_rules.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "reminders/reminder_history.h"
#include "reminders/reminder_run.h"
#include "sepa/prenotification.h"
#include "ui/common/form_helpers.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/pictures.h"
#include "ui/common/result_window.h"
#include "ui/common/screen_fit.h"
#include "ui/common/system_services.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_services.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Used as the progress title, the window title and the start of each result window's title.
const QString Title = QStringLiteral("Cobrança por Débito Directo");

// Each enum lists the columns in the order of the headings given to NewGrid and of the cells given
// to SetRow, and its last member is the column count. DebMonths is the debits grid's stretching
// column.
enum DebitColumn { DebCode, DebName, DebDebtor, DebIban, DebSequence, DebMonths, DebAmount, DebitColumns };
// ColFile is the column that stretches, so long file paths take the spare width.
enum CollectionColumn {
    ColId,
    ColDate,
    ColState,
    ColUntil,
    ColDebits,
    ColTotal,
    ColReturned,
    ColFile,
    CollectionColumns
};
// LinName is both the stretching column and the index showLines uses to put the remittance tooltip
// on the name cell.
enum LineColumn {
    LinCode,
    LinName,
    LinDebtor,
    LinIban,
    LinSequence,
    LinAmount,
    LinState,
    LinReason,
    LinNotice,
    LineColumns
};

// Right is used for amounts and counts; Centre is used for numbers, dates, states and sequences.
const Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter, Centre = Qt::AlignCenter;

// Takes whole cents and converts them with FromCents before formatting, so 1250 cents becomes the
// money value of 12.50 shown by EuroText.
QString Euros(qint64 cents) { return EuroText(FromCents(cents)); }

QString Count(int n, const char *one, const char *many)
{
    // Only exactly 1 takes the singular: Count(1, "débito", "débitos") gives "1 débito", while
    // Count(0, …) gives "0 débitos" and Count(3, …) gives "3 débitos".
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// A read-only grid of whole rows, one selected at a time.
QTableWidget *NewGrid(const QString &name, const QStringList &headings, const QList<int> &widths, int stretch,
                      QWidget *parent)
{
    // Starts with no rows, one column per heading; callers size the rows with setRowCount each
    // time they repaint.
    auto *grid = new QTableWidget(0, int(headings.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headings);
    MakeRowList(*grid);
    // The stretch column takes whatever width is left over, which is why callers give it a width
    // of 0 in the widths list.
    grid->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    grid->setMinimumHeight(100);
    // A width of 0 or less leaves that column at its default width, and a widths list shorter than
    // the headings leaves the remaining columns at their defaults.
    for (int c = 0; c < widths.size() && c < headings.size(); ++c)
        if (widths[c] > 0)
            grid->setColumnWidth(c, widths[c]);
    return grid;
}

void SetRow(QTableWidget *grid, int row, const QList<QTableWidgetItem *> &items)
{
    // Puts the items in columns 0, 1, 2… in list order, so the list must follow the column enum.
    // The table takes ownership of each item.
    for (int c = 0; c < items.size(); ++c)
        grid->setItem(row, c, items[c]);
}

QString MonthYear(int month, int year)
{
    // A month outside 1..12 shows the year alone. MonthYear(3, 2026) gives the name of month 3, a
    // slash and 2026.
    return month >= 1 && month <= 12 ? QStringLiteral("%1/%2").arg(MonthName(month)).arg(year) : QString::number(year);
}

// The first date a collection made today can take.
QDate FirstCollectionDate(const QDate &today)
{
    // Starts from the TARGET2 business day that NextTarget2BusinessDay gives for today. If
    // CollectionDateProblem reports a problem and also fills a valid suggestion, that suggestion
    // is used instead. A problem with no valid suggestion leaves the first date.
    QDate date = NextTarget2BusinessDay(today);
    QDate suggested;
    if (!CollectionDateProblem(date, today, &suggested).isEmpty() && suggested.isValid())
        date = suggested;
    return date;
}

// Where the bank's files are looked for and written first: the user's
// documents, or the home folder when there is no documents folder (never
// the folder the program runs in).
QString BankFilesFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents path that is reported but does not exist on disk falls back to the home folder
    // just as an empty one does.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString DefaultXmlFile(const QDate &date)
{
    const QString folder = BankFilesFolder();
    // The name carries the collection date in year-month-day order: a date of 5 March 2026 gives
    // cobranca_2026-03-05.xml in the bank files folder. createFile passes it as the file chooser's
    // folder.
    return QDir(folder).filePath(QStringLiteral("cobranca_%1.xml").arg(date.toString(QStringLiteral("yyyy-MM-dd"))));
}

QString ReasonText(const QString &code)
{
    // An empty code gives empty text, so lines with no return reason show a blank cell. Otherwise
    // the cell shows the code, a dash and the text ReturnReasonText gives for that code. The same
    // text fills the return dialog's list.
    return code.isEmpty() ? QString() : QStringLiteral("%1 – %2").arg(code, ReturnReasonText(code));
}

// "email 2026-12-13" as the list shows it: "e-mail 13/12/2026".
QString NoticeText(const QString &stored)
{
    // Splitting drops empty parts, so a blank or space-only value shows nothing. Any channel other
    // than "email" is shown as stored, and a missing or unreadable second part shows the channel
    // alone.
    const QStringList parts = stored.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    const QString channel = parts[0] == QLatin1String("email") ? QStringLiteral("e-mail") : parts[0];
    const QDate on = parts.size() > 1 ? QDate::fromString(parts[1], Qt::ISODate) : QDate();
    return on.isValid() ? channel + QLatin1Char(' ') + DateText(on) : channel;
}

// Runs `work` with a busy progress shown and the window's controls held;
// a database failure is told (a lost connection has its own message).
template <class Work>
bool RunBusy(TDMDB &dm, bool &busy, const QString &text, const QString &failure, Work work)
{
    // busy is set before anything else so that the other actions, updateButtons and reject all see
    // the window as held for the whole run.
    busy = true;
    struct Done {
        TDMDB &dm;
        bool &busy;
        // Runs on every way out, whether a normal return, a caught error or an exception that
        // escapes both catches, so the progress is always hidden and busy always cleared.
        ~Done()
        {
            dm.HideProgress();
            busy = false;
        }
    } done{dm, busy};
    // A total of 0 is asked for. The returned pointer may be null, so text is set only on a real
    // progress and work must accept a null.
    WorkProgress *progress = dm.ShowProgress(Title, 0);
    if (progress)
        progress->setText(text);
    try {
        // Callers assign their results inside work, so when it throws, their earlier values stay
        // as they were and false is returned.
        work(progress);
        return true;
    } catch (const ds::DbError &e) {
        if (!e.connectionLost())
            ShowMessageDialog(failure + QStringLiteral("\r\n") + e.message(), MsgKind::Error, mbOK);
    } catch (const std::exception &e) {
        ShowMessageDialog(failure + QStringLiteral("\r\n") + QString::fromUtf8(e.what()), MsgKind::Error, mbOK);
    }
    return false;
}

// The reason and date of a returned debit.
class ReturnDialog : public QDialog {
public:
    // The label names the member, the amount and the printed IBAN of the line being returned. The
    // date starts at today and uses the program's locale in both the field and its calendar.
    ReturnDialog(const CollectionLine &line, QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("fmDevolucaoDebito"));
        setWindowTitle(QStringLiteral("Registar devolução"));
        auto *what = new QLabel(
            QStringLiteral("Débito de %1 (sócio n.º %2), %3, IBAN %4")
                .arg(line.memberName, line.memberNumber, Euros(line.amountCents), IBANPrinted(line.iban)),
            this);
        what->setObjectName(QStringLiteral("lblDebito"));
        what->setWordWrap(true);
        reason_ = new QComboBox(this);
        reason_->setObjectName(QStringLiteral("cbxMotivo"));
        // Each entry shows the code with its text but keeps the bare code as item data, which is
        // what reason() returns.
        for (const QString &code : KnownReturnReasons())
            reason_->addItem(ReasonText(code), code);
        auto *reasonLabel = NamedCaption(QStringLiteral("Motivo:"), reason_, this);
        on_ = new QDateEdit(QDate::currentDate(), this);
        on_->setObjectName(QStringLiteral("dtDevolucao"));
        on_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        on_->setCalendarPopup(true);
        on_->setLocale(ProgramLocale());
        on_->calendarWidget()->setLocale(ProgramLocale());
        SetDateEditGlyph(on_);
        auto *onLabel = NamedCaption(QStringLiteral("Data da devolução:"), on_, this);
        auto *ok = AddHintedButton(this, QStringLiteral("btnOK"), QStringLiteral("Registar"),
                                   QStringLiteral("Marcar o débito como devolvido e repor as suas quotas em dívida"));
        auto *cancel = AddHintedButton(this, QStringLiteral("btnCancel"), QStringLiteral("Cancelar"),
                                       QStringLiteral("Fechar sem registar"));
        // Cancel is the default button, so Enter in the dialog closes it without registering;
        // registering needs a click on OK.
        ok->setAutoDefault(false);
        cancel->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto *form = new QGridLayout;
        form->addWidget(reasonLabel, 0, 0);
        form->addWidget(reason_, 0, 1);
        form->addWidget(onLabel, 1, 0);
        form->addWidget(on_, 1, 1, Qt::AlignLeft);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(what);
        layout->addLayout(form);
        layout->addStretch();
        layout->addLayout(buttons);
        // The 460×180 size is shrunk to the parent's available area minus the frame allowance, so
        // the dialog stays on a small screen.
        resize(QSize(460, 180).boundedTo(AvailableArea(parent).marginsRemoved(FrameAllowance()).size()));
    }
    // Returns the stored code, not the shown text; with no reasons in the list it returns an empty
    // string.
    QString reason() const { return reason_->currentData().toString(); }
    QDate on() const { return on_->date(); }

private:
    QComboBox *reason_;
    QDateEdit *on_;
};

// Builds the text for the result window: counts of e-mails, letters and failures, the letters file
// when one was made, each failure and each note, then one closing hint.
QString PrenoticeReport(const PrenoticeResult &r)
{
    QStringList lines;
    lines << QStringLiteral("Avisos enviados por e-mail: %1").arg(r.sent);
    lines << QStringLiteral("Cartas para imprimir: %1").arg(r.printed);
    if (!r.lettersPdf.isEmpty())
        lines << QStringLiteral("Ficheiro das cartas: %1").arg(r.lettersPdf);
    lines << QStringLiteral("Falhados: %1").arg(r.failed);
    for (const QString &f : r.failures)
        lines << QStringLiteral("  - ") + f;
    for (const QString &n : r.notes)
        lines << n;
    // A stopped run takes precedence: it gets only the stop reason and the hint to run "Avisar
    // devedores…" again. The retry hint for failures is added only when the run did not stop.
    if (r.stopped)
        lines << QString() << QStringLiteral("O envio parou antes do fim: %1").arg(r.stopReason)
              << QStringLiteral("Os avisos já feitos ficaram registados; \"Avisar devedores…\" avisa os restantes.");
    else if (r.failed > 0)
        lines << QString() << QStringLiteral("\"Avisar devedores…\" volta a tentar os que falharam.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Both pages must be built before the defaults below are set and the activities added, because the
// page builders create the controls those steps use.
TfmCobrancaDebito::TfmCobrancaDebito(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCobrancaDebito"));
    setWindowTitle(Title);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pcCobranca"));
    // The new-collection page is index 0 and the collections page index 1. The refresh key and
    // showCollectionsPage depend on this order.
    tabs_->addTab(buildNewPage(), QStringLiteral("Nova cobrança"));
    tabs_->addTab(buildCollectionsPage(), QStringLiteral("Cobranças"));

    btnHelp_ = AddHintedButton(this, QStringLiteral("btnHelp"), QStringLiteral("Ajuda"),
                               QStringLiteral("Abrir ficheiro de Ajuda"));
    btnClose_ = AddHintedButton(this, QStringLiteral("btnClose"), QStringLiteral("Fechar"),
                                QStringLiteral("Fechar Janela"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 8);
    buttons->addStretch();
    buttons->addWidget(btnHelp_);
    buttons->addWidget(btnClose_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    // No button answers Enter: a field's Enter must never write or confirm.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    connect(btnHelp_, &QPushButton::clicked, this, [this]() { OpenHelpFile(this); });
    connect(btnClose_, &QPushButton::clicked, this, &TfmCobrancaDebito::reject);
    // F5 acts on the tab in view: on the new-collection tab it checks the plan again, and on the
    // collections tab it reloads the list.
    AddWindowKeys(this, {.save = {}, .search = {}, .print = {}, .refresh = [this]() {
                             if (tabs_->currentIndex() == 0)
                                 checkPlan();
                             else
                                 refreshCollections();
                         }});

    const QDate today = QDate::currentDate();
    {
        // Signals are held so setting the defaults does not call choiceChanged. The date starts at
        // the first date a collection made today can take.
        const QSignalBlocker a(dtDate_), b(cbxMonth_), c(sedYear_);
        dtDate_->setDate(FirstCollectionDate(today));
        // The months were added 1 to 12 in order, so index month − 1 selects the current month;
        // the year starts at the current year.
        cbxMonth_->setCurrentIndex(today.month() - 1);
        sedYear_->setValue(today.year());
    }
    TDMDB *dm = DM();
    // Activities are read only with an open database. A read error is recorded with SetLastError
    // and leaves "Todas" as the only entry.
    if (dm && dm->_db.isOpen()) {
        try {
            // Held so adding activities does not fire choiceChanged.
            const QSignalBlocker quiet(cbxActivity_);
            for (const auto &[id, name] : dm->ActivityList())
                cbxActivity_->addItem(name, id);
        } catch (const ds::DbError &e) {
            SetLastError(QStringLiteral("TfmCobrancaDebito"), e.message());
        }
    }
    // showPlan paints the empty plan with the hint to press "Verificar". refreshCollections does
    // nothing until the database is open.
    showPlan();
    refreshCollections();

    const QSize room = AvailableArea(parent).marginsRemoved(FrameAllowance()).size();
    // 980×640, shrunk to fit the parent's available area so the window never opens larger than the
    // screen.
    resize(QSize(980, 640).boundedTo(room));
}

TfmCobrancaDebito::~TfmCobrancaDebito()
{
    // Cuts every child's connections to this window before the base dialog deletes the children,
    // so a signal fired while they are torn down, such as a selection change, cannot reach a slot
    // of this window once its own part is gone.
    for (QObject *control : findChildren<QObject *>())
        control->disconnect(this);
}

QWidget *TfmCobrancaDebito::buildNewPage()
{
    // The page is built in a plain widget and returned inside a scroll area, so it can shrink on
    // small screens.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pnlNovaCobranca"));

    auto *what = new QGroupBox(QStringLiteral("O que cobrar"), body);
    what->setObjectName(QStringLiteral("gbCobrar"));
    dtDate_ = new QDateEdit(what);
    dtDate_->setObjectName(QStringLiteral("dtCobranca"));
    dtDate_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtDate_->setCalendarPopup(true);
    dtDate_->setLocale(ProgramLocale());
    dtDate_->calendarWidget()->setLocale(ProgramLocale());
    SetDateEditGlyph(dtDate_);
    dtDate_->setToolTip(QStringLiteral("Dia em que o banco debita as contas: um dia útil TARGET2, depois do próximo "
                                       "dia útil"));
    dtDate_->setAccessibleDescription(dtDate_->toolTip());
    auto *dateLabel = NamedCaption(QStringLiteral("Data da cobrança:"), dtDate_, what);
    cbxMonth_ = new QComboBox(what);
    cbxMonth_->setObjectName(QStringLiteral("cbxAteMes"));
    // Each month carries its number as item data, which choice() reads; the index is one less than
    // the number.
    for (int m = 1; m <= 12; ++m)
        cbxMonth_->addItem(MonthName(m), m);
    auto *untilLabel = NamedCaption(QStringLiteral("Quotas até:"), cbxMonth_, what);
    cbxMonth_->setToolTip(QStringLiteral("Cobra as quotas vencidas até ao fim deste mês"));
    cbxMonth_->setAccessibleDescription(cbxMonth_->toolTip());
    sedYear_ = new QSpinBox(what);
    sedYear_->setObjectName(QStringLiteral("sedAteAno"));
    // setChoice passes years through this range, so a year outside 2000..2100 is clamped by the
    // spin box.
    sedYear_->setRange(2000, 2100);
    sedYear_->setAccessibleName(QStringLiteral("Ano"));
    sedYear_->setToolTip(QStringLiteral("Ano do mês até ao qual se cobram as quotas"));
    sedYear_->setAccessibleDescription(sedYear_->toolTip());
    cbxActivity_ = new QComboBox(what);
    cbxActivity_->setObjectName(QStringLiteral("cbxModalidade"));
    // "Todas" carries 0, which choice() passes on as the activity when no single activity is
    // chosen; the real activities are added later with their ids as data.
    cbxActivity_->addItem(QStringLiteral("Todas"), qint64(0));
    auto *activityLabel = NamedCaption(QStringLiteral("Modalidade:"), cbxActivity_, what);
    btnCheck_ = AddHintedButton(what, QStringLiteral("btnVerificar"), QStringLiteral("Verificar"),
                                QStringLiteral("Ver o que a cobrança levaria e o que a impede (F5)"));
    btnCreate_ = AddHintedButton(what, QStringLiteral("btnCriar"), QStringLiteral("Criar ficheiro…"),
                                 QStringLiteral("Guardar a cobrança e escrever o ficheiro XML para enviar ao banco"));

    auto *whatLayout = new QGridLayout(what);
    whatLayout->addWidget(dateLabel, 0, 0);
    whatLayout->addWidget(dtDate_, 0, 1, 1, 2, Qt::AlignLeft);
    whatLayout->addWidget(untilLabel, 1, 0);
    whatLayout->addWidget(cbxMonth_, 1, 1);
    whatLayout->addWidget(sedYear_, 1, 2);
    whatLayout->addWidget(activityLabel, 2, 0);
    whatLayout->addWidget(cbxActivity_, 2, 1, 1, 2);
    whatLayout->addWidget(btnCheck_, 0, 4);
    whatLayout->addWidget(btnCreate_, 2, 4);
    // Column 3 takes the spare width, pushing the two buttons in column 4 to the right edge.
    whatLayout->setColumnStretch(3, 1);

    lblProblems_ = new QLabel(body);
    lblProblems_->setObjectName(QStringLiteral("lblProblemas"));
    lblProblems_->setWordWrap(true);
    lblProblems_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Blocking problems are shown in dark red; showPlan hides the label when there are none.
    QPalette red = lblProblems_->palette();
    red.setColor(QPalette::WindowText, QColor(0xc0, 0x00, 0x00));
    lblProblems_->setPalette(red);
    // Shown only when showPlan finds a suggested date that differs from the chosen one, with that
    // date in its caption.
    btnUseDate_ = AddHintedButton(body, QStringLiteral("btnUsarData"), QStringLiteral("Usar data"),
                                  QStringLiteral("Usar a primeira data em que a cobrança pode ser feita"));
    auto *problems = new QHBoxLayout;
    problems->addWidget(lblProblems_, 1);
    problems->addWidget(btnUseDate_, 0, Qt::AlignTop);

    // The months column is given width 0 because it is the stretch column that takes the remaining
    // space.
    gridDebits_ = NewGrid(QStringLiteral("lvDebitos"),
                          {QStringLiteral("Nº Sócio"), QStringLiteral("Nome"), QStringLiteral("Devedor"),
                           QStringLiteral("IBAN"), QStringLiteral("Sequência"), QStringLiteral("Meses"),
                           QStringLiteral("Montante")},
                          {70, 160, 160, 220, 75, 0, 95}, DebMonths, body);
    auto *debitsLabel = NamedCaption(QStringLiteral("Débitos:"), gridDebits_, body);
    lblTotals_ = new QLabel(body);
    lblTotals_->setObjectName(QStringLiteral("lblTotal"));
    QFont bold = lblTotals_->font();
    bold.setBold(true);
    lblTotals_->setFont(bold);
    mmLeftOut_ = new QPlainTextEdit(body);
    mmLeftOut_->setObjectName(QStringLiteral("mmDeFora"));
    mmLeftOut_->setReadOnly(true);
    mmLeftOut_->setTabChangesFocus(true);
    // Five lines of text plus 12 pixels for the frame and margins.
    mmLeftOut_->setFixedHeight(mmLeftOut_->fontMetrics().lineSpacing() * 5 + 12);
    mmLeftOut_->setToolTip(QStringLiteral("Sócios com quotas a cobrar que ficam de fora, e porquê: corrija-os e "
                                          "verifique de novo"));
    mmLeftOut_->setAccessibleDescription(mmLeftOut_->toolTip());
    auto *leftOutLabel = NamedCaption(QStringLiteral("Sócios deixados de fora:"), mmLeftOut_, body);

    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 4);
    bodyLayout->addWidget(what);
    bodyLayout->addLayout(problems);
    bodyLayout->addWidget(debitsLabel);
    bodyLayout->addWidget(gridDebits_, 1);
    bodyLayout->addWidget(lblTotals_);
    bodyLayout->addWidget(leftOutLabel);
    bodyLayout->addWidget(mmLeftOut_);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrNovaCobranca"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    ShowFocusedWithin(*scroll);

    // All four choice controls lead to choiceChanged, so any change drops a plan that was checked
    // for the old choice.
    connect(dtDate_, &QDateEdit::dateChanged, this, &TfmCobrancaDebito::choiceChanged);
    connect(cbxMonth_, &QComboBox::currentIndexChanged, this, &TfmCobrancaDebito::choiceChanged);
    connect(sedYear_, &QSpinBox::valueChanged, this, &TfmCobrancaDebito::choiceChanged);
    connect(cbxActivity_, &QComboBox::currentIndexChanged, this, &TfmCobrancaDebito::choiceChanged);
    connect(btnCheck_, &QPushButton::clicked, this, &TfmCobrancaDebito::checkPlan);
    connect(btnUseDate_, &QPushButton::clicked, this, &TfmCobrancaDebito::useSuggestedDate);
    // The id createFile returns is dropped here; only callers that use it need it.
    connect(btnCreate_, &QPushButton::clicked, this, [this]() { createFile(); });
    return scroll;
}

QWidget *TfmCobrancaDebito::buildCollectionsPage()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pnlCobrancas"));
    // The file column is the one that stretches, and it is given width 0.
    gridCollections_ = NewGrid(QStringLiteral("lvCobrancas"),
                               {QStringLiteral("N.º"), QStringLiteral("Data"), QStringLiteral("Estado"),
                                QStringLiteral("Quotas até"), QStringLiteral("Débitos"), QStringLiteral("Total"),
                                QStringLiteral("Devolvidos"), QStringLiteral("Ficheiro")},
                               {50, 85, 85, 120, 65, 95, 130, 0}, ColFile, body);
    auto *collectionsLabel = NamedCaption(QStringLiteral("Cobranças:"), gridCollections_, body);
    // The name column stretches; its cells also carry the remittance as a tooltip.
    gridLines_ = NewGrid(QStringLiteral("lvLinhas"),
                         {QStringLiteral("Nº Sócio"), QStringLiteral("Nome"), QStringLiteral("Devedor"),
                          QStringLiteral("IBAN"), QStringLiteral("Sequência"), QStringLiteral("Montante"),
                          QStringLiteral("Estado"), QStringLiteral("Motivo"), QStringLiteral("Pré-aviso")},
                         {70, 0, 150, 230, 75, 90, 80, 170, 110}, LinName, body);
    auto *linesLabel = NamedCaption(QStringLiteral("Débitos da cobrança:"), gridLines_, body);

    btnRefresh_ = AddHintedButton(body, QStringLiteral("btnActualizar"), QStringLiteral("Actualizar"),
                                  QStringLiteral("Ler de novo as cobranças (F5)"));
    btnConfirm_ = AddHintedButton(body, QStringLiteral("btnConfirmar"), QStringLiteral("Confirmar cobrança"),
                                  QStringLiteral("O banco cobrou: pagar as quotas dos débitos não devolvidos"));
    btnReturn_ = AddHintedButton(body, QStringLiteral("btnDevolucao"), QStringLiteral("Registar devolução…"),
                                 QStringLiteral("O banco devolveu o débito seleccionado: repor as suas quotas em "
                                                "dívida"));
    btnAnswer_ = AddHintedButton(body, QStringLiteral("btnRespostaBanco"), QStringLiteral("Ler resposta do banco…"),
                                 QStringLiteral("Registar as devoluções de um ficheiro do banco (pain.002 ou "
                                                "camt.054)"));
    btnCancel_ = AddHintedButton(body, QStringLiteral("btnAnular"), QStringLiteral("Anular cobrança"),
                                 QStringLiteral("Anular uma cobrança que não foi enviada ao banco: as quotas voltam "
                                                "a poder ser cobradas"));
    btnNotify_ = AddHintedButton(body, QStringLiteral("btnAvisar"), QStringLiteral("Avisar devedores…"),
                                 QStringLiteral("Avisar cada devedor do valor e da data do débito, por e-mail ou "
                                                "carta"));
    btnFolder_ = AddHintedButton(body, QStringLiteral("btnPasta"), QStringLiteral("Abrir pasta do ficheiro"),
                                 QStringLiteral("Abrir a pasta onde ficou o ficheiro XML da cobrança"));
    auto *buttons = new QGridLayout;
    buttons->addWidget(btnRefresh_, 0, 0);
    buttons->addWidget(btnNotify_, 0, 1);
    buttons->addWidget(btnConfirm_, 0, 2);
    buttons->addWidget(btnCancel_, 0, 3);
    buttons->addWidget(btnFolder_, 1, 0);
    buttons->addWidget(btnAnswer_, 1, 1);
    buttons->addWidget(btnReturn_, 1, 2);
    buttons->setColumnStretch(4, 1);

    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 4);
    bodyLayout->addWidget(collectionsLabel);
    bodyLayout->addWidget(gridCollections_, 2);
    bodyLayout->addLayout(buttons);
    bodyLayout->addWidget(linesLabel);
    bodyLayout->addWidget(gridLines_, 3);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrCobrancas"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    ShowFocusedWithin(*scroll);

    // Choosing a collection reloads its debits, while choosing a debit only re-enables buttons by
    // that debit's state.
    connect(gridCollections_, &QTableWidget::itemSelectionChanged, this, &TfmCobrancaDebito::collectionChosen);
    connect(gridLines_, &QTableWidget::itemSelectionChanged, this, &TfmCobrancaDebito::updateButtons);
    connect(btnRefresh_, &QPushButton::clicked, this, &TfmCobrancaDebito::refreshCollections);
    connect(btnConfirm_, &QPushButton::clicked, this, &TfmCobrancaDebito::confirmCollection);
    connect(btnReturn_, &QPushButton::clicked, this, &TfmCobrancaDebito::registerReturn);
    connect(btnAnswer_, &QPushButton::clicked, this, &TfmCobrancaDebito::readBankAnswer);
    connect(btnCancel_, &QPushButton::clicked, this, &TfmCobrancaDebito::cancelCollection);
    connect(btnNotify_, &QPushButton::clicked, this, &TfmCobrancaDebito::sendPrenotices);
    connect(btnFolder_, &QPushButton::clicked, this, &TfmCobrancaDebito::openFileFolder);
    return scroll;
}

CollectionChoice TfmCobrancaDebito::choice() const
{
    // The month and activity come from item data, not from the shown text.
    CollectionChoice c;
    c.collectionDate = dtDate_->date();
    c.untilMonth = cbxMonth_->currentData().toInt();
    c.untilYear = sedYear_->value();
    c.activity = cbxActivity_->currentData().toLongLong();
    return c;
}

void TfmCobrancaDebito::setChoice(const CollectionChoice &c)
{
    {
        // Every control is set with its signals held, so choiceChanged runs once at the end
        // instead of once per control.
        const QSignalBlocker a(dtDate_), b(cbxMonth_), d(sedYear_), e(cbxActivity_);
        dtDate_->setDate(c.collectionDate);
        // The month is clamped first: 13 becomes 12, which is index 11, December; 0 becomes
        // January.
        cbxMonth_->setCurrentIndex(qBound(1, c.untilMonth, 12) - 1);
        sedYear_->setValue(c.untilYear);
        const int activity = cbxActivity_->findData(c.activity);
        // An activity that is not in the list falls back to index 0, "Todas".
        cbxActivity_->setCurrentIndex(activity >= 0 ? activity : 0);
    }
    choiceChanged();
}

void TfmCobrancaDebito::choiceChanged()
{
    // What was checked no longer answers the choice: check again before
    // writing.
    if (!checked_ && plan_.debits.isEmpty() && plan_.leftOut.isEmpty() && plan_.blocking.isEmpty())
        return;
    plan_ = CollectionPlan();
    checked_ = false;
    showPlan();
}

void TfmCobrancaDebito::checkPlan()
{
    TDMDB *dm = DM();
    // Does nothing while another action runs or without an open database.
    if (busy_ || !dm || !dm->_db.isOpen())
        return;
    CollectionPlan planned;
    const CollectionChoice chosen = choice();
    if (!RunBusy(*dm, busy_, QStringLiteral("A verificar a cobrança…"),
                 QStringLiteral("Não foi possível verificar a cobrança."),
                 [&](WorkProgress *) { planned = PlanCollection(*dm, chosen); }))
        return;
    plan_ = planned;
    checked_ = true;
    showPlan();
}

void TfmCobrancaDebito::useSuggestedDate()
{
    // Without a valid suggestion from the last check there is no date to take.
    if (busy_ || !plan_.suggestedDate.isValid())
        return;
    // The date is set with signals held so choiceChanged does not clear and repaint the plan just
    // before checkPlan replaces it.
    const QSignalBlocker quiet(dtDate_);
    dtDate_->setDate(plan_.suggestedDate);
    checkPlan();
}

void TfmCobrancaDebito::showPlan()
{
    // The problems that stop the whole collection, with the date that can serve.
    lblProblems_->setText(plan_.blocking.join(QLatin1Char('\n')));
    lblProblems_->setVisible(!plan_.blocking.isEmpty());
    // The date is offered only when it is valid and differs from the chosen date; after it is used
    // and checked again, the button hides unless the new check suggests yet another date.
    const bool offerDate = plan_.suggestedDate.isValid() && plan_.suggestedDate != dtDate_->date();
    btnUseDate_->setText(offerDate ? QStringLiteral("Usar ") + DateText(plan_.suggestedDate)
                                   : QStringLiteral("Usar data"));
    btnUseDate_->setAccessibleName(btnUseDate_->text());
    btnUseDate_->setVisible(offerDate);

    // The grid is emptied of its selection and resized to the plan, so an empty plan clears it.
    gridDebits_->clearSelection();
    gridDebits_->setRowCount(int(plan_.debits.size()));
    for (int row = 0; row < plan_.debits.size(); ++row) {
        const PlannedDebit &d = plan_.debits[row];
        // The months column shows the remittance text; the tooltip holds it in full when the
        // column cuts it off.
        auto *months = ReminderCell(d.debit.remittance);
        months->setToolTip(d.debit.remittance);
        SetRow(gridDebits_, row,
               {ReminderCell(d.memberNumber, Centre), ReminderCell(d.memberName), ReminderCell(d.debit.debtorName),
                ReminderCell(IBANPrinted(d.debit.debtorIban)), ReminderCell(d.debit.sequence, Centre), months,
                ReminderCell(Euros(d.debit.amountCents), Right)});
    }

    // The total comes from plan_.totalCents and is not summed here: three debits with a total of
    // 4500 cents read "3 débitos, total" followed by Euros(4500).
    if (!checked_)
        lblTotals_->setText(QStringLiteral("Carregue em \"Verificar\" para ver o que a cobrança levaria."));
    else
        lblTotals_->setText(QStringLiteral("%1, total %2")
                                .arg(Count(int(plan_.debits.size()), "débito", "débitos"), Euros(plan_.totalCents)));

    QStringList leftOut;
    // Each left-out member takes one line: number, name, a colon and the reason.
    for (const LeftOutMember &m : plan_.leftOut)
        leftOut << QStringLiteral("%1 %2: %3").arg(m.memberNumber, m.memberName, m.reason);
    mmLeftOut_->setPlainText(leftOut.join(QLatin1Char('\n')));
    // Re-enables "Criar ficheiro…" and the other buttons for the plan just shown.
    updateButtons();
}

// Returns the new collection's id, or 0 whenever nothing was created.
qint64 TfmCobrancaDebito::createFile()
{
    TDMDB *dm = DM();
    if (busy_ || !dm)
        return 0;
    // An unchecked plan is checked first; the second test stops here when that check could not run
    // or failed.
    if (!checked_)
        checkPlan();
    if (!checked_)
        return 0;
    // A blocking problem stops the whole collection; the message adds the suggested date when the
    // check found one.
    if (!plan_.blocking.isEmpty()) {
        ShowMessageDialog(QStringLiteral("A cobrança não pode ser feita:\r\n") +
                              plan_.blocking.join(QStringLiteral("\r\n")) +
                              (plan_.suggestedDate.isValid()
                                   ? QStringLiteral("\r\n\r\nPode usar a data %1.").arg(DateText(plan_.suggestedDate))
                                   : QString()),
                          MsgKind::Warning, mbOK);
        return 0;
    }
    if (plan_.debits.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Não há nada a cobrar com estas escolhas: nenhum sócio com autorização de "
                                         "débito tem quotas vencidas por cobrar."),
                          MsgKind::Information, mbOK);
        return 0;
    }
    // While checked_ holds, the controls still match the plan, because any change of choice clears
    // it.
    const CollectionChoice chosen = choice();
    FileChoice where;
    where.title = QStringLiteral("Guardar o ficheiro da cobrança");
    where.filter = QStringLiteral("Ficheiro de débitos SEPA (*.xml)|*.xml");
    where.defaultSuffix = QStringLiteral("xml");
    where.folder = DefaultXmlFile(chosen.collectionDate);
    const QString file = ChooseFileToSave(where);
    // An empty path means the user cancelled the file dialog, and nothing is written.
    if (file.isEmpty())
        return 0;

    CreatedCollection created;
    if (!RunBusy(*dm, busy_, QStringLiteral("A criar a cobrança e o ficheiro…"),
                 QStringLiteral("Não foi possível criar a cobrança; nada foi guardado."),
                 [&](WorkProgress *) { created = CreateCollection(*dm, chosen, file); })) {
        // RunBusy has already cleared busy_; this only brings the buttons back in line after the
        // failure.
        updateButtons();
        return 0;
    }
    // An id of 0 means CreateCollection refused and explains why in created.error. The plan is
    // checked again so the screen follows the current data.
    if (created.id == 0) {
        ShowMessageDialog(QStringLiteral("A cobrança não foi criada e nenhum ficheiro foi escrito.\r\n") +
                              created.error,
                          MsgKind::Warning, mbOK);
        checkPlan();
        return 0;
    }
    // What was made: the list of those left out stays to be mended.
    plan_ = CollectionPlan();
    plan_.leftOut = created.plan.leftOut;
    checked_ = false;
    showPlan();
    // Replaces the hint to press "Verificar" that showPlan has just set.
    lblTotals_->setText(QStringLiteral("Cobrança %1 criada.").arg(created.id));
    refreshCollections();
    // selectRow fires the grid's selection signal, so collectionChosen loads the new collection's
    // debits.
    selectCollection(created.id);
    QString text = QStringLiteral("Cobrança %1: %2, %3\r\nFicheiro: %4")
                       .arg(created.id)
                       .arg(Count(created.debits, "débito", "débitos"), Euros(created.totalCents),
                            QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    if (!created.plan.leftOut.isEmpty())
        text += QStringLiteral("\r\n%1 de fora: veja a lista em \"Sócios deixados de fora\".")
                    .arg(Count(int(created.plan.leftOut.size()), "sócio ficou", "sócios ficaram"));
    text += QStringLiteral("\r\n\r\nEnvie o ficheiro ao banco; quando o banco cobrar, confirme a cobrança em "
                           "\"Cobranças\".");
    ShowMessageDialog(text, MsgKind::Information, mbOK);
    return created.id;
}

void TfmCobrancaDebito::refreshCollections()
{
    TDMDB *dm = DM();
    if (busy_ || !dm || !dm->_db.isOpen())
        return;
    // The selected id is taken before the reload so the same collection can be selected again
    // afterwards.
    const qint64 selected = selectedCollection();
    try {
        collections_ = Collections(*dm);
    } catch (const ds::DbError &e) {
        // On a read error the list is emptied rather than left with stale rows.
        collections_.clear();
        if (!e.connectionLost())
            ShowMessageDialog(QStringLiteral("Não foi possível ler as cobranças.\r\n") + e.message(), MsgKind::Error,
                              mbOK);
    }
    {
        // Signals are held so clearing and refilling the grid does not call collectionChosen for
        // each step; it runs once at the end.
        const QSignalBlocker quiet(gridCollections_);
        gridCollections_->clearSelection();
        gridCollections_->setRowCount(int(collections_.size()));
        for (int row = 0; row < collections_.size(); ++row) {
            const CollectionSummary &c = collections_[row];
            // A collection with returns shows their count and value: 2 returns worth 3000 cents
            // read "2 (" followed by Euros(3000) and ")".
            const QString returned = c.returned == 0
                                         ? QStringLiteral("0")
                                         : QStringLiteral("%1 (%2)").arg(c.returned).arg(Euros(c.returnedCents));
            auto *file = ReminderCell(QDir::toNativeSeparators(c.file));
            file->setToolTip(file->text());
            SetRow(gridCollections_, row,
                   {ReminderCell(QString::number(c.id), Centre), ReminderCell(DateText(c.collectionDate), Centre),
                    ReminderCell(c.state, Centre), ReminderCell(MonthYear(c.untilMonth, c.untilYear)),
                    ReminderCell(QString::number(c.debits), Right), ReminderCell(Euros(c.totalCents), Right),
                    ReminderCell(returned, Right), file});
        }
    }
    // The earlier collection is found by id; when it is gone or none was selected (id 0), the
    // first row is chosen.
    int row = 0;
    for (int i = 0; i < collections_.size(); ++i)
        if (collections_[i].id == selected)
            row = i;
    if (!collections_.isEmpty())
        gridCollections_->selectRow(row);
    // Called again explicitly because an empty list fires no selection, and the lines and buttons
    // must still follow.
    collectionChosen();
}

qint64 TfmCobrancaDebito::selectedCollection() const
{
    const int row = gridCollections_->currentRow();
    // currentRow can stay set with no selection, so both are checked along with the row range;
    // otherwise 0 is returned.
    return gridCollections_->selectionModel()->hasSelection() && row >= 0 && row < collections_.size()
               ? collections_[row].id
               : 0;
}

void TfmCobrancaDebito::selectCollection(qint64 id)
{
    // An id not in the list leaves the selection as it was.
    for (int row = 0; row < collections_.size(); ++row)
        if (collections_[row].id == id)
            gridCollections_->selectRow(row);
}

qint64 TfmCobrancaDebito::selectedLine() const
{
    const int row = gridLines_->currentRow();
    // Same rule as selectedCollection, on the debits of the chosen collection.
    return gridLines_->selectionModel()->hasSelection() && row >= 0 && row < lines_.size() ? lines_[row].id : 0;
}

void TfmCobrancaDebito::selectLine(qint64 id)
{
    // selectRow fires the lines grid's selection signal, which calls updateButtons.
    for (int row = 0; row < lines_.size(); ++row)
        if (lines_[row].id == id)
            gridLines_->selectRow(row);
}

// Index 1 is the collections tab, as added in the constructor.
void TfmCobrancaDebito::showCollectionsPage() { tabs_->setCurrentIndex(1); }

void TfmCobrancaDebito::collectionChosen()
{
    TDMDB *dm = DM();
    const qint64 id = selectedCollection();
    // The chosen debit is remembered before lines_ is cleared so it can be selected again when the
    // same collection is reloaded.
    const qint64 line = selectedLine();
    lines_.clear();
    // With no collection chosen, or on a read error, the debits grid is left empty.
    if (dm && id > 0) {
        try {
            lines_ = CollectionLines(*dm, id);
        } catch (const ds::DbError &e) {
            if (!e.connectionLost())
                ShowMessageDialog(QStringLiteral("Não foi possível ler os débitos da cobrança.\r\n") + e.message(),
                                  MsgKind::Error, mbOK);
        }
    }
    showLines();
    selectLine(line);
    updateButtons();
}

void TfmCobrancaDebito::showLines()
{
    // Held so clearing and refilling the grid does not call updateButtons part-way through.
    const QSignalBlocker quiet(gridLines_);
    gridLines_->clearSelection();
    gridLines_->setRowCount(int(lines_.size()));
    for (int row = 0; row < lines_.size(); ++row) {
        const CollectionLine &l = lines_[row];
        QList<QTableWidgetItem *> items{ReminderCell(l.memberNumber, Centre), ReminderCell(l.memberName),
                                        ReminderCell(l.debtorName),           ReminderCell(IBANPrinted(l.iban)),
                                        ReminderCell(l.sequence, Centre),     ReminderCell(Euros(l.amountCents), Right),
                                        ReminderCell(l.state, Centre),        ReminderCell(ReasonText(l.reason)),
                                        ReminderCell(NoticeText(l.prenotice))};
        items[LinName]->setToolTip(l.remittance);
        // Every cell of a returned debit is shown in the same dark red used for problems.
        if (l.state == QLatin1String(DebitReturned))
            for (QTableWidgetItem *item : items)
                item->setForeground(QColor(0xc0, 0x00, 0x00));
        SetRow(gridLines_, row, items);
    }
}

void TfmCobrancaDebito::updateButtons()
{
    btnCheck_->setEnabled(!busy_);
    // "Criar ficheiro…" stays on while no check holds, since clicking it checks first, and after a
    // check it follows plan_.canWrite().
    btnCreate_->setEnabled(!busy_ && (!checked_ || plan_.canWrite()));
    btnUseDate_->setEnabled(!busy_);
    const int row = gridCollections_->currentRow();
    // c points at the chosen collection only when there is a real selection in range; every later
    // rule treats null as "none chosen".
    const CollectionSummary *c = selectedCollection() > 0 && row >= 0 && row < collections_.size() ? &collections_[row]
                                                                                                   : nullptr;
    // Confirming, cancelling and notifying need a collection in the sent state. Reading the bank's
    // answer and registering a return accept any state but cancelled, and a return also needs a
    // debit that is not already returned.
    const bool sent = c && c->state == QLatin1String(CollectionSent);
    const bool cancelled = c && c->state == QLatin1String(CollectionCancelled);
    const int lineRow = gridLines_->currentRow();
    const bool lineOpen = selectedLine() > 0 && lineRow >= 0 && lineRow < lines_.size() &&
                          lines_[lineRow].state != QLatin1String(DebitReturned);
    btnRefresh_->setEnabled(!busy_);
    btnConfirm_->setEnabled(!busy_ && sent);
    btnCancel_->setEnabled(!busy_ && sent);
    btnNotify_->setEnabled(!busy_ && sent);
    btnAnswer_->setEnabled(!busy_ && c && !cancelled);
    btnReturn_->setEnabled(!busy_ && c && !cancelled && lineOpen);
    btnFolder_->setEnabled(!busy_ && c && !c->file.isEmpty());
}

void TfmCobrancaDebito::confirmCollection()
{
    TDMDB *dm = DM();
    const int row = gridCollections_->currentRow();
    if (busy_ || !dm || selectedCollection() == 0)
        return;
    // The summary is copied because refreshCollections below replaces collections_.
    const CollectionSummary c = collections_[row];
    const MsgButton answer = ShowMessageDialog(
        QStringLiteral("Confirmar a cobrança %1 de %2 (%3, %4)? As quotas dos débitos não devolvidos ficam pagas "
                       "em %2 por \"Débito Directo\".\r\n\r\nEmitir um recibo por sócio?\r\n"
                       "(Sim: confirma e emite os recibos; Não: confirma sem recibos; Cancelar: não confirma.)")
            .arg(c.id)
            .arg(DateText(c.collectionDate), Count(c.debits, "débito", "débitos"), Euros(c.totalCents)),
        MsgKind::Confirmation, mbYes | mbNo | mbCancel, mbCancel);
    // Yes confirms with one receipt per member, No confirms without receipts, and Cancel, the
    // default, or closing the dialog does nothing.
    if (answer != mbYes && answer != mbNo)
        return;
    ConfirmOutcome outcome;
    const bool ran = RunBusy(
        *dm, busy_, QStringLiteral("A confirmar a cobrança…"),
        QStringLiteral("Não foi possível confirmar a cobrança; nada foi alterado."),
        [&](WorkProgress *progress) { outcome = ConfirmCollection(*dm, c.id, answer == mbYes, progress); });
    // The list is reloaded whether or not the work ran, so the shown states match the database.
    refreshCollections();
    if (!ran)
        return;
    // A refusal means ConfirmCollection declined and explains why; nothing further is reported.
    if (!outcome.refusal.isEmpty()) {
        ShowMessageDialog(QStringLiteral("A cobrança %1 não foi confirmada.\r\n").arg(c.id) + outcome.refusal,
                          MsgKind::Warning, mbOK);
        return;
    }
    QStringList text{QStringLiteral("Cobrança %1 confirmada.").arg(c.id),
                     QStringLiteral("Quotas pagas: %1").arg(outcome.paidDues),
                     QStringLiteral("Sócios: %1").arg(outcome.members),
                     QStringLiteral("Recibos emitidos: %1").arg(outcome.receipts)};
    if (!outcome.notes.isEmpty())
        text << QString() << outcome.notes;
    ResultWindow report(QStringLiteral("fmCobrancaResultado"), Title + QStringLiteral(" - Confirmação"),
                        text.join(QLatin1Char('\n')), QString(), this);
    RunModal(report);
}

void TfmCobrancaDebito::offerRevoking(const QList<ReturnOutcome> &returned, const QDate &on)
{
    // Goes through the returned debits one at a time; each one whose reason suggests revoking, and
    // that has a mandate id above 0, gets its own question with No as the default.
    TDMDB *dm = DM();
    for (const ReturnOutcome &r : returned) {
        if (!r.suggestRevoking || r.mandate <= 0)
            continue;
        if (ShowMessageDialog(QStringLiteral("O débito de %1 foi devolvido: %2.\r\nEste motivo indica que a "
                                             "autorização de débito já não serve.\r\nRevogar a autorização?")
                                  .arg(r.memberName, r.reasonText),
                              MsgKind::Confirmation, mbYes | mbNo, mbNo) != mbYes)
            continue;
        try {
            // The mandate is revoked as of the return date. A database error is told for that
            // member only, and the loop goes on to the rest.
            RevokeMandate(*dm, r.mandate, on);
        } catch (const ds::DbError &e) {
            if (!e.connectionLost())
                ShowMessageDialog(
                    QStringLiteral("Não foi possível revogar a autorização de %1.\r\n").arg(r.memberName) + e.message(),
                    MsgKind::Error, mbOK);
        }
    }
}

void TfmCobrancaDebito::registerReturn()
{
    TDMDB *dm = DM();
    const int row = gridLines_->currentRow();
    if (busy_ || !dm || selectedLine() == 0)
        return;
    // The line is copied because the reload after the return replaces lines_.
    const CollectionLine line = lines_[row];
    ReturnDialog dialog(line, this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const QString reason = dialog.reason();
    const QDate on = dialog.on();
    ReturnOutcome outcome;
    const bool ran = RunBusy(*dm, busy_, QStringLiteral("A registar a devolução…"),
                             QStringLiteral("Não foi possível registar a devolução; nada foi alterado."),
                             [&](WorkProgress *) { outcome = ReturnDebit(*dm, line.id, reason, on); });
    refreshCollections();
    if (!ran)
        return;
    if (!outcome.refusal.isEmpty()) {
        ShowMessageDialog(QStringLiteral("A devolução não foi registada.\r\n") + outcome.refusal, MsgKind::Warning,
                          mbOK);
        return;
    }
    ShowMessageDialog(QStringLiteral("Débito de %1 devolvido: %2.\r\nAs suas quotas voltaram a ficar em dívida.")
                          .arg(outcome.memberName.isEmpty() ? line.memberName : outcome.memberName, outcome.reasonText),
                      MsgKind::Information, mbOK);
    // The return date from the dialog also serves as the revocation date.
    offerRevoking({outcome}, on);
    // The returned debit is selected again after the reload.
    selectLine(line.id);
}

void TfmCobrancaDebito::readBankAnswer()
{
    TDMDB *dm = DM();
    const qint64 id = selectedCollection();
    if (busy_ || !dm || id == 0)
        return;
    FileChoice which;
    which.title = QStringLiteral("Resposta do banco");
    which.filter = QStringLiteral("Ficheiros do banco (*.xml)|*.xml");
    which.defaultSuffix = QStringLiteral("xml");
    which.folder = BankFilesFolder();
    const QString path = ChooseFileToOpen(which);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageDialog(QStringLiteral("Não foi possível ler o ficheiro %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()),
                          MsgKind::Warning, mbOK);
        return;
    }
    QString error;
    // The whole file is read and parsed at once. An empty result with no error means the file
    // lists no returns (information); with an error it means the file could not be read (warning).
    const QList<ReturnedDebit> answer = ReadBankAnswer(file.readAll(), &error);
    if (answer.isEmpty()) {
        ShowMessageDialog(error.isEmpty() ? QStringLiteral("O ficheiro do banco não indica nenhum débito devolvido.")
                                          : QStringLiteral("O ficheiro não foi lido.\r\n") + error,
                          error.isEmpty() ? MsgKind::Information : MsgKind::Warning, mbOK);
        return;
    }
    // Today serves as the date of every return read from the file and as the revocation date
    // offered afterwards.
    const QDate today = QDate::currentDate();
    AnswerOutcome outcome;
    const bool ran = RunBusy(*dm, busy_, QStringLiteral("A registar as devoluções…"),
                             QStringLiteral("Não foi possível registar a resposta do banco; nada foi alterado."),
                             [&](WorkProgress *) { outcome = ApplyBankAnswer(*dm, id, answer, today); });
    refreshCollections();
    if (!ran)
        return;
    if (!outcome.refusal.isEmpty()) {
        ShowMessageDialog(QStringLiteral("A resposta do banco não foi registada.\r\n") + outcome.refusal,
                          MsgKind::Warning, mbOK);
        return;
    }
    QStringList text{QStringLiteral("Débitos devolvidos: %1").arg(outcome.returned.size())};
    for (const ReturnOutcome &r : outcome.returned)
        text << QStringLiteral("  - %1: %2").arg(r.memberName, r.reasonText);
    // Entries in the answer that match no open debit of this collection are counted and listed,
    // not registered.
    if (!outcome.unmatched.isEmpty()) {
        text << QString()
             << QStringLiteral("Não correspondem a débitos por devolver desta cobrança: %1")
                    .arg(outcome.unmatched.size());
        for (const QString &u : outcome.unmatched)
            text << QStringLiteral("  - ") + u;
    }
    ResultWindow report(QStringLiteral("fmCobrancaResultado"), Title + QStringLiteral(" - Resposta do banco"),
                        text.join(QLatin1Char('\n')), QString(), this);
    RunModal(report);
    offerRevoking(outcome.returned, today);
}

void TfmCobrancaDebito::cancelCollection()
{
    TDMDB *dm = DM();
    const int row = gridCollections_->currentRow();
    if (busy_ || !dm || selectedCollection() == 0)
        return;
    // The summary is copied because refreshCollections below replaces collections_.
    const CollectionSummary c = collections_[row];
    if (ShowMessageDialog(
            QStringLiteral("Anular a cobrança %1 de %2 (%3, %4)?\r\nFaça-o só se o ficheiro não foi "
                           "enviado ao banco ou o banco o recusou: as quotas voltam a poder ser "
                           "cobradas.")
                .arg(c.id)
                .arg(DateText(c.collectionDate), Count(c.debits, "débito", "débitos"), Euros(c.totalCents)),
            MsgKind::Confirmation, mbYes | mbNo, mbNo) != mbYes)
        return;
    QString refusal;
    const bool ran = RunBusy(*dm, busy_, QStringLiteral("A anular a cobrança…"),
                             QStringLiteral("Não foi possível anular a cobrança; nada foi alterado."),
                             [&](WorkProgress *) { refusal = CancelCollection(*dm, c.id); });
    refreshCollections();
    if (!ran)
        return;
    if (!refusal.isEmpty())
        ShowMessageDialog(QStringLiteral("A cobrança %1 não foi anulada.\r\n").arg(c.id) + refusal, MsgKind::Warning,
                          mbOK);
    else
        ShowMessageDialog(QStringLiteral("Cobrança %1 anulada: as suas quotas voltam a poder ser cobradas.").arg(c.id),
                          MsgKind::Information, mbOK);
}

void TfmCobrancaDebito::sendPrenotices()
{
    TDMDB *dm = DM();
    const qint64 id = selectedCollection();
    if (busy_ || !dm || id == 0)
        return;
    // The notices are planned outside RunBusy. A read error ends the action here, and a refusal
    // from the plan is shown as a warning.
    PrenoticePlan planned;
    try {
        planned = PlanPrenotices(*dm, id);
    } catch (const ds::DbError &e) {
        if (!e.connectionLost())
            ShowMessageDialog(QStringLiteral("Não foi possível ler os débitos da cobrança.\r\n") + e.message(),
                              MsgKind::Error, mbOK);
        return;
    }
    if (!planned.refusal.isEmpty()) {
        ShowMessageDialog(planned.refusal, MsgKind::Warning, mbOK);
        return;
    }
    // Debtors told before are not counted in email or letter, so a sum of 0 means everyone has
    // already been told.
    if (planned.email + planned.letter == 0) {
        ShowMessageDialog(QStringLiteral("Todos os devedores desta cobrança já foram avisados."), MsgKind::Information,
                          mbOK);
        return;
    }
    std::optional<MailAccount> account;
    // A mail account is needed only when some notices go by e-mail; a database error while reading
    // it counts as no account.
    if (planned.email > 0) {
        try {
            account = ConfiguredMailAccount(*dm);
        } catch (const ds::DbError &) {
        }
        if (!account) {
            ShowMessageDialog(QStringLiteral("Há %1 devedores a avisar por e-mail, mas nenhuma conta de correio está "
                                             "configurada.\r\nCrie primeiro uma conta em Formulários > Contas Gmail.")
                                  .arg(planned.email),
                              MsgKind::Warning, mbOK);
            return;
        }
    }
    QString question = QStringLiteral("Avisar os devedores da cobrança %1: %2 por e-mail e %3 para imprimir?")
                           .arg(id)
                           .arg(Count(planned.email, "aviso", "avisos"), Count(planned.letter, "carta", "cartas"));
    if (planned.toldBefore > 0)
        question += QStringLiteral("\r\n%1 já avisados antes não são avisados de novo.")
                        .arg(Count(planned.toldBefore, "devedor", "devedores"));
    if (ShowMessageDialog(question, MsgKind::Confirmation, mbYes | mbNo, mbNo) != mbYes)
        return;

    // busy_ is set by hand rather than through RunBusy because this run shows a progress sized to
    // the number of notices and opened with a third argument of true. updateButtons greys the
    // controls before it starts.
    busy_ = true;
    updateButtons();
    PrenoticeResult result;
    {
        struct Hide {
            TDMDB *dm;
            // Hides the progress on leaving the block, whether the send ended normally or was
            // caught below.
            ~Hide() { dm->HideProgress(); }
        } hide{dm};
        WorkProgress *progress = dm->ShowProgress(Title, planned.email + planned.letter, true);
        if (progress)
            progress->setText(QStringLiteral("A avisar os devedores…"));
        try {
            result = SendPrenotices(*dm, id, QString(), progress, account);
        } catch (const WorkCancelled &) {
            result.stopped = true;
            result.stopReason = CancelledText();
        } catch (const std::exception &e) {
            result.stopped = true;
            result.stopReason = QString::fromUtf8(e.what());
        }
    }
    // busy_ is cleared only after the block, once the progress is gone; refreshCollections then
    // reloads the states and re-enables the buttons.
    busy_ = false;
    refreshCollections();
    // The letters file is passed to the result window along with the report text.
    ResultWindow report(QStringLiteral("fmCobrancaResultado"), Title + QStringLiteral(" - Avisos aos devedores"),
                        PrenoticeReport(result), result.lettersPdf, this);
    RunModal(report);
}

void TfmCobrancaDebito::openFileFolder()
{
    const int row = gridCollections_->currentRow();
    if (busy_ || selectedCollection() == 0)
        return;
    const QString file = collections_[row].file;
    // The path recorded when the file was written is checked first; a moved or deleted file is
    // told instead of opening a folder.
    if (!QFileInfo::exists(file)) {
        ShowMessageDialog(QStringLiteral("O ficheiro da cobrança já não está onde foi escrito:\r\n%1")
                              .arg(QDir::toNativeSeparators(file)),
                          MsgKind::Warning, mbOK);
        return;
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!OpenDocument(folder))
        ShowMessageDialog(QStringLiteral("Não foi possível abrir a pasta:\r\n") + QDir::toNativeSeparators(folder),
                          MsgKind::Warning, mbOK);
}

void TfmCobrancaDebito::reject()
{
    // While an action runs, Close, Escape and closing the window are all ignored, so the window
    // stays open until busy_ is cleared.
    if (busy_)
        return;
    QDialog::reject();
}
