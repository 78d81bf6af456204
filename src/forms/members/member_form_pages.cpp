// The layout of the member form: the "Geral" page with the member's
// fields and photo, the family page, the enrolment page, the reminders
// page, the consents page and the page of changes to personal data.
#include "forms/members/member_form.h"

#include "data/data_module.h"
#include "forms/members/member_changes_grid.h"
#include "reminders/reminder_history.h"
#include "ui/common/data_widgets.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/pictures.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Text colour handed to SetupGridColumns for the columns of every list grid built here.
const QColor Navy(0, 0, 128);
// Default field height for placed(); captions from addLabel are 20 high at the field's top plus 3,
// so they sit vertically centred on a 24-pixel field.
const int RowHeight = 24;

// Lets through the digits, Backspace, Tab and Enter typed into the
// identity-number edits; every other character is swallowed. Keys that
// type nothing (arrows, Delete) and shortcuts pass.
class DigitKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key press; everything else goes on to the edit. Only key presses
    // that carry text are checked, so keys with no text (arrows, Home, function keys) always pass.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            // With Ctrl, Alt or Meta held the key counts as a shortcut and is let through
            // untouched, so edit shortcuts such as copy or select-all keep working.
            const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (!shortcut && !text.isEmpty()) {
                const QChar c = text.at(0);
                // Only the first character of the key's text is tested; Backspace, Tab, carriage
                // return and line feed are accepted next to the ten digits.
                const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b') ||
                                     c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
                // A refused character is dropped only when printable; control characters such as
                // Escape still reach the edit. Typing "a" or "-" is swallowed, typing "7" passes.
                if (!allowed && c.isPrint())
                    return true;
            }
        }
        // The base class decides for every event not swallowed above.
        return QObject::eventFilter(watched, event);
    }
};

// A caption at the left of its field, as the field's buddy.
QLabel *addLabel(QWidget *page, const QString &caption, QWidget *field, int left, int width)
{
    // The caption is placed 3 pixels below the field's top with its own left and width, so the
    // field must already have its geometry when this is called. setBuddy links the caption to that
    // field.
    auto *label = new QLabel(caption, page);
    label->setGeometry(left, field->y() + 3, width, 20);
    label->setBuddy(field);
    return label;
}

// Gives a new widget its object name and geometry in one step and hands back the same pointer with
// its own type, so construction, naming and placing fit in one expression.
template <class W> W *placed(W *widget, const QString &name, int left, int top, int width, int height = RowHeight)
{
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A heading band like the record window's, inside a page.
QLabel *pageHeading(QWidget *page, const QString &text, int left, int top, int width)
{
    // The band gets a fixed object name and its own style sheet, so its look does not depend on
    // any style set on the page.
    auto *band = new QLabel(text, page);
    band->setObjectName(QStringLiteral("lblHeading"));
    band->setGeometry(left, top, width, 24);
    band->setStyleSheet(QStringLiteral("QLabel { background: rgb(195,218,249); border: 1px solid rgb(117,162,210);"
                                       " color: navy; font-weight: bold; padding-left: 6px; }"));
    return band;
}

// Shared by the two family lists and the enrolment list: a grid bound to the given data set, with
// a row indicator, columns set from the three parallel lists (caption, field name, width) in Navy
// Tahoma 9, and the last column stretched to fill the grid's width.
DataGrid *listGrid(QWidget *page, const QString &name, const QString &accessibleName, ds::DataSet *set,
                   const QStringList &captions, const QStringList &fields, const QVector<int> &widths)
{
    auto *grid = new DataGrid(page);
    grid->setObjectName(name);
    grid->setAccessibleName(accessibleName);
    grid->setRowIndicator(true);
    grid->setDataSet(set);
    SetupGridColumns(grid, captions, fields, widths, Navy, QStringLiteral("Tahoma"), 9);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// "Novo", "Editar", "Apagar" under a list, right-aligned, tagged 1, 2, 3.
QList<QPushButton *> listButtons(QWidget *page, const QString &suffix, int right, int top)
{
    // The three buttons are 90 wide on a 96 step and end exactly at `right`. With right 630:
    // "Novo" at 630 − 288 + 6 = 348, "Editar" at 444, "Apagar" at 540, whose right edge is 540 +
    // 90 = 630.
    QList<QPushButton *> out;
    const char *captions[] = {"Novo", "Editar", "Apagar"};
    const char *names[] = {"btnNew", "btnEdit", "btnDelete"};
    const char *hints[] = {"Novo Registo", "Editar Registo", "Apagar Registo"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]), page);
        b->setObjectName(QString::fromLatin1(names[i]) + suffix);
        b->setToolTip(QString::fromUtf8(hints[i]));
        // The tag (1, 2, 3) is what the click handlers pass to familyCommand or enrolmentCommand,
        // which read 1 as new, 2 as edit and 3 as remove.
        b->setProperty("tag", i + 1);
        // Not auto-default, so focusing one of these buttons does not make it the button that
        // Enter presses.
        b->setAutoDefault(false);
        b->setGeometry(right - (3 - i) * 96 + 6, top, 90, 28);
        out << b;
    }
    return out;
}

