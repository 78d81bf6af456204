/*
 * A dialog that plans dues reminders, lets the user adjust the plan, and then runs it. The
 * constructor builds the controls, fills the activities, stored interval and the current level's
 * text from the database, and plans the first list. Every change of choice goes through
 * refreshList: plan() asks PreviewReminders, putting the members who go first, and showLines
 * redraws the grid while keeping the selected member. The typed text is compared with
 * storedSubject_ and storedOpening_, and settleText asks about it before a level change, a close
 * or a send. sendReminders settles the text and the interval, plans again, asks for confirmation,
 * and holds busy_ during RunReminders, which blocks refreshes and greys the buttons.
 */
#include "reminders/reminders_window.h"

#include "data/data_module.h"
#include "data/reminder_register.h"
#include "domain/money.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report_preview.h"
#include "reminders/reminder_history.h"
#include "reminders/reminder_run.h"
#include "reminders/statement.h"
#include "ui/common/form_helpers.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/result_window.h"
#include "ui/common/screen_fit.h"
#include "ui/common/system_services.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Used both as the window title and as the title of the progress shown during a run.
const QString Title = QStringLiteral("Avisos de Quotas");

// The order must match the header labels and the item list built in showLines; ColumnCount sizes
// the grid and the widths array.
enum Column { ColCode, ColName, ColWay, ColAmount, ColMonths, ColLast, ColumnCount };

struct Counts {
    int email = 0, letter = 0, out = 0;
};

// Any way that is neither Email nor Letter counts as left out, so the three counts always add up
// to the number of lines.
Counts countLines(const QList<ReminderLine> &lines)
{
    Counts c;
    for (const ReminderLine &l : lines) {
        if (l.way == ReminderWay::Email)
            ++c.email;
        else if (l.way == ReminderWay::Letter)
            ++c.letter;
        else
            ++c.out;
    }
    return c;
}

// For 2 e-mails, 1 letter and 1 left out this gives "2 por e-mail, 1 por carta, 1 deixado de
// fora"; only the last word changes between singular and plural.
QString countsOf(const QList<ReminderLine> &lines)
{
    const Counts c = countLines(lines);
    return QStringLiteral("%1 por e-mail, %2 por carta, %3 %4 de fora")
        .arg(c.email)
        .arg(c.letter)
        .arg(c.out)
        .arg(c.out == 1 ? QStringLiteral("deixado") : QStringLiteral("deixados"));
}

