/*
 * A modal dialog that finds members in the socio table: the user picks a column in the option box
 * and types the start of a value, and the grid lists the matching rows with the member's id and
 * name. Each keystroke, option change or click on the search button rebuilds the query's SQL and
 * reopens it. Enter, a row chosen in the grid or OK accepts the dialog, and the caller then reads
 * the current row's id through chosenId. The query belongs to the dialog and runs on the data
 * module's connection.
 */
#include "forms/members/member_search_window.h"

#include "data/data_module.h"
#include "platform/dataset/dataset.h"
#include "platform/globals.h"
#include "ui/common/borderless_dialog.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/pictures.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace {

// The options offered and the column each one searches. The column name
// reaches the SQL text only from here; `field` is the column's name in the
// query's result.
struct SearchOption {
    const char *caption;
    const char *column;
    const char *field;
};
// The index in this table equals the index in the option box, because the box is filled from it in
// the same order.
const SearchOption Options[] = {
    {"Código", "id", "id"},
    {"Nº Sócio", "codigo_interno", "codigo_interno"},
    {"Nome", "nome", "nome"},
    {"N.I.F", "nif", "nif"},
    {"B.I/C.C", "BICC", "bicc"},
    {"N.I.B", "NIB", "nib"},
    {"Telefone", "telefone", "telefone"},
    {"Telemóvel", "telemovel", "telemovel"},
    {"Fax", "fax", "fax"},
    {"Email", "email", "email"},
    {"Localidade", "localidade", "localidade"},
    {"Código Postal", "codigo_postal", "codigo_postal"},
};
// The "Nome" entry, selected when the dialog opens.
constexpr int NameOption = 2;

// The SELECT every search starts from; a search adds one WHERE clause on the chosen column.
const QString BaseSql = QStringLiteral("SELECT id, codigo_interno, nome, nif, bicc, nib, telefone, telemovel, fax, "
                                       "email, localidade, codigo_postal FROM socio");

// The band across the top behind the option row and the panel across the bottom behind OK and
// Cancel; the grid's height is derived from both.
const int BandHeight = 44;
const int PanelHeight = 41;
const QColor BandFill(195, 218, 249);
const QColor BandBorder(117, 162, 210);
const QColor PanelFill(224, 232, 245);
const QColor PanelBorder(164, 182, 210);
const QColor Navy(0, 0, 128);

} // namespace

TfmSearchSocio::TfmSearchSocio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSearchSocio"));
    setWindowTitle(QStringLiteral("Pesquisa de Sócios"));
    setFixedSize(500, 470);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    // Without a data module the query gets no connection, and search() then sets its SQL but never
    // opens it.
    query_ = new ds::DataSet(QStringLiteral("qrySearchSocio"), this);
    if (DM())
        query_->setConnection(&DM()->_db);

    auto *lblOption = new QLabel(QStringLiteral("Pesquisar por:"), this);
    lblOption->setGeometry(12, 11, 88, 22);
    cbxSearchOptions_ = new QComboBox(this);
    cbxSearchOptions_->setObjectName(QStringLiteral("cbxSearchOptions"));
    // The captions come from Options, so an option's index also selects its column and field.
    for (const SearchOption &o : Options)
        cbxSearchOptions_->addItem(QString::fromUtf8(o.caption));
    cbxSearchOptions_->setMaxVisibleItems(12);
    cbxSearchOptions_->setGeometry(100, 10, 130, 24);
    lblOption->setBuddy(cbxSearchOptions_);

    auto *lblValue = new QLabel(QStringLiteral("Texto:"), this);
    lblValue->setGeometry(242, 11, 42, 22);
    edtSearchValue_ = new QLineEdit(this);
    edtSearchValue_->setObjectName(QStringLiteral("edtSearchValue"));
    // At most 80 characters can be typed into the search box.
    edtSearchValue_->setMaxLength(80);
    edtSearchValue_->setGeometry(284, 10, 170, 24);
    lblValue->setBuddy(edtSearchValue_);

    btnSearch_ = new QPushButton(this);
    btnSearch_->setObjectName(QStringLiteral("btnSearch"));
    btnSearch_->setToolTip(QStringLiteral("Procurar Registo"));
    // The button may show only a picture, so its tooltip also serves as its accessible name.
    btnSearch_->setAccessibleName(btnSearch_->toolTip()); // a picture only: its hint names it
    btnSearch_->setGeometry(460, 10, 28, 24);
    btnSearch_->setAutoDefault(false);
    const QPixmap glyph = ButtonGlyph(QStringLiteral("btnSearchSmall"));
    if (!glyph.isNull()) {
        btnSearch_->setIcon(QIcon(glyph));
        btnSearch_->setIconSize(glyph.size());
    } else {
        btnSearch_->setText(QStringLiteral("..."));
    }

    dbgridListagem_ = new DataGrid(this);
    dbgridListagem_->setObjectName(QStringLiteral("dbgridListagem"));
    dbgridListagem_->setAccessibleName(QStringLiteral("Sócios encontrados"));
    // The grid fills what lies between band and panel: top 44 + 10 = 54, height 470 − 44 − 41 − 20
    // = 365, so it ends at 419, ten pixels above the panel at 429.
    dbgridListagem_->setGeometry(12, BandHeight + 10, 476, height() - BandHeight - PanelHeight - 20);
    dbgridListagem_->setRowIndicator(true);
    dbgridListagem_->setDataSet(query_);
    dbgridListagem_->horizontalHeader()->setStretchLastSection(true);

    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    // The buttons sit 7 pixels inside the bottom panel, at 470 − 41 + 7 = 436.
    btnOK_->setGeometry(316, height() - PanelHeight + 7, 84, 27);
    btnOK_->setAutoDefault(false);
    btnCancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(404, height() - PanelHeight + 7, 84, 27);
    btnCancel_->setAutoDefault(false);

    setTabOrder(cbxSearchOptions_, edtSearchValue_);
    setTabOrder(edtSearchValue_, btnSearch_);
    setTabOrder(btnSearch_, dbgridListagem_);
    setTabOrder(dbgridListagem_, btnOK_);
    setTabOrder(btnOK_, btnCancel_);

    connect(cbxSearchOptions_, &QComboBox::currentIndexChanged, this, &TfmSearchSocio::optionChosen);
    // Every change of the text reruns the search, so the list narrows as the user types.
    connect(edtSearchValue_, &QLineEdit::textChanged, this, &TfmSearchSocio::search);
    connect(edtSearchValue_, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(btnSearch_, &QPushButton::clicked, this, &TfmSearchSocio::search);
    connect(dbgridListagem_, &DataGrid::rowChosen, this, &QDialog::accept);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    {
        // The blocker keeps this change from calling optionChosen; the explicit call just after
        // sets the columns and runs the first search once, which with an empty box lists every
        // member.
        const QSignalBlocker quiet(cbxSearchOptions_);
        cbxSearchOptions_->setCurrentIndex(NameOption);
    }
    optionChosen(NameOption);
    CentreWindow(this, parent);
}