// When no calendar picture is available the date edit keeps the icon it already has.
void setCalendarPicture(DBDateEdit *edit)
{
    const QPixmap calendar = EditorPicture(EditorCalendar);
    if (!calendar.isNull())
        edit->setButtonIcon(QIcon(calendar));
}

} // namespace

// Every data edit on this page is bound by field name to members_, the member data set, so what is
// typed goes into the current member row. Captions sit at x 12 for the left column and 244 for the
// right; fields at 104 and 324.
QWidget *TfmFormularioSocio::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsGeral"));
    ds::DataSet *m = members_;
    const int labelW = 90, fieldX = 104, label2X = 244, label2W = 78, field2X = 324;

    pageHeading(page, QStringLiteral("Informações Gerais"), 12, 10, 450);

    // The id is shown but can be neither typed nor focused; disabled, it is left out of the tab
    // chain set at the end.
    auto *id = placed(new DBEdit(m, QStringLiteral("id"), page), QStringLiteral("dbedtID"), fieldX, 42, 80);
    id->setReadOnly(true);
    id->setEnabled(false);
    addLabel(page, QStringLiteral("Código:"), id, 12, labelW);
    auto *number = placed(new DBEdit(m, QStringLiteral("codigo_interno"), page), QStringLiteral("dbedtNumSocio"),
                          field2X, 42, 120);
    addLabel(page, QStringLiteral("Nº Sócio:"), number, label2X, label2W);

    dbedtNome_ = placed(new DBEdit(m, QStringLiteral("nome"), page), QStringLiteral("dbedtNome"), fieldX, 74, 340);
    addLabel(page, QStringLiteral("Nome:"), dbedtNome_, 12, labelW);
    // A red asterisk right of the name edit marks the name as required; its tooltip explains the
    // mark.
    auto *mark = new QLabel(QStringLiteral("*"), page);
    mark->setToolTip(QStringLiteral("(*) Campos de preenchimento Obrigatório."));
    mark->setStyleSheet(QStringLiteral("color: rgb(205,0,0); font-weight: bold;"));
    mark->adjustSize();
    // geometry().right() is the last pixel inside the edit, so right() + 1 is its outer edge and 5
    // more leaves a gap: 104 + 340 + 5 = 449.
    mark->move(dbedtNome_->geometry().right() + 1 + 5, dbedtNome_->geometry().top());

    dbdtNascimento_ = placed(new DBDateEdit(m, QStringLiteral("data_nascimento"), page),
                             QStringLiteral("dbdtNascimento"), fieldX, 106, 120);
    addLabel(page, QStringLiteral("Data Nasc.:"), dbdtNascimento_, 12, labelW);
    auto *sex = placed(new DBComboBox(m, QStringLiteral("sexo"), page), QStringLiteral("dbcbxSexo"), field2X, 106, 120);
    // The combo box offers only these two values for the "sexo" field.
    sex->setItems({QStringLiteral("Feminino"), QStringLiteral("Masculino")});
    addLabel(page, QStringLiteral("Sexo:"), sex, label2X, label2W);

    auto *entry = placed(new DBDateEdit(m, QStringLiteral("data_entrada"), page), QStringLiteral("dbdtEntrada"),
                         fieldX, 138, 120);
    addLabel(page, QStringLiteral("Data Entrada:"), entry, 12, labelW);
    auto *exit = placed(new DBDateEdit(m, QStringLiteral("data_saida"), page), QStringLiteral("dbdtSaida"), field2X,
                        138, 120);
    addLabel(page, QStringLiteral("Data Saída:"), exit, label2X, label2W);
    // All three date edits of the page get the same calendar picture.
    for (DBDateEdit *d : {dbdtNascimento_, entry, exit})
        setCalendarPicture(d);

    // One filter object, owned by the form, serves every edit it is installed on.
    auto *digitsOnly = new DigitKeyFilter(this);
    dbedtNIF_ = placed(new DBEdit(m, QStringLiteral("nif"), page), QStringLiteral("dbedtNIF"), fieldX, 170, 120);
    // Both identity numbers take at most 9 characters.
    dbedtNIF_->setMaxLength(9);
    addLabel(page, QStringLiteral("N.I.F:"), dbedtNIF_, 12, labelW);
    // BICC gets the digit filter installed right after, as NIB does below.
    dbedtBICC_ = placed(new DBEdit(m, QStringLiteral("BICC"), page), QStringLiteral("dbedtBICC"), field2X, 170, 120);
    dbedtBICC_->setMaxLength(9);
    dbedtBICC_->setToolTip(QStringLiteral("Bilhete de Identidade / Cartão do Cidadão "));
    dbedtBICC_->installEventFilter(digitsOnly);
    addLabel(page, QStringLiteral("B.I/C.C*:"), dbedtBICC_, label2X, label2W);

    dbedtNIB_ = placed(new DBEdit(m, QStringLiteral("NIB"), page), QStringLiteral("dbedtNIB"), fieldX, 202, 200);
    // Up to 21 characters, typed as digits only through the filter installed next.
    dbedtNIB_->setMaxLength(21);
    dbedtNIB_->installEventFilter(digitsOnly);
    addLabel(page, QStringLiteral("N.I.B:"), dbedtNIB_, 12, labelW);

    // The lookup stores in "tipo_socio" the "id" of a row of ztSocio_Tipo and shows that row's
    // "nome".
    auto *kind = placed(new DBLookupCombo(page), QStringLiteral("dblcbxTipoSocio"), fieldX, 234, 200);
    kind->bind(m, QStringLiteral("tipo_socio"));
    kind->setListSource(DM()->ztSocio_Tipo, QStringLiteral("id"), QStringLiteral("nome"));
    kind->setMaxVisibleItems(12);
    addLabel(page, QStringLiteral("Tipo Sócio:"), kind, 12, labelW);

    // The record state is kept in the member's "enabled" field; setItems gives the value stored
    // for each caption, in the same order.
    auto *state = placed(new DBRadioGroup(QStringLiteral("Estado do Registo"), m, QStringLiteral("enabled"), page),
                         QStringLiteral("dbrgEstado"), field2X, 196, 138, 78);
    state->setItems({QStringLiteral("Desactivado"), QStringLiteral("Disponível")}, {1, 0});

    // The photo column.
    pageHeading(page, QStringLiteral("Fotografia"), 476, 10, 172);
    // A plain label used as the picture frame, 126 × 170 as the tooltip says; the header states
    // that the step ending every command puts the current member's photo in this box.
    imgFoto_ = placed(new QLabel(page), QStringLiteral("imgFoto"), 499, 42, 126, 170);
    imgFoto_->setToolTip(QStringLiteral("Fotografia do Sócio (126x170)"));
    imgFoto_->setAccessibleName(QStringLiteral("Fotografia do Sócio"));
    imgFoto_->setAlignment(Qt::AlignCenter);
    imgFoto_->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid rgb(164,182,210); }"));
    auto *photo = placed(new QPushButton(QStringLiteral("Fotografia"), page), QStringLiteral("btnFotografia"), 476,
                         222, 84, 28);
    photo->setToolTip(QStringLiteral("Adicionar/Remover Fotografia"));
    photo->setAutoDefault(false);
    // Each of the three buttons of the photo column calls the form command of the same purpose
    // declared in the header.
    connect(photo, &QPushButton::clicked, this, &TfmFormularioSocio::photoCommand);
    auto *search = placed(new QPushButton(QStringLiteral("Procurar"), page), QStringLiteral("btnSearch"), 564, 222,
                          84, 28);
    search->setToolTip(QStringLiteral("Procurar Registo"));
    search->setAutoDefault(false);
    // The search button shows a picture next to its caption only when that picture can be found.
    const QPixmap glyph = ButtonGlyph(QStringLiteral("btnSearchSmall"));
    if (!glyph.isNull())
        search->setIcon(QIcon(glyph));
    connect(search, &QPushButton::clicked, this, &TfmFormularioSocio::searchMember);
    auto *mandates = placed(new QPushButton(QStringLiteral("Autorizações de Débito"), page),
                            QStringLiteral("btnAutorizacoes"), 476, 254, 172, 28);
    mandates->setToolTip(QStringLiteral("Autorizações de débito directo (ADC) do sócio"));
    mandates->setAccessibleDescription(mandates->toolTip());
    mandates->setAutoDefault(false);
    connect(mandates, &QPushButton::clicked, this, &TfmFormularioSocio::mandatesCommand);

    // The address.
    pageHeading(page, QStringLiteral("Morada"), 12, 286, 636);
    auto *town = placed(new DBEdit(m, QStringLiteral("localidade"), page), QStringLiteral("dbedtLocalidade"), fieldX,
                        318, 300);
    addLabel(page, QStringLiteral("Localidade:"), town, 12, labelW);
    auto *postal = placed(new DBEdit(m, QStringLiteral("codigo_postal"), page), QStringLiteral("dbedtCodPostal"), 548,
                          318, 100);
    postal->setMaxLength(8);
    addLabel(page, QStringLiteral("Cod. Postal:"), postal, 462, 82);
    auto *address = placed(new DBMemo(m, QStringLiteral("morada"), page), QStringLiteral("dbmMorada"), fieldX, 350,
                           544, 52);
    // The address memo keeps its vertical scroll bar visible even when the text fits.
    address->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    addLabel(page, QStringLiteral("Morada:"), address, 12, labelW);

    // Contacts and notes.
    auto *inner = placed(new QTabWidget(page), QStringLiteral("PageControl3"), 12, 414, 636, 136);
    // The contact edits are bound to the member row just like the edits placed straight on the
    // page.
    auto *contacts = new QWidget;
    auto *phone = placed(new DBEdit(m, QStringLiteral("telefone"), contacts), QStringLiteral("dbedtTelefone"), 84, 12,
                         110);
    addLabel(contacts, QStringLiteral("Telefone:"), phone, 10, 72);
    auto *mobile = placed(new DBEdit(m, QStringLiteral("telemovel"), contacts), QStringLiteral("dbedtTelemovel"), 290,
                          12, 110);
    addLabel(contacts, QStringLiteral("Telemóvel:"), mobile, 214, 74);
    auto *fax = placed(new DBEdit(m, QStringLiteral("fax"), contacts), QStringLiteral("dbedtFax"), 464, 12, 110);
    addLabel(contacts, QStringLiteral("Fax:"), fax, 420, 40);
    // Telephone, mobile and fax numbers each take at most 9 characters.
    for (DBEdit *e : {phone, mobile, fax})
        e->setMaxLength(9);
    // The email edit spans the width of the three number edits above it, 84 to 574.
    auto *email = placed(new DBEdit(m, QStringLiteral("email"), contacts), QStringLiteral("dbedtEmail"), 84, 46, 490);
    addLabel(contacts, QStringLiteral("Email:"), email, 10, 72);
    inner->addTab(contacts, QStringLiteral("Contactos"));
    auto *notes = new QWidget;
    // The notes memo fills the "Observações" tab.
    auto *memo = placed(new DBMemo(m, QStringLiteral("observacoes"), notes), QStringLiteral("dbmObservacoes"), 6, 6,
                        616, 90);
    memo->setAccessibleName(QStringLiteral("Observações"));
    inner->addTab(notes, QStringLiteral("Observações"));

    // An explicit tab chain runs from the member number through name, dates, identity numbers and
    // NIB to the member type, following the two-column layout row by row rather than the order in
    // which the widgets were created.
    setTabOrder(number, dbedtNome_);
    setTabOrder(dbedtNome_, dbdtNascimento_);
    setTabOrder(dbdtNascimento_, sex);
    setTabOrder(sex, entry);
    setTabOrder(entry, exit);
    setTabOrder(exit, dbedtNIF_);
    setTabOrder(dbedtNIF_, dbedtBICC_);
    setTabOrder(dbedtBICC_, dbedtNIB_);
    setTabOrder(dbedtNIB_, kind);
    return page;
}