// The counts come first, then the failures one per line, then the stop, retry and notes sections,
// each after a blank line. The lines are joined with '\n'.
QString runReportText(const ReminderRunResult &r)
{
    QStringList lines;
    lines << QStringLiteral("Avisos enviados por e-mail: %1").arg(r.sent);
    lines << QStringLiteral("Cartas para imprimir: %1").arg(r.printed);
    // The letters file is given as an absolute path only when the run wrote one.
    if (!r.lettersPdf.isEmpty())
        lines << QStringLiteral("Ficheiro das cartas: %1").arg(QFileInfo(r.lettersPdf).absoluteFilePath());
    lines << QStringLiteral("Falhados: %1").arg(r.failed);
    for (const QString &f : r.failures)
        lines << QStringLiteral("  - ") + f;
    if (r.stopped)
        lines << QString() << QStringLiteral("O envio parou antes do fim: %1").arg(r.stopReason)
              << QStringLiteral("Os avisos já feitos ficaram registados; os restantes seguem num próximo envio.");
    // The retry hint appears only when at least one reminder failed.
    if (r.failed > 0)
        lines << QString() << QStringLiteral("\"Repetir falhados\" volta a avisar quem falhou.");
    // What went but was not fully kept (a mail log row not stored).
    if (!r.notes.isEmpty()) {
        lines << QString() << QStringLiteral("Notas:");
        for (const QString &note : r.notes)
            lines << QStringLiteral("  - ") + note;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The widgets must exist before the activities and the interval can be filled. Database reads
// happen only on an open connection, and a DbError is only logged, so the dialog still opens with
// "Todas" and the default interval of 30.
TfmAvisosQuotas::TfmAvisosQuotas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAvisosQuotas"));
    setWindowTitle(Title);
    buildControls();

    TDMDB *dm = DM();
    if (dm && dm->_db.isOpen()) {
        try {
            // The combo already holds "Todas" at index 0, so these additions leave the current
            // index unchanged and the connected refreshList does not fire yet.
            for (const auto &[id, name] : dm->ActivityList())
                cbxActivity_->addItem(name, id);
            storedInterval_ = ReminderIntervalDays(*dm);
        } catch (const ds::DbError &e) {
            SetLastError(QStringLiteral("TfmAvisosQuotas"), e.message());
        }
    }
    {
        // Signals are blocked while the stored value is put in, so nothing connected to the spin
        // box reacts to it as if it were a user edit.
        const QSignalBlocker quiet(sedInterval_);
        sedInterval_->setValue(storedInterval_);
    }
    // The level text is loaded before the list. refreshList returns early on a closed database and
    // leaves the grid empty.
    loadLevelText();
    refreshList();

    // The window starts at 900x600, shrunk to the free screen area minus the frame; on an area 800
    // pixels wide, the width becomes 800 minus the frame allowance.
    const QSize room = AvailableArea(parent).marginsRemoved(FrameAllowance()).size();
    resize(QSize(900, 600).boundedTo(room));
}

TfmAvisosQuotas::~TfmAvisosQuotas()
{
    // disconnect(this) drops only the connections whose receiver is this dialog; the children's
    // own connections among themselves stay.
    for (QObject *control : findChildren<QObject *>())
        control->disconnect(this);
}

// Everything but the button row sits in one body widget inside a scroll area. The signals are
// connected last, so filling the level combo here does not call levelChosen.
void TfmAvisosQuotas::buildControls()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pnlAvisos"));

    // Who.
    auto *who = new QGroupBox(QStringLiteral("Quem avisar"), body);
    who->setObjectName(QStringLiteral("gbQuem"));
    rbAll_ = new QRadioButton(QStringLiteral("Todos os que devem"), who);
    rbAll_->setObjectName(QStringLiteral("rbTodos"));
    rbAll_->setChecked(true);
    rbOlder_ = new QRadioButton(QStringLiteral("Só quem deve há pelo menos"), who);
    rbOlder_->setObjectName(QStringLiteral("rbAntigos"));
    auto *whoGroup = new QButtonGroup(who);
    whoGroup->addButton(rbAll_);
    whoGroup->addButton(rbOlder_);
    sedAge_ = new QSpinBox(who);
    sedAge_->setObjectName(QStringLiteral("sedDias"));
    // The age counts only while rbOlder_ is checked; otherwise choice() sends 0.
    sedAge_->setRange(1, 3650);
    sedAge_->setValue(90);
    sedAge_->setSuffix(QStringLiteral(" dias"));
    sedAge_->setEnabled(false);
    // Named by the choice it completes.
    sedAge_->setAccessibleName(rbOlder_->text());
    sedAge_->setToolTip(QStringLiteral("Dias desde o primeiro dia do mês em dívida mais antigo"));
    sedAge_->setAccessibleDescription(sedAge_->toolTip());
    cbxActivity_ = new QComboBox(who);
    cbxActivity_->setObjectName(QStringLiteral("cbxModalidade"));
    // The data 0 is what activity() returns for "Todas".
    cbxActivity_->addItem(QStringLiteral("Todas"), qint64(0));
    auto *activityLabel = NamedCaption(QStringLiteral("Modalidade:"), cbxActivity_, who);
    sedInterval_ = new QSpinBox(who);
    sedInterval_->setObjectName(QStringLiteral("sedIntervalo"));
    // The interval takes 0 to 365 days. Its stored value is put in by the constructor, not here.
    sedInterval_->setRange(0, 365);
    sedInterval_->setSuffix(QStringLiteral(" dias"));
    sedInterval_->setToolTip(QStringLiteral("Guardado para os próximos envios"));
    sedInterval_->setAccessibleDescription(sedInterval_->toolTip());
    auto *intervalLabel = NamedCaption(QStringLiteral("Não avisar quem foi avisado há menos de"), sedInterval_, who);
    intervalLabel->setWordWrap(true);
    chkDisabled_ = new QCheckBox(QStringLiteral("Incluir sócios desactivados"), who);
    chkDisabled_->setObjectName(QStringLiteral("chkDesactivados"));

    auto *whoLayout = new QGridLayout(who);
    whoLayout->addWidget(rbAll_, 0, 0, 1, 2);
    whoLayout->addWidget(rbOlder_, 1, 0);
    whoLayout->addWidget(sedAge_, 1, 1);
    whoLayout->addWidget(activityLabel, 2, 0);
    whoLayout->addWidget(cbxActivity_, 2, 1);
    whoLayout->addWidget(intervalLabel, 3, 0);
    whoLayout->addWidget(sedInterval_, 3, 1);
    whoLayout->addWidget(chkDisabled_, 4, 0, 1, 2);
    whoLayout->setColumnStretch(0, 1);
    whoLayout->setRowStretch(5, 1);

    // The level and its text.
    auto *text = new QGroupBox(QStringLiteral("Texto do aviso"), body);
    text->setObjectName(QStringLiteral("gbTexto"));
    cbxLevel_ = new QComboBox(text);
    cbxLevel_->setObjectName(QStringLiteral("cbxNivel"));
    // Each item carries its level number, 1 to ReminderLevels. choice() and loadLevelText read
    // that number, and levelChosen finds it again with findData.
    for (int level = 1; level <= ReminderLevels; ++level)
        cbxLevel_->addItem(ReminderLevelName(level), level);
    auto *levelLabel = NamedCaption(QStringLiteral("Nível:"), cbxLevel_, text);
    edtSubject_ = new QLineEdit(text);
    edtSubject_->setObjectName(QStringLiteral("edtAssunto"));
    // The subject is limited to 255 characters here; saveText trims it further.
    edtSubject_->setMaxLength(255);
    auto *subjectLabel = NamedCaption(QStringLiteral("Assunto:"), edtSubject_, text);
    mmOpening_ = new QPlainTextEdit(text);
    mmOpening_->setObjectName(QStringLiteral("mmTexto"));
    mmOpening_->setTabChangesFocus(true);
    // Four lines: the rest of the height goes to the list.
    mmOpening_->setFixedHeight(mmOpening_->fontMetrics().lineSpacing() * 4 + 12);
    auto *openingLabel = NamedCaption(QStringLiteral("Texto inicial:"), mmOpening_, text);
    btnSaveText_ = AddHintedButton(text, QStringLiteral("btnGuardarTexto"), QStringLiteral("Guardar texto"),
                                   QStringLiteral("Guardar o assunto e o texto deste nível para os próximos avisos"));
    btnSaveText_->setAutoDefault(false);

    auto *textLayout = new QGridLayout(text);
    textLayout->addWidget(levelLabel, 0, 0);
    textLayout->addWidget(cbxLevel_, 0, 1, Qt::AlignLeft);
    textLayout->addWidget(subjectLabel, 1, 0);
    textLayout->addWidget(edtSubject_, 1, 1);
    textLayout->addWidget(openingLabel, 2, 0, Qt::AlignTop);
    textLayout->addWidget(mmOpening_, 2, 1);
    textLayout->addWidget(btnSaveText_, 3, 1, Qt::AlignRight);
    textLayout->setColumnStretch(1, 1);
    textLayout->setRowStretch(4, 1);

    // The list.
    grid_ = new QTableWidget(0, ColumnCount, body);
    grid_->setObjectName(QStringLiteral("lvAvisos"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Nº Sócio"), QStringLiteral("Nome"), QStringLiteral("Envio"),
                                      QStringLiteral("Montante"), QStringLiteral("Meses"),
                                      QStringLiteral("Último aviso")});
    MakeRowList(*grid_);
    grid_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grid_->setMinimumHeight(110);
    // A width of 0 marks the name column, which is left to its Stretch resize mode.
    const int widths[] = {70, 0, 190, 90, 60, 95};
    for (int c = 0; c < ColumnCount; ++c)
        if (widths[c] > 0)
            grid_->setColumnWidth(c, widths[c]);
    auto *gridLabel = NamedCaption(QStringLiteral("Sócios com quotas em dívida:"), grid_, body);
    lblCounts_ = new QLabel(body);
    lblCounts_->setObjectName(QStringLiteral("lblContagem"));
    QFont bold = lblCounts_->font();
    bold.setBold(true);
    lblCounts_->setFont(bold);

    auto *top = new QHBoxLayout;
    top->addWidget(who, 1);
    top->addWidget(text, 1);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 4);
    bodyLayout->addLayout(top, 0);
    bodyLayout->addWidget(gridLabel);
    bodyLayout->addWidget(grid_, 1);
    bodyLayout->addWidget(lblCounts_);

    // A small screen scrolls the choices and the list; the buttons stay.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrForm"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    ShowFocusedWithin(*scroll);

    btnRefresh_ = AddHintedButton(this, QStringLiteral("btnActualizar"), QStringLiteral("Actualizar lista"),
                                  QStringLiteral("Ler de novo quem deve e como é avisado (F5)"));
    btnStatement_ = AddHintedButton(this, QStringLiteral("btnExtrato"), QStringLiteral("Ver extrato"),
                                    QStringLiteral("Pré-visualizar o extrato de quotas do sócio seleccionado"));
    btnSend_ = AddHintedButton(this, QStringLiteral("btnEnviar"), QStringLiteral("Enviar avisos"),
                               QStringLiteral("Enviar os e-mails e preparar as cartas da lista"));
    btnRetry_ = AddHintedButton(this, QStringLiteral("btnRepetir"), QStringLiteral("Repetir falhados"),
                                QStringLiteral("Avisar de novo só quem teve o último aviso falhado"));
    btnHelp_ = AddHintedButton(this, QStringLiteral("btnHelp"), QStringLiteral("Ajuda"),
                               QStringLiteral("Abrir ficheiro de Ajuda"));
    btnClose_ = AddHintedButton(this, QStringLiteral("btnClose"), QStringLiteral("Fechar"),
                                QStringLiteral("Fechar Janela"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 8);
    // Refresh, statement, send and retry sit on the left; help and close are pushed to the right
    // by the stretch.
    for (QPushButton *b : {btnRefresh_, btnStatement_, btnSend_, btnRetry_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnHelp_);
    buttons->addWidget(btnClose_);
    // No button answers Enter: a field's Enter must never send reminders.
    for (QPushButton *b : {btnRefresh_, btnStatement_, btnSend_, btnRetry_, btnHelp_, btnClose_})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    // A changed choice changes the list at once; the numbers when their
    // editing ends, not at every digit.
    connect(rbOlder_, &QRadioButton::toggled, this, [this](bool on) {
        sedAge_->setEnabled(on);
        refreshList();
    });
    connect(sedAge_, &QSpinBox::editingFinished, this, &TfmAvisosQuotas::refreshList);
    connect(cbxActivity_, &QComboBox::currentIndexChanged, this, &TfmAvisosQuotas::refreshList);
    connect(chkDisabled_, &QCheckBox::toggled, this, &TfmAvisosQuotas::refreshList);
    // The interval is stored before the list is refreshed. saveInterval also returns true when the
    // value is unchanged, so the list refreshes then too; after a failed save the list is left as
    // it was.
    connect(sedInterval_, &QSpinBox::editingFinished, this, [this]() {
        if (saveInterval())
            refreshList();
    });
    connect(cbxLevel_, &QComboBox::currentIndexChanged, this, &TfmAvisosQuotas::levelChosen);
    // Text edits only re-check whether "Guardar texto" can be pressed.
    connect(edtSubject_, &QLineEdit::textChanged, this, &TfmAvisosQuotas::updateButtons);
    connect(mmOpening_, &QPlainTextEdit::textChanged, this, &TfmAvisosQuotas::updateButtons);
    connect(btnSaveText_, &QPushButton::clicked, this, &TfmAvisosQuotas::saveText);
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &TfmAvisosQuotas::updateButtons);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &TfmAvisosQuotas::showStatement);
    connect(btnRefresh_, &QPushButton::clicked, this, &TfmAvisosQuotas::refreshList);
    connect(btnStatement_, &QPushButton::clicked, this, &TfmAvisosQuotas::showStatement);
    connect(btnSend_, &QPushButton::clicked, this, [this]() { sendReminders(false); });
    connect(btnRetry_, &QPushButton::clicked, this, [this]() { sendReminders(true); });
    connect(btnHelp_, &QPushButton::clicked, this, [this]() { OpenHelpFile(this); });
    connect(btnClose_, &QPushButton::clicked, this, &TfmAvisosQuotas::reject);
    // Only the refresh key is bound; save, search and print stay empty.
    AddWindowKeys(this, {.save = {}, .search = {}, .print = {}, .refresh = [this]() { refreshList(); }});
}

