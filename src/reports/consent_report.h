#pragma once
// "Sócios sem Consentimento": the members missing a consent under the data
// protection rules (number, name, whether active, what is missing), active
// members first, read from the register when the layout is built.
#include "platform/report/report_layout.h"

class TDMDB;

namespace reports {

report::Layout MembersWithoutConsentList(TDMDB &dm);

} // namespace reports
