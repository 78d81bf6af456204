/*
 * Builds the association sheet and the officers list. AssociationSheet prints the association's
 * fields beside its logo. The logo is filled in just before each print: a beforePrint lambda
 * reloads it only when LogoFile gives a different path from the last one, and keeps that path in a
 * shared string. OfficersList is a three-column list drawn from ztAssoc_Cargos.
 */
#include "data/data_module.h"
#include "reports/report_bands.h"
#include "reports/report_builders.h"

#include <memory>

namespace reports {

using report::Band;
using report::BandKind;

report::Layout AssociationSheet(ds::DataSet *)
{
    ds::DataSet *association = DM()->ztAssociacao;
    report::Layout layout = NewLayout(QStringLiteral("Ficha de Associação"),
                                      QStringLiteral("Ficha de Impressão - Ficha de Associação"));
    AddAssociationHeading(layout, association, 6);
    AddTitle(layout, QStringLiteral("Ficha de Associação"));
    Band &detail = layout.add(BandKind::Detail, 92.3);
    detail.data = association;
    detail.allRows = false;
    // The image starts empty and is filled in by beforePrint; its name is how the lambda finds it.
    report::Element logo;
    logo.kind = report::ElementKind::Image;
    logo.name = QStringLiteral("logo_ficha");
    logo.rect = QRectF(8.5, 3.2, 29.1, 29.1);
    detail.add(logo);
    const struct {
        double top, height;
        const char *label, *field;
        bool rich;
    } rows[] = {
        {3.4, 5.0, "Código", "id", false},
        {9.0, 5.0, "Nome", "nome", false},
        {14.6, 5.0, "N.I.F", "nif", false},
        {20.1, 5.0, "Localidade", "localidade", false},
        {25.7, 5.0, "Cod. Postal", "codigo_postal", false},
        {31.2, 17.7, "Morada", "morada", true},
        {48.4, 5.0, "Telefone", "telefone", false},
        {54.0, 5.0, "Telemóvel", "telemovel", false},
        {59.5, 5.0, "Fax", "fax", false},
        {65.1, 5.0, "Email", "email", false},
        {70.6, 17.7, "Observações", "observacoes", true},
    };
    // Only Morada and Observações are rich, and their rows are 17.7 tall to hold several lines;
    // the rest are 5.0.
    for (const auto &r : rows) {
        AddLabelCell(detail, QRectF(46.0, r.top, 26.5, r.height), QString::fromUtf8(r.label), Arial(10, true));
        AddValueCell(detail, QRectF(72.2, r.top, 114.0, r.height), QString::fromLatin1(r.field), Arial(9), nullptr, r.rich);
    }
    // Held by a shared pointer so every copy of the lambda sees the same last path. An empty path
    // on the first print equals this empty start, so nothing is loaded and the image stays blank.
    auto loaded = std::make_shared<QString>();
    detail.beforePrint = [association, loaded](Band &band, int) {
        const QString path = LogoFile(association);
        // Loading happens only when the element exists and the path has changed, so repeated
        // prints of one association read the file once.
        if (report::Element *image = band.element(QStringLiteral("logo_ficha")); image && path != *loaded) {
            *loaded = path;
            image->image = LoadPicture(path);
        }
    };
    AddPageFooter(layout);
    return layout;
}

report::Layout OfficersList(ds::DataSet *)
{
    report::Layout layout = NewLayout(QStringLiteral("Lista de Cargos"),
                                      QStringLiteral("Ficha de Impressão - Lista de Cargos - Órgãos Sociais"));
    AddAssociationHeading(layout, DM()->ztAssociacao);
    AddTitle(layout, QStringLiteral("Lista de Cargos"));
    const QList<ListColumn> columns{
        {1.3, 17.2, QStringLiteral("Código"), QStringLiteral("id"), true},
        {20.4, 82.5, QStringLiteral("Nome do Cargo"), QStringLiteral("nome"), false},
        {106.1, 82.5, QStringLiteral("Nome do Responsável"), QStringLiteral("nome_pessoa"), true},
    };
    // A 5.3-tall column header band in Arial 10 above the 4.8-tall rows.
    AddColumnHeadings(layout.add(BandKind::ColumnHeader, 5.3), columns, Arial(10));
    Band &row = layout.add(BandKind::Detail, 4.8);
    row.data = DM()->ztAssoc_Cargos;
    AddListRow(row, columns, Arial(8));
    // Adds 4 mm with no elements after the rows.
    layout.add(BandKind::GroupFooter, 4.0);
    AddPageFooter(layout);
    return layout;
}

} // namespace reports