// The query is a child of the dialog and is closed here before the children are destroyed.
TfmSearchSocio::~TfmSearchSocio() { query_->close(); }

// Escapes \, % and _ with a backslash and adds a final %, so the typed text matches literally and
// only at the start of the value. For example "50%_a" becomes "50\%\_a%".
QString TfmSearchSocio::PrefixPattern(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('%');
}

void TfmSearchSocio::optionChosen(int index)
{
    // An index outside the table, such as −1 when the box is cleared, changes nothing.
    if (index < 0 || index >= int(std::size(Options)))
        return;
    // The name option shows code and name; any other option shows the searched column first and
    // the name second.
    if (index == NameOption)
        SetupGridColumns(dbgridListagem_, {QStringLiteral("Código"), QStringLiteral("Nome")},
                         {QStringLiteral("id"), QStringLiteral("nome")}, {100, 320}, Navy, QStringLiteral("Arial"), 9);
    else
        SetupGridColumns(dbgridListagem_, {QString::fromUtf8(Options[index].caption), QStringLiteral("Nome")},
                         {QString::fromLatin1(Options[index].field), QStringLiteral("nome")}, {100, 320}, Navy,
                         QStringLiteral("Arial"), 9);
    search();
}

void TfmSearchSocio::search()
{
    // Blanks at either end are not searched for; the box keeps what was
    // typed, so a name of several words can be typed word by word.
    const QString text = edtSearchValue_->text().trimmed();
    const int index = cbxSearchOptions_->currentIndex();
    // The query is closed before its SQL and parameters change and is reopened below.
    query_->close();
    if (text.isEmpty() || index < 0) {
        query_->setSql(BaseSql);
        query_->setSqlParams({});
    } else {
        // The column comes from Options and the typed text only ever travels as the bound
        // parameter; the ESCAPE clause goes with the backslashes PrefixPattern puts in front of
        // literal %, _ and \.
        query_->setSql(BaseSql + QStringLiteral(" WHERE ") + QString::fromLatin1(Options[index].column) +
                       QStringLiteral(" LIKE ? ESCAPE '\\\\'"));
        query_->setSqlParams({PrefixPattern(text)});
    }
    // With no connection the new SQL is kept but the list stays closed.
    if (!query_->connection())
        return;
    try {
        query_->open();
        query_->first();
    } catch (const std::exception &) {
        // The window stays usable with an empty list; the error report
        // tells what failed.
        SetLastError(QStringLiteral("SearchSocio"), QStringLiteral("Impossível Activar a pesquisa de sócios."));
    }
}

// An empty QVariant when the list is closed or has no rows; otherwise the id of the grid's current
// row.
QVariant TfmSearchSocio::chosenId() const
{
    if (!query_->isActive() || query_->isEmpty())
        return {};
    return query_->value(QStringLiteral("id"));
}

void TfmSearchSocio::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Deferred by a zero timer so the focus is set after the dialog has finished showing; tied to
    // the edit, so the call is dropped if the edit no longer exists.
    QTimer::singleShot(0, edtSearchValue_, [this]() { edtSearchValue_->setFocus(); });
}

// Paints the white background, the top band with a line under it, and the bottom panel with a
// border; the heights match those used to place the grid and buttons.
void TfmSearchSocio::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRect band(0, 0, width(), BandHeight);
    p.fillRect(band, BandFill);
    p.setPen(BandBorder);
    p.drawLine(band.bottomLeft(), band.bottomRight());
    const QRect panel(0, height() - PanelHeight, width(), PanelHeight);
    p.fillRect(panel, PanelFill);
    p.setPen(PanelBorder);
    // The rectangle is shrunk by one pixel so its right and bottom edges fall inside the window.
    p.drawRect(panel.adjusted(0, 0, -1, -1));
}
