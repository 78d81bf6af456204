/*
 * Builds "Sócios sem Consentimento" from a list that MembersWithoutConsent reads once, when the
 * layout is built. Every lambda shares that list by pointer. A zero-height detail band drives a
 * sub-detail with one line per entry. Each field of the list row gets a compute lambda that picks
 * its value by field name. The summary counts the entries and explains the "Em falta" column.
 */
#include "reports/consent_report.h"

#include "data/data_module.h"
#include "data/member_consent.h"
#include "reports/report_bands.h"

#include <memory>

namespace reports {

using report::Band;
using report::BandKind;

report::Layout MembersWithoutConsentList(TDMDB &dm)
{
    // Read once, so register changes show only in a layout built afterwards.
    const auto gaps = std::make_shared<const QList<MemberConsentGap>>(MembersWithoutConsent(dm));
    report::Layout layout = NewLayout(QStringLiteral("Sócios sem Consentimento"),
                                      QStringLiteral("Ficha de Impressão - Sócios sem Consentimento"));
    AddAssociationHeading(layout, dm.ztAssociacao);
    AddTitle(layout, QStringLiteral("Sócios sem Consentimento"));
    const QList<ListColumn> columns{
        {1.3, 17.2, QStringLiteral("Nº Sócio"), QStringLiteral("numero"), true},
        {20.4, 80.0, QStringLiteral("Nome"), QStringLiteral("nome"), false},
        {102.2, 20.0, QStringLiteral("Situação"), QStringLiteral("situacao"), true},
        {124.0, 64.6, QStringLiteral("Em falta"), QStringLiteral("em_falta"), false},
    };
    AddColumnHeadings(layout.add(BandKind::ColumnHeader, 5.3), columns, Arial(10));

    // One line per member: the detail band prints once, its sub-detail once
    // per member.
    layout.add(BandKind::Detail, 0);
    Band &line = layout.add(BandKind::SubDetail, 4.8);
    // Returns 0 to n-1 whatever the master row, so each entry prints once.
    line.rowsFor = [gaps](int) {
        QList<int> rows(gaps->size());
        for (int i = 0; i < rows.size(); ++i)
            rows[i] = i;
        return rows;
    };
    AddListRow(line, columns, Arial(8));
    // AddListRow builds the row's elements; those with no field name are skipped.
    for (report::Element &e : line.elements) {
        const QString field = e.field;
        if (field.isEmpty())
            continue;
        // `field` is copied into the lambda. Any field other than the three named ones gets
        // MissingConsentText, which is the "em_falta" column.
        e.compute = [gaps, field](int row) -> QString {
            if (row < 0 || row >= gaps->size())
                return QString();
            const MemberConsentGap &g = gaps->at(row);
            if (field == QLatin1String("numero"))
                return g.number;
            if (field == QLatin1String("nome"))
                return g.name;
            if (field == QLatin1String("situacao"))
                return g.active ? QStringLiteral("Activo") : QStringLiteral("Inactivo");
            return MissingConsentText(g);
        };
    }
    layout.add(BandKind::GroupFooter, 4.0);

    Band &summary = layout.add(BandKind::Summary, 12);
    // For example, 0 entries print the all-registered line, 1 prints the singular, and 5 prints "5
    // sócios sem consentimento.".
    const QString total = gaps->isEmpty()     ? QStringLiteral("Todos os sócios têm os consentimentos registados.")
                          : gaps->size() == 1 ? QStringLiteral("1 sócio sem consentimento.")
                                              : QStringLiteral("%1 sócios sem consentimento.").arg(gaps->size());
    summary.add(report::LabelElement(QRectF(1.3, 1, 187, 5), total, Arial(9, true))).name = QStringLiteral("total");
    summary.add(report::LabelElement(QRectF(1.3, 6, 187, 5),
                                     QStringLiteral("Em falta: Dados = sem data de consentimento do tratamento de "
                                                    "dados; Imagens e Comunicações = sem resposta."),
                                     Arial(8)));
    AddPageFooter(layout);
    return layout;
}

} // namespace reports
