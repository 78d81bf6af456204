#pragma once
// Field formats in the style the table objects were designed with: Delphi
// number formats ("0.00 €", "0.0 %"), Delphi edit masks, and the amounts
// users type.
#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

// The program writes numbers and dates in European Portuguese whatever the
// system's locale: "1.234,50 €", "0,0 %", dd/MM/yyyy, Portuguese month and
// weekday names. These are the one place that says so.
QLocale ProgramLocale();
// Makes ProgramLocale the default of every widget made from now on (date
// edits, their calendars, spin boxes) and sets DecimalSep.
void UseProgramLocale();
// The display format of amounts in euros, with thousands grouped.
QString EuroFormat();
// An amount in euros as every window and report shows it: "1.234,50 €".
QString EuroText(double value);
// A date as every window and report shows it: "05/03/2026".
QString DateText(const QDate &date);

// Formats value with a Delphi-style number format: a digits part made of
// '0' (always shown) and '#' (shown when significant), an optional '.'
// (the decimal mark, written as decimalSep) and optional ',' (thousands
// grouping), with any literal text before and after it kept ("0.00 €").
// Rounds half away from zero on the value's 15 significant digits, as
// Delphi does. An empty format gives the shortest text of the value.
QString FormatFloat(const QString &format, double value, QChar decimalSep);

// Translates a Delphi edit mask ("!99/99/0000;1;_") to a Qt input mask.
// Delphi '9' (optional digit) becomes Qt '0', Delphi '0' (required digit)
// becomes Qt '9'; a leading '!' is dropped; the blank character of the
// third part (default '_') becomes Qt's blank; literals are kept, escaped
// where Qt would read them as mask characters. An empty mask stays empty.
QString DelphiMaskToQt(const QString &mask);

// Reads an amount typed by a user: may carry "€" and blanks, and use '.' or
// ',' as the decimal mark (at most one); an optional leading sign. Thousands
// may be grouped with the other mark ("1.234,50", "1,234.50", as amounts are
// shown), in groups of three. Anything else is refused (false, *value
// untouched).
bool ParseAmount(const QString &text, double *value);