ReminderChoice TfmAvisosQuotas::choice(bool failedOnly) const
{
    ReminderChoice c;
    c.level = cbxLevel_->currentData().toInt();
    c.minAgeDays = rbOlder_->isChecked() ? sedAge_->value() : 0;
    c.intervalDays = sedInterval_->value();
    c.includeDisabled = chkDisabled_->isChecked();
    c.failedOnly = failedOnly;
    return c;
}

qint64 TfmAvisosQuotas::activity() const { return cbxActivity_->currentData().toLongLong(); }

QString TfmAvisosQuotas::countsText() const { return countsOf(lines_); }

// The on-screen text is compared untrimmed, while saveText stores it trimmed, so trailing spaces
// typed after a save count as a change.
bool TfmAvisosQuotas::textChanged() const
{
    return edtSubject_->text() != storedSubject_ || mmOpening_->toPlainText() != storedOpening_;
}

// Dereferences DM() and lets DbError through; every caller checks the data module and catches the
// error. stable_partition keeps the order inside each group: [A out, B goes, C goes] becomes [B,
// C, A].
QList<ReminderLine> TfmAvisosQuotas::plan(bool failedOnly) const
{
    QList<ReminderLine> planned = PreviewReminders(*DM(), choice(failedOnly), activity());
    // Those the run reaches first, then those it leaves out, each by name.
    std::stable_partition(planned.begin(), planned.end(), [](const ReminderLine &l) { return l.goes(); });
    return planned;
}

