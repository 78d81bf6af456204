/*
 * Maps the windows' report class names to factories. Register wraps a layout builder and an
 * optional getter for the report's own table object into a factory, and RegisterReportClass stores
 * it under the class name. Each factory call creates a LayoutReport under the given parent. The
 * getter runs when a report is created, not at registration, so it reads the data module's table
 * objects as they are at that moment.
 */
#include "reports/register_reports.h"

#include "data/data_module.h"
#include "receipts/receipt_table.h"
#include "reminders/statement.h"
#include "reports/consent_report.h"
#include "reports/layout_report.h"
#include "reports/payment_board_reports.h"
#include "reports/payment_board_window.h"
#include "reports/receipt_report.h"
#include "reports/report_builders.h"
#include "ui/common/window_registry.h"

#include <QWidget>

namespace {

// own: the table object the report prints by itself (PrintReport freezes
// its controls while the preview is open).
void Register(const char *className, LayoutBuilder builder, ds::DataSet *(*own)() = nullptr)
{
    RegisterReportClass(QString::fromLatin1(className), [builder, own](QWidget *parent) -> ReportWindow * {
        // A null getter means the report has no table object of its own, so PrintReport has no
        // controls to freeze.
        return new LayoutReport(builder, own ? own() : nullptr, parent);
    });
}

} // namespace

void RegisterReports()
{
    Register("TfmQRFichaAssociacao", reports::AssociationSheet);
    Register("TfmQRListaCargos", reports::OfficersList, [] { return DM()->ztAssoc_Cargos; });
    Register("TfmQRListaSocios", reports::MembersList, [] { return DM()->ztSocio; });
    Register("TfmQRFichaSocio", reports::MemberSheet);
    Register("TfmQRListaSociosModalidades", reports::ActivityMembersList);
    Register("TfmQRFichaEmail", reports::EmailSheet);
    // The consent list ignores the passed table object and builds from the whole data module.
    Register("TfmQRSociosSemConsentimento", [](ds::DataSet *) { return reports::MembersWithoutConsentList(*DM()); });
    Register("TfmQRQuadroPagamentoQuotas", reports::MonthlyPaymentBoard, [] { return DM()->RxQuadroContas; });
    Register("TfmQRQuadroPagamentoQuotasAnual", reports::AnnualPaymentBoard, [] { return DM()->RxQuadroContas; });
    Register("TfmQRQuadroPagamentoQuotasSimples", reports::BlankPaymentBoard, [] { return DM()->ztModalidade_Socio; });
    // The board's configuration form is registered as a plain window, not as a printed report.
    RegisterWindowClass(QStringLiteral("TfmFichaConfigQuadroQuotas"),
                        [](QWidget *p) { return new TfmFichaConfigQuadroQuotas(p); });
    Register("TfmQRFichaRecibo", reports::ReceiptSheet, [] { return &ReceiptTable(); });
    Register("TfmQRFichaRecibo2Via", reports::ReceiptSecondCopySheet, [] { return &ReceiptTable(); });
    // The statement of the member the given table object (else the members')
    // is on.
    Register("TfmQRExtratoQuotas", [](ds::DataSet *given) {
        // With no table object passed, the statement is for the members table's current row.
        ds::DataSet *members = given ? given : DM()->ztSocio;
        return StatementLayout(*DM(), members->value(QStringLiteral("id")).toLongLong());
    });
}
