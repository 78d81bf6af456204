#pragma once
// The layouts of the register's printed reports. Each reads the shared
// table objects of the data module as they are when it is built; given is
// the table object the caller passed to PrintReport (or null).
#include "platform/report/report_layout.h"

namespace reports {

report::Layout AssociationSheet(ds::DataSet *given);
report::Layout OfficersList(ds::DataSet *given);
report::Layout MembersList(ds::DataSet *given);
// The current member, or one sheet per row of given.
report::Layout MemberSheet(ds::DataSet *given);
report::Layout ActivityMembersList(ds::DataSet *given);
report::Layout EmailSheet(ds::DataSet *given);

} // namespace reports