// Does nothing during a run, so F5 or the end of an edit cannot replace lines_ while RunReminders
// is working. The selected member's id is taken before the new plan, and the row with that id is
// selected again afterwards; with no row selected the id is 0.
void TfmAvisosQuotas::refreshList()
{
    TDMDB *dm = DM();
    if (busy_ || !dm || !dm->_db.isOpen())
        return;
    const qint64 selected = grid_->currentRow() >= 0 && grid_->currentRow() < lines_.size()
                                ? lines_[grid_->currentRow()].member.id
                                : 0;
    try {
        lines_ = plan(false);
    } catch (const ds::DbError &e) {
        lines_.clear();
        if (!e.connectionLost())
            ShowMessageDialog(QStringLiteral("Não foi possível ler quem tem quotas em dívida.\r\n") + e.message(),
                              MsgKind::Error, mbOK);
    }
    showLines();
    for (int row = 0; row < lines_.size(); ++row)
        if (lines_[row].member.id == selected)
            grid_->selectRow(row);
    updateButtons();
}

void TfmAvisosQuotas::showLines()
{
    const QDate today = QDate::currentDate();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter, centre = Qt::AlignCenter;
    // The selection is cleared before the row count changes, so no stale row stays selected.
    grid_->clearSelection();
    grid_->setRowCount(int(lines_.size()));
    for (int row = 0; row < lines_.size(); ++row) {
        const ReminderLine &l = lines_[row];
        const OwingMember &m = l.member;
        QList<QTableWidgetItem *> items{ReminderCell(m.code, centre),
                                        ReminderCell(m.name),
                                        ReminderCell(ReminderWayText(l, today)),
                                        ReminderCell(EuroText(FromCents(m.owedCents)), right),
                                        ReminderCell(QString::number(m.months), centre),
                                        ReminderCell(m.lastReminded.isValid() ? DateText(m.lastReminded) : QString(), centre)};
        if (l.way == ReminderWay::Email)
            items[ColWay]->setToolTip(m.email);
        for (int c = 0; c < ColumnCount; ++c) {
            // Members left out are drawn in grey in every column.
            if (!l.goes())
                items[c]->setForeground(QColor(0x70, 0x70, 0x70));
            grid_->setItem(row, c, items[c]);
        }
    }
    lblCounts_->setText(countsText());
}