// Two tabs share the same captions, fields and widths: the member's own family links, which have
// buttons, and the other links, which are read only. The button-less grid is taller, so both grids
// end at the same height: the buttons at 454 + 28 = 482, the other grid at 8 + 474 = 482.
QWidget *TfmFormularioSocio::buildFamilyPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsAgregado"));
    // The inner tab widget takes the page's area with an 8-pixel margin.
    auto *inner = placed(new QTabWidget(page), QStringLiteral("PageControl2"), 8, 8, 644, 526);
    const QStringList captions{QStringLiteral("Tipo de Familiar"), QStringLiteral("Nome Sócio (Familiar)"),
                               QStringLiteral("Dívida")};
    const QStringList fields{QStringLiteral("tipo_agregado"), QStringLiteral("nome"), QStringLiteral("divida")};
    const QVector<int> widths{170, 300, 100};

    auto *own = new QWidget;
    dbgridFamiliares_ = listGrid(own, QStringLiteral("dbgridFamiliares"), QStringLiteral("Agregado Familiar"),
                                 DM()->ztSocio_Familiares, captions, fields, widths);
    dbgridFamiliares_->setGeometry(8, 8, 622, 438);
    // The suffix "F" gives the names btnNewF, btnEditF and btnDeleteF, distinct from the enrolment
    // buttons.
    familyButtons_ = listButtons(own, QStringLiteral("F"), 630, 454);
    for (QPushButton *b : familyButtons_)
        connect(b, &QPushButton::clicked, this, [this, b]() { familyCommand(b->property("tag").toInt()); });
    inner->addTab(own, QStringLiteral("Agregado Familiar"));

    auto *others = new QWidget;
    dbgridOutrasLigacoes_ = listGrid(others, QStringLiteral("dbgridOutrasLigacoes"),
                                     QStringLiteral("Outras Ligações Familiares"), DM()->ztSocio_Fam, captions, fields,
                                     widths);
    dbgridOutrasLigacoes_->setGeometry(8, 8, 622, 474);
    inner->addTab(others, QStringLiteral("Outras Ligações Familiares"));
    return page;
}

