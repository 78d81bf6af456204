/*
 * Value-only SEPA checks and conversions: creditor identifier and BIC validation, bank comparison,
 * cleaning text to the bank character set, the TARGET2 calendar, remittance lines and return
 * reasons. Identifiers go through Compact, which hands them to IBANCompact, before any check, so
 * spaces typed by the user never count. The calendar is layered: CollectionDateProblem asks
 * NextTarget2BusinessDay, which loops on IsTarget2BusinessDay, which asks Target2Closing, which
 * takes the movable holidays from EasterSunday. RemittanceText groups the dues with YearText and
 * DueLabel and cleans the result with SepaText. The returnReasons table feeds both
 * ReturnReasonText and KnownReturnReasons, so its order is the order the treasurer sees.
 */
#include "domain/sepa_rules.h"

#include "domain/identity.h"

#include <QStringList>

#include <algorithm>

namespace {

// Plain range comparisons rather than QChar::isDigit or isUpper, so digits and capitals of other
// scripts and accented capitals do not pass.
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsUpperLetter(QChar c) { return c >= u'A' && c <= u'Z'; }
bool IsUpperAlnum(QChar c) { return IsAsciiDigit(c) || IsUpperLetter(c); }

// The characters every SEPA bank takes: the basic Latin letters and digits
// and / - ? : ( ) . , ' + and the space.
bool IsSepaChar(QChar c)
{
    // Lower-case letters pass here, unlike in the identifier checks, because names and remittance
    // texts keep their case.
    if (IsAsciiDigit(c) || IsUpperLetter(c) || (c >= u'a' && c <= u'z'))
        return true;
    switch (c.unicode()) {
    case u'/':
    case u'-':
    case u'?':
    case u':':
    case u'(':
    case u')':
    case u'.':
    case u',':
    case u'\'':
    case u'+':
    case u' ':
        return true;
    default:
        return false;
    }
}

// The identifiers are checked compact, as IBANs are.
QString Compact(const QString &text) { return IBANCompact(text); }

QString DateText(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// Why a day is not a TARGET2 business day, empty when it is one.
QString Target2Closing(const QDate &date)
{
    // Weekends are tested before the fixed holidays, so a holiday that falls on a Saturday is
    // reported as "é sábado"; either way the day is closed.
    if (!date.isValid())
        return QStringLiteral("data inválida");
    if (date.dayOfWeek() == Qt::Saturday)
        return QStringLiteral("é sábado");
    if (date.dayOfWeek() == Qt::Sunday)
        return QStringLiteral("é domingo");
    const int month = date.month();
    const int day = date.day();
    if (month == 1 && day == 1)
        return QStringLiteral("é dia de Ano Novo");
    if (month == 5 && day == 1)
        return QStringLiteral("é 1 de Maio");
    if (month == 12 && day == 25)
        return QStringLiteral("é dia de Natal");
    if (month == 12 && day == 26)
        return QStringLiteral("é 26 de Dezembro");
    // Good Friday and Easter Monday move each year, so they are found from that year's Easter
    // Sunday, two days before it and one day after it.
    const QDate easter = EasterSunday(date.year());
    if (date == easter.addDays(-2))
        return QStringLiteral("é Sexta-Feira Santa");
    if (date == easter.addDays(1))
        return QStringLiteral("é Segunda-Feira de Páscoa");
    return QString();
}

const char *const monthAbbreviations[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                          "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

// Month 0 stands for a year's due and shows only the year; months 1 to 12 show the abbreviation
// and the year, as in "Mar 2026". The month must lie in 0..12, or the table index goes out of
// range.
QString DueLabel(const DueMonth &due)
{
    if (due.month == 0)
        return QString::number(due.year);
    return QLatin1String(monthAbbreviations[due.month - 1]) + QLatin1Char(' ') + QString::number(due.year);
}

// The dues of one year: "Anual, Jan-Mar, Mai, Jul-Ago".
QString YearText(const QList<int> &months)
{
    // Expects the months of one year sorted and without repeats, as RemittanceText passes them, so
    // a 0 comes first. Example: [0, 1, 2, 3, 5, 7, 8] gives "Anual, Jan-Mar, Mai, Jul-Ago".
    QStringList parts;
    qsizetype i = 0;
    while (i < months.size()) {
        if (months.at(i) == 0) {
            parts << QStringLiteral("Anual");
            ++i;
            continue;
        }
        qsizetype j = i;
        // A run keeps growing only while the next month is exactly one more: for 1, 2, 3, 5, j
        // stops at month 3 and the 5 starts a new part.
        while (j + 1 < months.size() && months.at(j + 1) == months.at(j) + 1)
            ++j;
        QString part = QLatin1String(monthAbbreviations[months.at(i) - 1]);
        if (j > i)
            part += QLatin1Char('-') + QLatin1String(monthAbbreviations[months.at(j) - 1]);
        parts << part;
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// A return code and its Portuguese explanation, both static literals; the text is UTF-8 and is
// read with fromUtf8.
struct ReturnReason {
    const char *code;
    const char *text;
};

// In the order the treasurer sees them: the usual ones first.
const ReturnReason returnReasons[] = {
    {"AM04", "Saldo insuficiente"},
    {"MS02", "Recusado pelo devedor"},
    {"MD06", "Reembolso pedido pelo devedor"},
    {"AC04", "Conta encerrada"},
    {"MD01", "Sem autorização de débito (mandato inexistente)"},
    {"AC01", "IBAN incorrecto"},
    {"AC06", "Conta bloqueada"},
    {"MD07", "Devedor falecido"},
    {"SL01", "Débitos bloqueados ou limitados pelo devedor no seu banco"},
    {"AG01", "A conta não aceita débitos directos"},
    {"AC13", "Tipo de conta do devedor inválido"},
    {"MD02", "Dados do mandato em falta ou incorrectos"},
    {"MS03", "Recusado pelo banco (motivo não indicado)"},
    {"AM05", "Cobrança em duplicado"},
    {"DUPL", "Pagamento em duplicado"},
    {"RC01", "BIC incorrecto"},
    {"BE05", "Credor não reconhecido pelo banco"},
    {"AG02", "Código de operação inválido"},
    {"FF01", "Formato do ficheiro ou da operação inválido"},
    {"RR01", "Falta a identificação da conta ou do devedor (motivo regulamentar)"},
    {"RR02", "Falta o nome ou a morada do devedor (motivo regulamentar)"},
    {"RR03", "Falta o nome ou a morada do credor (motivo regulamentar)"},
    {"RR04", "Motivo regulamentar"},
    {"CNOR", "O banco do credor não está no sistema de débitos SEPA"},
    {"DNOR", "O banco do devedor não está no sistema de débitos SEPA"},
    {"FOCR", "Devolvido após pedido de anulação"},
    {"TECH", "Problema técnico"},
};

// Codes typed or read with stray spaces or in lower case still match: " am04 " becomes "AM04".
QString ReasonCode(const QString &code) { return code.trimmed().toUpper(); }

} // namespace

QString CreditorIdCompact(const QString &text) { return Compact(text); }

QString CreditorIdProblem(const QString &text)
{
    // An empty identifier gets no problem here; CheckCreditorId is the one that rejects empty
    // text.
    const QString id = Compact(text);
    if (id.isEmpty())
        return QString();
    for (const QChar c : id)
        if (!IsUpperAlnum(c))
            return QStringLiteral("O identificador de credor só pode ter letras e algarismos (\"%1\" não serve).")
                .arg(c);
    // Needs at least five characters so that both the country and check-digit tests and the later
    // slicing have something to read.
    if (id.size() < 5 || !IsUpperLetter(id.at(0)) || !IsUpperLetter(id.at(1)) || !IsAsciiDigit(id.at(2)) ||
        !IsAsciiDigit(id.at(3)))
        return QStringLiteral("O identificador de credor começa pelas duas letras do país (PT em Portugal) e dois "
                              "algarismos de controlo, por exemplo PT73ZZZ123456; confira-o no contrato com o "
                              "banco.");
    const QString country = id.left(2);
    // Only Portuguese identifiers get a fixed layout: exactly 13 characters with digits from
    // position 7 on. Other countries are held only to a length of 8 to 35.
    if (country == QLatin1String("PT")) {
        if (id.size() != 13)
            return QStringLiteral("Um identificador de credor português tem 13 caracteres (PT, dois algarismos de "
                                  "controlo, o código de actividade, normalmente ZZZ, e seis algarismos); este tem "
                                  "%1.")
                .arg(id.size());
        for (const QChar c : id.mid(7))
            if (!IsAsciiDigit(c))
                return QStringLiteral("Os últimos seis caracteres de um identificador de credor português são "
                                      "algarismos (\"%1\" não serve).")
                    .arg(c);
    } else if (id.size() < 8 || id.size() > 35) {
        return QStringLiteral("Um identificador de credor tem entre 8 e 35 caracteres; este tem %1.").arg(id.size());
    }
    // The check digits are 98 less the remainder of the national identifier,
    // the country and "00": 02 to 98, so 00, 01 and 99 never pass even where
    // they leave the same remainder. The business code (characters 5 to 7)
    // is left out.
    const int expected = 98 - Mod97(id.mid(7) + country + QStringLiteral("00"));
    // Compares the two characters after the country as a number: "PT73…" must give an expected
    // value of 73.
    if (id.mid(2, 2).toInt() != expected)
        return QStringLiteral("O identificador de credor não está correcto: os algarismos de controlo não conferem "
                              "com o resto. Verifique se foi bem copiado do contrato com o banco.");
    return QString();
}

bool CheckCreditorId(const QString &text) { return !Compact(text).isEmpty() && CreditorIdProblem(text).isEmpty(); }

QString BICCompact(const QString &text) { return Compact(text); }

QString BICProblem(const QString &text)
{
    const QString bic = Compact(text);
    if (bic.isEmpty())
        return QString();
    // The length is checked before the characters, so a wrong length is reported even when the BIC
    // also holds a bad sign.
    if (bic.size() != 8 && bic.size() != 11)
        return QStringLiteral("Um BIC tem 8 ou 11 caracteres (por exemplo CGDIPTPL ou CGDIPTPLXXX); este tem %1.")
            .arg(bic.size());
    for (const QChar c : bic)
        if (!IsUpperAlnum(c))
            return QStringLiteral("O BIC só pode ter letras e algarismos (\"%1\" não serve).").arg(c);
    // The bank's four letters and the country's two letters.
    for (int i = 0; i < 6; ++i)
        if (!IsUpperLetter(bic.at(i)))
            return QStringLiteral("Os primeiros seis caracteres do BIC são letras: quatro do banco e duas do país "
                                  "(PT em Portugal). Verifique se foi bem copiado.");
    // The place code: its first character is not 0 or 1, its second is not
    // the letter O, as the banks' schema has it.
    if (bic.at(6) == u'0' || bic.at(6) == u'1' || bic.at(7) == u'O')
        return QStringLiteral("O 7.º e o 8.º caracteres do BIC (a localidade) não estão correctos. Verifique se foi "
                              "bem copiado.");
    return QString();
}

bool SameBank(const QString &ibanA, const QString &bicA, const QString &ibanB, const QString &bicB)
{
    // A BIC of 8 names the bank's head office, one of 11 a branch: the first
    // 8 are the bank either way.
    const QString a = Compact(bicA);
    const QString b = Compact(bicB);
    // Both BICs must be known. If either is empty, the comparison falls back to the IBANs, even
    // when the other BIC is filled in.
    if (!a.isEmpty() && !b.isEmpty())
        return a.left(8) == b.left(8);
    // The country and the four characters after the check digits: the bank
    // code in Portugal and most SEPA countries.
    const QString x = Compact(ibanA);
    const QString y = Compact(ibanB);
    // Too short to hold country, check digits and bank code, so the answer is false even for two
    // equal short texts.
    if (x.size() < 8 || y.size() < 8)
        return false;
    // Example: "PT50003512…" and "PT89003599…" share "PT" and "0035", so they count as the same
    // bank; the check digits at positions 2 and 3 are skipped.
    return x.left(2) == y.left(2) && x.mid(4, 4) == y.mid(4, 4);
}

QString SepaText(const QString &text, int maxLength)
{
    // Letters that are not a plain letter with marks on it, and signs with a
    // plain-letter equivalent.
    static const struct {
        char16_t from;
        const char *to;
    } table[] = {
        {u'ß', "ss"}, {u'ẞ', "SS"}, {u'æ', "ae"}, {u'Æ', "AE"}, {u'ø', "o"}, {u'Ø', "O"},   {u'œ', "oe"},
        {u'Œ', "OE"}, {u'ł', "l"},  {u'Ł', "L"},  {u'đ', "d"},  {u'Đ', "D"}, {u'ð', "d"},   {u'Ð', "D"},
        {u'þ', "th"}, {u'Þ', "TH"}, {u'ı', "i"},  {u'ª', "a"},  {u'º', "o"}, {u'€', "EUR"}, {u'‘', "'"},
        {u'’', "'"},  {u'´', "'"},  {u'`', "'"},  {u'–', "-"},  {u'—', "-"}, {u'‐', "-"},
    };
    // The table goes first because letters such as ø, æ or ß do not decompose into a plain letter
    // plus marks, so normalisation alone would drop them.
    QString replaced;
    replaced.reserve(text.size());
    for (const QChar c : text) {
        bool found = false;
        for (const auto &entry : table) {
            if (c.unicode() == entry.from) {
                replaced += QLatin1String(entry.to);
                found = true;
                break;
            }
        }
        if (!found)
            replaced += c;
    }
    // Decomposed, an accented letter is the plain letter and its marks; the
    // marks are dropped below with every other character a bank refuses.
    const QString decomposed = replaced.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Every kind of Unicode space, including tabs and no-break spaces, becomes at most one
        // plain space. Nothing is added while out is still empty, so leading spaces vanish.
        if (c.isSpace()) {
            if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
                out += QLatin1Char(' ');
        } else if (IsSepaChar(c)) {
            out += c;
        }
    }
    out = out.trimmed();
    // A negative maxLength means no limit; RemittanceText passes -1 to measure the full text. The
    // cut can leave a trailing space that is trimmed away, so "Ana Maria" cut to 4 becomes "Ana",
    // 3 characters.
    if (maxLength >= 0 && out.size() > maxLength)
        out = out.left(maxLength).trimmed();
    return out;
}

// Checks the reference exactly as typed, not cleaned by SepaText: an accented letter or an outer
// space is reported, never silently changed. The order is empty, length, characters, spaces, then
// slashes.
QString MandateReferenceProblem(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Indique a referência do mandato.");
    if (text.size() > 35)
        return QStringLiteral("A referência do mandato tem no máximo 35 caracteres; esta tem %1.").arg(text.size());
    for (const QChar c : text)
        if (!IsSepaChar(c))
            return QStringLiteral("A referência do mandato só pode ter letras sem acentos, algarismos, espaços e "
                                  "/ - ? : ( ) . , ' + (\"%1\" não serve).")
                .arg(c);
    if (text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')))
        return QStringLiteral("A referência do mandato não pode começar nem acabar por um espaço.");
    // The banks' rule for references: no "/" at either end, never "//".
    if (text.startsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('/')))
        return QStringLiteral("A referência do mandato não pode começar nem acabar por \"/\".");
    if (text.contains(QStringLiteral("//")))
        return QStringLiteral("A referência do mandato não pode ter duas barras seguidas (\"//\").");
    return QString();
}

QDate EasterSunday(int year)
{
    // The anonymous Gregorian algorithm (Meeus, Jones, Butcher).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // Here month is 3 or 4. For example, h + l - 7m = 9 gives 123, so month is 123 / 31 = 3 and
    // day is 123 % 31 + 1 = 31.
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

// An invalid date is never a business day, which also stops the loop in NextTarget2BusinessDay
// from accepting one.
bool IsTarget2BusinessDay(const QDate &date) { return date.isValid() && Target2Closing(date).isEmpty(); }

QDate NextTarget2BusinessDay(const QDate &date)
{
    if (!date.isValid())
        return QDate();
    // Starts from the day after, so a business day is never returned for itself. A Friday followed
    // by an Easter Monday gives the Tuesday.
    QDate next = date.addDays(1);
    while (!IsTarget2BusinessDay(next))
        next = next.addDays(1);
    return next;
}

QString CollectionDateProblem(const QDate &date, const QDate &today, QDate *suggested)
{
    // The earliest usable collection date is the next business day after today; today itself never
    // qualifies.
    const QDate first = NextTarget2BusinessDay(today);
    // The first date that can serve from the one asked for: the first
    // business day on or after it, and never before `first`.
    QDate best = first;
    // Only a date strictly after first is moved forward to its own business day. An invalid date,
    // or one on or before first, suggests first itself.
    if (date.isValid() && date > first)
        best = IsTarget2BusinessDay(date) ? date : NextTarget2BusinessDay(date);
    if (suggested)
        *suggested = best;
    // The checks run in order: missing date, closed day, then too early. A date that is both
    // closed and too early gets the closed-day message.
    if (!date.isValid())
        return QStringLiteral("Indique a data da cobrança; a primeira possível é %1.").arg(DateText(best));
    if (const QString closing = Target2Closing(date); !closing.isEmpty())
        return QStringLiteral("A data da cobrança %1 não serve: %2 e os bancos não fazem débitos directos nesse dia. "
                              "A primeira data possível é %3.")
            .arg(DateText(date), closing, DateText(best));
    if (date < first)
        return QStringLiteral("A data da cobrança %1 não serve: o ficheiro tem de chegar ao banco pelo menos um dia "
                              "útil antes. A primeira data possível é %2.")
            .arg(DateText(date), DateText(best));
    return QString();
}

QString RemittanceText(QList<DueMonth> months, const QString &memberNumber)
{
    // Drops dues with no valid year or with a month outside 0..12 before sorting, so DueLabel and
    // YearText never index the table out of range. The list arrives by value, so the caller's list
    // is untouched.
    months.erase(std::remove_if(months.begin(), months.end(),
                                [](const DueMonth &d) { return d.year <= 0 || d.month < 0 || d.month > 12; }),
                 months.end());
    const auto before = [](const DueMonth &x, const DueMonth &y) {
        return x.year != y.year ? x.year < y.year : x.month < y.month;
    };
    // Year first, then month, so a year's due (month 0) comes before that year's months, and
    // std::unique then removes the duplicates that sorting made adjacent.
    std::sort(months.begin(), months.end(), before);
    months.erase(
        std::unique(months.begin(), months.end(),
                    [](const DueMonth &x, const DueMonth &y) { return x.year == y.year && x.month == y.month; }),
        months.end());

    // The member number is cleaned on its own so an empty result leaves out the " Socio " tail
    // altogether.
    const QString member = SepaText(memberNumber, 140);
    const QString tail = member.isEmpty() ? QString() : QStringLiteral(" Socio ") + member;

    QStringList years;
    qsizetype i = 0;
    // Each year becomes one group such as "2026 Jan-Mar, Mai", and the groups are joined by single
    // spaces.
    while (i < months.size()) {
        const int year = months.at(i).year;
        QList<int> ofYear;
        while (i < months.size() && months.at(i).year == year)
            ofYear << months.at(i++).month;
        years << QString::number(year) + QLatin1Char(' ') + YearText(ofYear);
    }
    QString full = QStringLiteral("Quotas");
    if (!years.isEmpty())
        full += QLatin1Char(' ') + years.join(QLatin1Char(' '));
    // Cleaned without a cut so its true length decides between the full text and the short form.
    full = SepaText(full + tail, -1);
    if (full.size() <= 140)
        return full;

    // Too long: how many dues, from the first to the last.
    const auto monthCount = std::count_if(months.cbegin(), months.cend(), [](const DueMonth &d) { return d.month; });
    const auto yearCount = months.size() - monthCount;
    QStringList counts;
    if (yearCount > 0)
        counts << (yearCount == 1 ? QStringLiteral("1 anual") : QStringLiteral("%1 anuais").arg(yearCount));
    if (monthCount > 0)
        counts << (monthCount == 1 ? QStringLiteral("1 mes") : QStringLiteral("%1 meses").arg(monthCount));
    // Example: two year's dues and 30 months from the 2024 due to December 2026 give "Quotas 2
    // anuais e 30 meses 2024-Dez 2026", followed by the member tail and cut to 140.
    const QString shortText = QStringLiteral("Quotas %1 %2-%3")
                                  .arg(counts.join(QStringLiteral(" e ")), DueLabel(months.first()),
                                       DueLabel(months.last()));
    return SepaText(shortText + tail, 140);
}

// A linear search of the table after normalising the code. An unknown code comes back as "Motivo "
// followed by the normalised code, e.g. "Motivo XT99".
QString ReturnReasonText(const QString &code)
{
    const QString wanted = ReasonCode(code);
    for (const auto &reason : returnReasons)
        if (wanted == QLatin1String(reason.code))
            return QString::fromUtf8(reason.text);
    return QStringLiteral("Motivo %1").arg(wanted);
}

QStringList KnownReturnReasons()
{
    QStringList codes;
    // Follows the table's order, so the usual reasons come first in the picker.
    for (const auto &reason : returnReasons)
        codes << QLatin1String(reason.code);
    return codes;
}

bool ReturnSuggestsRevoking(const QString &code)
{
    // The account is gone or cannot be debited (AC04 closed, AC06 blocked,
    // AG01 takes no direct debits), the debtor denies any mandate (MD01) or
    // has died (MD07). AC01 (wrong IBAN) does not: the mandate stands and the
    // treasurer corrects the account it names.
    static const char *const revoking[] = {"AC04", "AC06", "AG01", "MD01", "MD07"};
    // Normalised the same way as in ReturnReasonText, so " md01" counts as MD01.
    const QString wanted = ReasonCode(code);
    for (const char *c : revoking)
        if (wanted == QLatin1String(c))
            return true;
    return false;
}