void TfmAvisosQuotas::updateButtons()
{
    // Sending needs at least one e-mail or letter. Retrying is enabled even with nothing to send,
    // because it plans its own list of failed members.
    const int goes = countLines(lines_).email + countLines(lines_).letter;
    btnSend_->setEnabled(!busy_ && goes > 0);
    btnRetry_->setEnabled(!busy_);
    btnRefresh_->setEnabled(!busy_);
    // The statement needs a row that is inside lines_.
    btnStatement_->setEnabled(!busy_ && grid_->currentRow() >= 0 && grid_->currentRow() < lines_.size());
    btnSaveText_->setEnabled(!busy_ && textChanged());
}

// Falls back to DefaultReminderText when the database is closed or the read fails. The stored
// fields take whatever is shown, so textChanged() is false afterwards.
void TfmAvisosQuotas::loadLevelText()
{
    shownLevel_ = cbxLevel_->currentData().toInt();
    ReminderText text = DefaultReminderText(shownLevel_);
    if (TDMDB *dm = DM(); dm && dm->_db.isOpen()) {
        try {
            text = ReminderLevelText(*dm, shownLevel_);
        } catch (const ds::DbError &e) {
            SetLastError(QStringLiteral("TfmAvisosQuotas.loadLevelText"), e.message());
        }
    }
    storedSubject_ = text.subject;
    storedOpening_ = text.opening;
    edtSubject_->setText(text.subject);
    mmOpening_->setPlainText(text.opening);
    updateButtons();
}