// A single list of the member's enrolments in ztSocio_Mod, with "M" buttons handled by
// enrolmentCommand.
QWidget *TfmFormularioSocio::buildEnrolmentPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsModalidades"));
    dbgridModalidades_ = listGrid(page, QStringLiteral("dbgridModalidades"), QStringLiteral("Inscrição de Modalidades"),
                                  DM()->ztSocio_Mod,
                                  {QStringLiteral("Modalidade Nome"), QStringLiteral("Data Adesão"),
                                   QStringLiteral("Data Saída"), QStringLiteral("Promoção"), QStringLiteral("Dívida")},
                                  {QStringLiteral("nome_modalidade"), QStringLiteral("data_adesao"),
                                   QStringLiteral("data_saida"), QStringLiteral("promocao"), QStringLiteral("divida")},
                                  {220, 100, 100, 90, 90});
    dbgridModalidades_->setGeometry(8, 8, 644, 484);
    // With right 652 the buttons sit at 370, 466 and 562, ending at the grid's right edge 8 + 644.
    enrolmentButtons_ = listButtons(page, QStringLiteral("M"), 652, 500);
    for (QPushButton *b : enrolmentButtons_)
        connect(b, &QPushButton::clicked, this, [this, b]() { enrolmentCommand(b->property("tag").toInt()); });
    return page;
}

