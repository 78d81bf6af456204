#pragma once
// A member's statement of owed dues ("Extrato de Quotas") as a report
// layout and as a PDF, and the reminder letters: one PDF, one page per
// member (more when the list is long), the address placed for a DL window
// envelope with the window on the left.
#include "data/reminder_register.h"
#include "data/statement_data.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_painter.h"

#include <QList>
#include <QString>

#include <optional>

class TDMDB;
class WorkProgress;

// The statement of one member as a report layout (previews, prints, saves
// to PDF like every report); `activity` above 0: only what is owed in it.
report::Layout StatementLayout(TDMDB &dm, qint64 member, qint64 activity = 0);
// Writes one member's statement to `file` as PDF (as the preview's "Guardar
// PDF" writes it); false with `error`.
bool WriteStatementPdf(TDMDB &dm, qint64 member, const QString &file, QString *error, qint64 activity = 0);
// The same in two steps, for a run that writes one member's PDF while it
// sends the previous one: the statement of the dues and sender the caller
// has read, laid out into pages (reads the register, so on the window
// thread; nothing, with `error`, when the member is gone), then the pages
// written as PDF (reads no table object, so on any thread).
std::optional<report::LaidOutPages> LayOutStatement(TDMDB &dm, qint64 member, const StatementSender &sender,
                                                    const QList<OwedDue> &dues, QString *error);
bool WriteStatementPages(const report::LaidOutPages &pages, const QString &file, QString *error);
// One PDF of letters, one page per member, for printing and a DL window
// envelope (window on the left): the level's subject and opening text, the
// member's statement lines, the total and how to pay. Reads members one at
// a time, so 5,000 letters keep memory flat; `progress` may be null; false
// with `error`.
bool WriteLettersPdf(TDMDB &dm, const QList<qint64> &members, int level, const QString &file, WorkProgress *progress,
                     QString *error, qint64 activity = 0);
