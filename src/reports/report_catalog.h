#pragma once
// The printed reports by short name, for work without windows (the command
// line, the bench). Each entry puts the table objects its layout reads in a
// known state by itself - filters a window left lifted, rows found by their
// ids or by its own queries - and builds the layout the windows' print
// would build for the same choices. RenderReportPdf writes a layout as the
// preview's "Guardar PDF" writes it.
#include "platform/report/report_layout.h"

#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

class TDMDB;

namespace reports {

// The choices a report may take; 0 is "not given".
struct ReportChoices {
    int year = 0;        // --ano
    int month = 0;       // --mes, 1 to 12
    qint64 activity = 0; // --modalidade
    qint64 member = 0;   // --socio
};

// The choices by flag, for an entry's `needs` and `accepts`.
enum ReportOption : unsigned {
    OptionYear = 1,
    OptionMonth = 2,
    OptionActivity = 4,
    OptionMember = 8,
};
// Every option, in the order usages list them.
const QList<ReportOption> &ReportOptions();
// "--ano", "--mes", "--modalidade", "--socio".
QString ReportOptionName(ReportOption option);
// "A", "M", "ID", "ID": what the option's value is, for usages.
QString ReportOptionValue(ReportOption option);

// What keeps a report from being made with these choices, in Portuguese
// and saying what to do: a member or an activity that does not exist, a
// receipt not found, nothing to print.
class ReportChoiceError : public std::runtime_error {
public:
    explicit ReportChoiceError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

struct CatalogReport {
    QString name;         // "quadro-pagamentos"
    QString description;  // one line
    QString reportClass;  // the class the windows print it by ("TfmQRQuadroPagamentoQuotas")
    unsigned needs = 0;   // options that must be given
    unsigned accepts = 0; // options that may be given (those needed included)
    // Positions what the layout reads and builds it; throws
    // ReportChoiceError, or ds::DbError when the server refuses.
    std::function<report::Layout(TDMDB &dm, const ReportChoices &choices)> build;
};

// Every report, in the order --lista shows them.
const QList<CatalogReport> &ReportCatalog();
// The entry named `name`, or null.
const CatalogReport *FindCatalogReport(const QString &name);
// Its options as usages write them: "--modalidade ID [--ano A]".
QString CatalogReportOptions(const CatalogReport &report);

// " / N" in the footer's page count, as PrintReport sets it before the
// preview; returns N.
int SetPageCount(report::Layout &layout);
// The page count set, then the layout written to `path` by the function
// the preview's "Guardar PDF" uses (a temporary file renamed into place
// when complete). False when the file could not be written.
bool RenderReportPdf(report::Layout &layout, const QString &path);

} // namespace reports