// The page only holds the reminder grid; refreshHistories tells it which member to show.
QWidget *TfmFormularioSocio::buildReminderPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsAvisos"));
    gridAvisos_ = new ReminderHistoryGrid(page);
    gridAvisos_->setObjectName(QStringLiteral("gridAvisos"));
    gridAvisos_->setAccessibleName(QStringLiteral("Avisos de Quotas"));
    gridAvisos_->setGeometry(8, 8, 644, 526);
    return page;
}

// Laid out like the reminder page; its grid is filled the same way, through refreshHistories.
QWidget *TfmFormularioSocio::buildChangesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsAlteracoes"));
    gridAlteracoes_ = new MemberChangesGrid(page);
    gridAlteracoes_->setObjectName(QStringLiteral("gridAlteracoes"));
    gridAlteracoes_->setAccessibleName(QStringLiteral("Alterações"));
    gridAlteracoes_->setGeometry(8, 8, 644, 526);
    return page;
}

// Each consent field is bound to members_, so the answers and their dates are stored in the
// member's own row.
QWidget *TfmFormularioSocio::buildConsentPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsConsentimentos"));
    ds::DataSet *m = members_;
    pageHeading(page, QStringLiteral("Consentimentos"), 12, 10, 636);

    // A date alone records the data-processing consent; the tooltip states that an empty date
    // means no consent was given.
    auto *data = placed(new DBDateEdit(m, QStringLiteral("consentimento_dados"), page),
                        QStringLiteral("dbdtConsentimentoDados"), 180, 42, 120);
    data->setToolTip(QStringLiteral("Data em que o sócio consentiu o tratamento dos seus dados pessoais "
                                    "(vazio: não deu consentimento)"));
    data->setAccessibleDescription(data->toolTip());
    addLabel(page, QStringLiteral("Consentimento (dados):"), data, 12, 164);

    // Yes or no, with the date of the answer; neither ticked: not answered.
    struct Answer {
        const char *title, *field, *dateField, *groupName, *dateName, *dateCaption, *hint;
        int top;
    };
    const Answer answers[] = {
        {"Fotografias/imagens", "consentimento_imagem", "consentimento_imagem_data", "dbrgConsentimentoImagem",
         "dbdtConsentimentoImagem",
         "Data (imagens):", "Se o sócio autoriza fotografias e imagens suas nas publicações do clube", 80},
        {"Comunicações (não sobre quotas)", "consentimento_comunicacoes", "consentimento_comunicacoes_data",
         "dbrgConsentimentoComunicacoes", "dbdtConsentimentoComunicacoes", "Data (comunicações):",
         "Se o sócio aceita mensagens do clube que não sejam sobre as suas quotas; os avisos e extratos de "
         "quotas são enviados sempre",
         150},
    };
    // For each consent the group and its date edit share the row: the group at `top`, the date 22
    // pixels lower and placed to its right.
    for (const Answer &a : answers) {
        const QString field = QString::fromLatin1(a.field), dateField = QString::fromLatin1(a.dateField);
        auto *group = placed(new DBRadioGroup(QString::fromUtf8(a.title), m, field, page),
                             QString::fromLatin1(a.groupName), 12, a.top, 288, 58);
        // "Sim" stores 1 and "Não" stores 0 in the answer field.
        group->setItems({QStringLiteral("Sim"), QStringLiteral("Não")}, {1, 0}, 2);
        group->setToolTip(QString::fromUtf8(a.hint));
        group->setAccessibleDescription(group->toolTip());
        // The date edit starts 22 pixels below the group's top, so it lines up with the group's
        // buttons rather than its title.
        auto *date = placed(new DBDateEdit(m, dateField, page), QString::fromLatin1(a.dateName), 468, a.top + 22, 120);
        addLabel(page, QString::fromUtf8(a.dateCaption), date, 316, 148);
        setCalendarPicture(date);
        // Connected after the group's own handler: the answer is written
        // when this runs.
        connect(group->button(0)->group(), &QButtonGroup::idClicked, this,
                [this, field, dateField]() { answerClicked(field, dateField); });
    }
    // The data-consent date gets its picture after the loop, like the two answer dates.
    setCalendarPicture(data);

    // The note explains to the user the rule applied by answerClicked and which members the
    // non-dues messages reach.
    auto *note = new QLabel(QStringLiteral("Ao marcar Sim ou Não, a data fica com o dia de hoje quando está vazia. "
                                           "Só os sócios com Sim em Comunicações recebem as mensagens da janela "
                                           "de correio que não sejam sobre quotas."),
                            page);
    note->setObjectName(QStringLiteral("lblConsentimentosNota"));
    note->setWordWrap(true);
    // The note is placed below the second consent row, whose group ends at 150 + 58 = 208.
    note->setGeometry(12, 222, 636, 40);
    note->setStyleSheet(QStringLiteral("color: gray;"));
    return page;
}
