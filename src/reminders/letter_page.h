#pragma once
// The letters the program prints for a DL window envelope (window on the
// left): the page's margins, the sender above the window, the addressee
// inside it, the fold marks, the place and date, the subject and the
// opening; and one PDF of many letters written one letter at a time, so
// thousands of them keep memory flat. The dues reminders and the direct
// debits' pre-notices both print through it.
#include "data/statement_data.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class WorkProgress;

// The address as it is printed: its own lines, then the postal code and
// the town on one; blank parts left out.
QString AddressLines(const QString &address, const QString &postalCode, const QString &town);
// "13 de Dezembro de 2026".
QString LongDate(const QDate &date);

// A letter's layout: its title and caption, and the page margins the
// envelope's window needs.
report::Layout NewLetterLayout(const QString &title, const QString &caption);

// The top of the first page: the sender and logo above the window, the
// addressee inside it (the window at 45 or 50 mm from the top shows it
// either way), the fold marks, "<town>, <date>", "Assunto: <subject>",
// "Caro(a) sócio(a)," and the opening text. The body follows it.
void AddLetterTop(report::Layout &layout, const StatementSender &sender, const StatementMember &addressee,
                  const QString &subject, const QString &opening, const QImage &logo);

// The closing ("Com os melhores cumprimentos," / "A Direcção") and the page
// footer: the sender's name and "<reference> - página n".
void AddLetterEnd(report::Layout &layout, const StatementSender &sender, const QString &reference);

// Writes one PDF of `count` letters, the letter of index i made by
// `letter(i)` (none: that one is skipped) and painted before the next is
// made. `progress` (may be null) counts the letters and stops the writing
// when cancelled. False with `error` when nothing was painted, the file
// could not be written, or it was cancelled; the file is then not left.
bool WriteLetterPages(const QString &file, const QString &title, int count,
                      const std::function<std::optional<report::Layout>(int)> &letter, WorkProgress *progress,
                      QString *error);
