#pragma once
// The direct-debit mandate form (ADC) printed for the member to sign: the
// creditor (name, address, SEPA creditor identifier), the mandate's
// reference, the debtor (name, address, IBAN, BIC), the type of payment,
// the authorisation text and the place, date and signature lines. A layout
// of the report engine: it previews, prints and saves to PDF like every
// report.
#include "platform/report/report_layout.h"

class TDMDB;

// The form of `mandate`; for 0 or a mandate not found, the form with the
// creditor's data and the debtor's part blank, to be filled by hand. Reads
// the register now (throws ds::DbError when the server fails); the page
// count is set, ready for the preview.
report::Layout MandateFormLayout(TDMDB &dm, qint64 mandate);

// The standard text of the authorisation, as the form prints it.
QString MandateAuthorisationText();