// By the time this runs the combo already shows the new level. If the text was edited, the combo
// goes back to the old level with signals blocked, so it matches the text being asked about. On
// Cancel it stays there; otherwise it moves to the chosen level, again silently, and that level's
// text is loaded.
void TfmAvisosQuotas::levelChosen()
{
    // The text typed for the level left is kept or dropped as the user says
    // before the new level's text replaces it.
    const int chosen = cbxLevel_->currentIndex();
    if (textChanged()) {
        {
            const QSignalBlocker quiet(cbxLevel_);
            cbxLevel_->setCurrentIndex(cbxLevel_->findData(shownLevel_));
        }
        if (!settleText())
            return;
        const QSignalBlocker quiet(cbxLevel_);
        cbxLevel_->setCurrentIndex(chosen);
    }
    loadLevelText();
}

// Stores the trimmed subject and opening for shownLevel_, inside a transaction. An empty subject
// is refused before anything is written. After a save the fields are rewritten with the trimmed
// text, so " Aviso " is stored and shown as "Aviso" and textChanged() turns false.
bool TfmAvisosQuotas::saveText()
{
    TDMDB *dm = DM();
    if (!dm)
        return false;
    const ReminderText text{shownLevel_, edtSubject_->text().trimmed(), mmOpening_->toPlainText().trimmed()};
    if (text.subject.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Escreva o assunto do aviso."), MsgKind::Warning, mbOK);
        edtSubject_->setFocus();
        return false;
    }
    if (!dm->RunInTransaction([&]() { SaveReminderLevelText(*dm, text); },
                              QStringLiteral("Não foi possível guardar o texto do aviso.")))
        return false;
    storedSubject_ = text.subject;
    storedOpening_ = text.opening;
    edtSubject_->setText(text.subject);
    mmOpening_->setPlainText(text.opening);
    updateButtons();
    return true;
}

// Returns true without writing when there is no data module or the value equals the stored one.
// storedInterval_ changes only after a successful write, so a failed save is tried again at the
// next edit, close or send.
bool TfmAvisosQuotas::saveInterval()
{
    TDMDB *dm = DM();
    const int days = sedInterval_->value();
    if (!dm || days == storedInterval_)
        return true;
    if (!dm->RunInTransaction([&]() { SetReminderIntervalDays(*dm, days); },
                              QStringLiteral("Não foi possível guardar o intervalo entre avisos.")))
        return false;
    storedInterval_ = days;
    return true;
}

// Cancel is the default answer. Yes hands over to saveText, which can still refuse, for example an
// empty subject. No puts the stored text back.
bool TfmAvisosQuotas::settleText()
{
    if (!textChanged())
        return true;
    switch (ShowMessageDialog(
        QStringLiteral("O texto do %1 foi alterado.\r\nGuardar as alterações?").arg(ReminderLevelName(shownLevel_)),
        MsgKind::Confirmation, mbYes | mbNo | mbCancel, mbCancel)) {
    case mbYes:
        return saveText();
    case mbNo:
        edtSubject_->setText(storedSubject_);
        mmOpening_->setPlainText(storedOpening_);
        updateButtons();
        return true;
    default:
        return false;
    }
}

void TfmAvisosQuotas::reject()
{
    // Closing is ignored while a run is going.
    if (busy_)
        return;
    if (!settleText())
        return;
    // The interval is saved on closing, but a failure to save it does not keep the dialog open.
    saveInterval();
    QDialog::reject();
}

// The statement is built for the selected member, within the activity chosen in the combo.
void TfmAvisosQuotas::showStatement()
{
    const int row = grid_->currentRow();
    TDMDB *dm = DM();
    if (busy_ || !dm || row < 0 || row >= lines_.size())
        return;
    try {
        report::Layout layout = StatementLayout(*dm, lines_[row].member.id, activity());
        report::ShowPreview(layout, this);
    } catch (const ds::DbError &e) {
        if (!e.connectionLost())
            ShowMessageDialog(QStringLiteral("Não foi possível preparar o extrato.\r\n") + e.message(), MsgKind::Error,
                              mbOK);
    }
}

