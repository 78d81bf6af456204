/*
 * Builds the members list and the member sheet. MembersList is a five-column list of ztSocio.
 * MemberSheet lays out a framed photo beside label and value cells, with some rows holding two
 * pairs side by side. It reads the data set it is given, or ztSocio when given none. Its
 * beforePrint loads each row's photo from the member's id.
 */
#include "data/data_module.h"
#include "platform/dataset/dataset.h"
#include "reports/report_bands.h"
#include "reports/report_builders.h"

namespace reports {

using report::Band;
using report::BandKind;

report::Layout MembersList(ds::DataSet *)
{
    report::Layout layout = NewLayout(QStringLiteral("Lista de Sócios"), QStringLiteral("Ficha de Impressão - Lista de Sócios"));
    AddAssociationHeading(layout, DM()->ztAssociacao);
    AddTitle(layout, QStringLiteral("Lista de Sócios"));
    const QList<ListColumn> columns{
        {1.3, 17.2, QStringLiteral("Nº Sócio"), QStringLiteral("codigo_interno"), true},
        {20.4, 66.1, QStringLiteral("Nome"), QStringLiteral("nome"), false},
        {88.6, 21.2, QStringLiteral("Data Nasc."), QStringLiteral("data_nascimento"), true},
        {111.7, 50.3, QStringLiteral("Localidade"), QStringLiteral("localidade"), true},
        {163.5, 25.1, QStringLiteral("Telemóvel"), QStringLiteral("telemovel"), true},
    };
    AddColumnHeadings(layout.add(BandKind::ColumnHeader, 5.3), columns, Arial(10));
    Band &row = layout.add(BandKind::Detail, 4.8);
    row.data = DM()->ztSocio;
    AddListRow(row, columns, Arial(8));
    layout.add(BandKind::GroupFooter, 4.0);
    AddPageFooter(layout);
    return layout;
}

report::Layout MemberSheet(ds::DataSet *given)
{
    report::Layout layout = NewLayout(QStringLiteral("Ficha de Sócio"), QStringLiteral("Ficha de Impressão - Ficha de Sócio"));
    AddAssociationHeading(layout, DM()->ztAssociacao);
    AddTitle(layout, QStringLiteral("Ficha de Sócio"));
    Band &detail = layout.add(BandKind::Detail, 100.5);
    // A given data set is used, with allRows true; without one the band reads ztSocio, with
    // allRows false.
    detail.data = given ? given : DM()->ztSocio;
    detail.allRows = given != nullptr;

    report::Element frame;
    frame.kind = report::ElementKind::Rectangle;
    frame.rect = QRectF(6.3, 3.7, 33.3, 45.0);
    frame.frame = true;
    frame.penMm = 0.15;
    detail.add(frame);
    report::Element photo;
    photo.kind = report::ElementKind::Image;
    photo.name = QStringLiteral("fotografia");
    // The photo sits 0.3 inside the frame on each side: 33.3 by 45.0 becomes 32.7 by 44.4.
    photo.rect = frame.rect.adjusted(0.3, 0.3, -0.3, -0.3);
    detail.add(photo);

    // A full-width value at 72.2 ends at 186.2; a half-width one ends at 115.4, just before the
    // second label at 115.9.
    constexpr double full = 114.0, half = 43.2;
    const struct {
        double top, height;
        const char *label, *field;
        bool rich;
        const char *label2, *field2;
    } rows[] = {
        {3.4, 5.0, "Código", "id", false, "Nº Sócio", "codigo_interno"},
        {9.0, 5.0, "Nome", "nome", false, nullptr, nullptr},
        {14.6, 5.0, "Data Nasc.", "data_nascimento", false, "Sexo", "sexo"},
        {20.1, 5.0, "N.I.F", "nif", false, "B.I/C.C", "BICC"},
        {25.7, 5.0, "N.I.B", "NIB", false, nullptr, nullptr},
        {31.2, 5.0, "Tipo Sócio", "socio_tipo_nome", false, nullptr, nullptr},
        {36.8, 5.0, "Localidade", "localidade", false, nullptr, nullptr},
        {42.3, 5.0, "Cod. Postal", "codigo_postal", false, nullptr, nullptr},
        {47.9, 14.6, "Morada", "morada", true, nullptr, nullptr},
        {62.2, 5.0, "Telefone", "telefone", false, "Fax", "fax"},
        {67.7, 5.0, "Telemóvel", "telemovel", false, nullptr, nullptr},
        {73.3, 5.0, "Email", "email", false, nullptr, nullptr},
        {78.8, 18.5, "Observações", "observacoes", true, nullptr, nullptr},
    };
    // "Telemóvel" has no neighbour but its cell keeps the half width of the
    // rows beside it.
    for (const auto &r : rows) {
        const bool paired = r.label2 != nullptr;
        // Checked by field name, so the Telemóvel cell stays at 43.2 wide even though it has no
        // second pair.
        const bool halfWidth = paired || QByteArray(r.field) == "telemovel";
        AddLabelCell(detail, QRectF(46.0, r.top, 26.5, r.height), QString::fromUtf8(r.label), Verdana(9, true));
        AddValueCell(detail, QRectF(72.2, r.top, halfWidth ? half : full, r.height), QString::fromLatin1(r.field),
                     Arial(8), nullptr, r.rich);
        if (paired) {
            AddLabelCell(detail, QRectF(115.9, r.top, 26.2, r.height), QString::fromUtf8(r.label2), Verdana(9, true));
            // The width is 72.2 + 114.0 - 142.1 = 44.1, so the second value also ends at 186.2.
            AddValueCell(detail, QRectF(142.1, r.top, 72.2 + full - 142.1, r.height), QString::fromLatin1(r.field2),
                         Arial(8));
        }
    }
    // Each sheet loads its own member's photo; without one the frame stays
    // empty rather than showing the previous member's picture.
    detail.beforePrint = [](Band &band, int row) {
        report::Element *image = band.element(QStringLiteral("fotografia"));
        if (!image)
            return;
        // A negative row or a band with no data set gives an empty id, and with it an empty image.
        const QString id = row >= 0 && band.data ? band.data->value(row, QStringLiteral("id")).toString() : QString();
        image->image = id.isEmpty() ? QImage() : LoadPicture(PhotoFile(id));
    };
    AddPageFooter(layout);
    return layout;
}

} // namespace reports