// The text and the interval are settled first. The list is planned again and shown, so the grid
// holds exactly the members the question counts. A run goes ahead only with at least one e-mail or
// letter, a mail account whenever there are e-mails, and a Yes.
void TfmAvisosQuotas::sendReminders(bool failedOnly)
{
    TDMDB *dm = DM();
    if (busy_ || !dm)
        return;
    // The run takes the level's text as stored.
    if (!settleText() || !saveInterval())
        return;
    const ReminderChoice chosen = choice(failedOnly);
    QList<ReminderLine> planned;
    try {
        planned = plan(failedOnly);
    } catch (const ds::DbError &e) {
        if (!e.connectionLost())
            ShowMessageDialog(QStringLiteral("Não foi possível ler quem tem quotas em dívida.\r\n") + e.message(),
                              MsgKind::Error, mbOK);
        return;
    }
    // The grid is replaced even when the send is then refused, so a retry shows only the failed
    // members it would reach.
    lines_ = planned;
    showLines();
    const Counts c = countLines(planned);
    if (c.email + c.letter == 0) {
        ShowMessageDialog(failedOnly ? QStringLiteral("Não há avisos falhados a repetir com estas escolhas.")
                                     : QStringLiteral("Não há avisos a enviar com estas escolhas."),
                          MsgKind::Information, mbOK);
        updateButtons();
        return;
    }
    // A mail account is needed only when there are e-mails; a run of letters alone goes without
    // one.
    if (c.email > 0 && !ConfiguredMailAccount(*dm)) {
        ShowMessageDialog(QStringLiteral("Há %1 avisos por e-mail, mas nenhuma conta de correio está configurada.\r\n"
                                         "Crie primeiro uma conta em Formulários > Contas Gmail.")
                              .arg(c.email),
                          MsgKind::Warning, mbOK);
        updateButtons();
        return;
    }
    // For 1 e-mail, 3 letters and 0 left out it asks "...enviar 1 aviso por e-mail e preparar 3
    // cartas para imprimir? 0 sócios ficam de fora."
    const QString question = QStringLiteral("%1: enviar %2 por e-mail e preparar %3 para imprimir?\r\n%4 %5 de fora.")
                                 .arg(ReminderLevelName(chosen.level))
                                 .arg(c.email == 1 ? QStringLiteral("1 aviso")
                                                   : QStringLiteral("%1 avisos").arg(c.email))
                                 .arg(c.letter == 1 ? QStringLiteral("1 carta")
                                                    : QStringLiteral("%1 cartas").arg(c.letter))
                                 .arg(c.out)
                                 .arg(c.out == 1 ? QStringLiteral("sócio fica") : QStringLiteral("sócios ficam"));
    // No is the default answer, so pressing Enter does not start the run.
    if (ShowMessageDialog(question, MsgKind::Confirmation, mbYes | mbNo, mbNo) != mbYes) {
        updateButtons();
        return;
    }

    busy_ = true;
    updateButtons();
    ReminderRunResult result;
    {
        // HideProgress runs when this scope ends, however it ends, and that happens before busy_
        // is cleared and the list refreshed.
        struct Hide {
            TDMDB *dm;
            ~Hide() { dm->HideProgress(); }
        } hide{dm};
        // The progress runs to the number of e-mails plus letters planned.
        WorkProgress *progress = dm->ShowProgress(Title, c.email + c.letter, true);
        if (progress)
            progress->setText(QStringLiteral("A enviar os avisos de quotas..."));
        try {
            result = RunReminders(*dm, chosen, activity(), DefaultLettersFile(), progress);
        } catch (const WorkCancelled &) {
            result.stopped = true;
            result.stopReason = CancelledText();
        } catch (const std::exception &e) {
            result.stopped = true;
            result.stopReason = QString::fromUtf8(e.what());
        }
    }
    // busy_ is cleared before refreshList, which would otherwise return without doing anything.
    busy_ = false;
    refreshList();
    ResultWindow report(QStringLiteral("fmAvisosResultado"), QStringLiteral("Avisos de Quotas - Resultado"),
                        runReportText(result), result.lettersPdf, this);
    RunModal(report);
}
