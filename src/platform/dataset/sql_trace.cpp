/*
 * Builds the trace text of a statement with its secret values masked, and keeps the trace itself.
 * TraceStatement first finds the secret columns whose table the statement names as a whole token.
 * It then tokenizes the SQL once and marks the value tokens that are compared with those columns
 * or inserted into them. Marked literals become *** in the text, marked placeholders mask their
 * bound values in the list appended after the text, and every masked value is gathered into
 * `hidden` for HideValues. SqlTrace::add timestamps each line, keeps the newest MaxEntries in
 * memory and appends each line to the file chosen by setFile.
 */
#include "platform/dataset/sql_trace.h"

#include <QDateTime>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace ds {

namespace {

// The mask written in place of every hidden value, whether in the statement text, in the bind list
// or in an error text passed to HideValues.
const QString Hidden = QStringLiteral("***");

// The pieces of a statement the masking looks at.
struct Token {
    // Only Literal, Number and Placeholder tokens count as values (isValue), so only these can be
    // masked; Name and Symbol tokens only steer the search.
    enum Kind { Name, Number, Literal, Placeholder, Symbol } kind;
    qsizetype start, end; // in the statement's text
    QString text;          // names lower case, without backticks
    // Placeholders are numbered in order of appearance, which is the order of the bound values: in
    // `a = ? AND b = ?` the second one gets 1.
    int bind = -1;         // placeholder: index of its bound value
};

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Splits the statement into tokens and skips whitespace and comments; start and end are offsets
// into `sql`, so the masking can later replace exactly those characters.
QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    int binds = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if ((c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') || c == u'#') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == u'\'' || c == u'"') {
            // Quoted text: a backslash skips the next character and a doubled quote stands for one
            // quote, so 'it''s' is one literal of seven characters counting its quotes.
            const qsizetype start = i++;
            while (i < n) {
                if (sql.at(i) == u'\\') {
                    i += 2;
                } else if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    ++i;
                }
            }
            // A backslash as the last character steps i past n; the clamp keeps `end` within the
            // text.
            i = std::min(i, n);
            tokens.append({Token::Literal, start, i, sql.mid(start, i - start)});
        } else if (c == u'`') {
            const qsizetype start = i;
            const qsizetype close = sql.indexOf(u'`', i + 1);
            i = close < 0 ? n : close + 1;
            // The backticks are dropped and the text is lower-cased, so `Users` matches a table
            // named users; an unclosed backtick runs to the end of the text.
            tokens.append({Token::Name, start, i, sql.mid(start + 1, i - start - 2).toLower()});
        } else if (c == u'?') {
            // binds++ gives this placeholder the index of the next bound value.
            tokens.append({Token::Placeholder, i, i + 1, QStringLiteral("?"), binds++});
            ++i;
        } else if (isNameChar(c)) {
            const qsizetype start = i;
            while (i < n && isNameChar(sql.at(i)))
                ++i;
            const QString word = sql.mid(start, i - start);
            // A word is a Number when it starts with a digit; 12abc is one Number token, because
            // letters are name characters too.
            tokens.append({word.at(0).isDigit() ? Token::Number : Token::Name, start, i, word.toLower()});
        } else {
            // Operators of two or three characters are one symbol.
            qsizetype len = 1;
            // The three-character operator comes first, so <=> is taken whole rather than as <=
            // followed by >.
            for (const char *op : {"<=>", "<>", "!=", "<=", ">=", ":="})
                if (sql.mid(i, qsizetype(qstrlen(op))) == QLatin1String(op)) {
                    len = qsizetype(qstrlen(op));
                    break;
                }
            // Any other character, such as a parenthesis, comma, dot, = or <, becomes a
            // one-character symbol.
            tokens.append({Token::Symbol, i, i + len, sql.mid(i, len)});
            i += len;
        }
    }
    return tokens;
}

bool isValue(const Token &t) { return t.kind == Token::Literal || t.kind == Token::Number || t.kind == Token::Placeholder; }
bool isSymbol(const Token &t, const char *s) { return t.kind == Token::Symbol && t.text == QLatin1String(s); }
bool isWord(const Token &t, const char *s) { return t.kind == Token::Name && t.text == QLatin1String(s); }
// An operator after which (or before which) a secret column's operand is a value to hide; LIKE
// counts as one too.
bool isComparison(const Token &t)
{
    if (t.kind == Token::Symbol)
        for (const char *op : {"=", "<>", "!=", "<=>", ":=", "<", ">", "<=", ">="})
            if (t.text == QLatin1String(op))
                return true;
    return isWord(t, "like");
}

// The index just past the parenthesis that closes the one at `open`.
qsizetype closing(const QList<Token> &tokens, qsizetype open)
{
    // Depth is counted from the parenthesis at `open`; when there is no matching close, the list's
    // end is returned, so the rest of the statement is treated as inside.
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], "("))
            ++depth;
        else if (isSymbol(tokens[i], ")") && --depth == 0)
            return i + 1;
    }
    return tokens.size();
}

// Every value token in [from, to) is hidden.
void hideRange(QSet<qsizetype> &hide, const QList<Token> &tokens, qsizetype from, qsizetype to)
{
    // The bound on tokens.size() guards ranges whose end came from closing() at the end of the
    // list.
    for (qsizetype i = from; i < to && i < tokens.size(); ++i)
        if (isValue(tokens[i]))
            hide.insert(i);
}

// The operand that starts at `at`: a value, a parenthesised list or a
// function call with its arguments.
void hideOperand(QSet<qsizetype> &hide, const QList<Token> &tokens, qsizetype at)
{
    if (at >= tokens.size())
        return;
    if (isValue(tokens[at])) {
        hide.insert(at);
    } else if (isSymbol(tokens[at], "(")) {
        // `IN (1, 2, ?)` hides all three values, nested parentheses included.
        hideRange(hide, tokens, at, closing(tokens, at));
    } else if (tokens[at].kind == Token::Name && at + 1 < tokens.size() && isSymbol(tokens[at + 1], "(")) {
        // A function call: `lower(?)` hides the ?, and so does every value among its arguments.
        hideRange(hide, tokens, at + 1, closing(tokens, at + 1));
    }
}

// INSERT/REPLACE … (columns) VALUES (…), (…): the values in the places of
// the secret columns; without a column list, every value.
void hideInsertedValues(QSet<qsizetype> &hide, const QList<Token> &tokens, const QSet<QString> &columns)
{
    // Only the first VALUE or VALUES word counts.
    qsizetype valuesAt = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (isWord(tokens[i], "values") || isWord(tokens[i], "value")) {
            valuesAt = i;
            break;
        }
    if (valuesAt < 0)
        return;
    // The column list: the first parenthesis before VALUES.
    QList<int> places;
    bool listed = false;
    // `places` collects the 0-based positions of the secret columns: for (id, pwd, name) with pwd
    // secret, places is [1]. A name followed by a dot is a qualifier, not the column.
    for (qsizetype i = 0; i < valuesAt; ++i)
        if (isSymbol(tokens[i], "(")) {
            listed = true;
            int place = 0;
            for (qsizetype j = i + 1; j < valuesAt && !isSymbol(tokens[j], ")"); ++j) {
                if (isSymbol(tokens[j], ","))
                    ++place;
                else if (tokens[j].kind == Token::Name && columns.contains(tokens[j].text) &&
                         !(j + 1 < valuesAt && isSymbol(tokens[j + 1], ".")))
                    places << place;
            }
            break;
        }
    // A column list without any secret column hides nothing; with no list at all, `listed` stays
    // false and every value of every row is hidden.
    if (listed && places.isEmpty())
        return;
    // Each row of values, its elements split at the commas of its level.
    qsizetype i = valuesAt + 1;
    // Rows are taken while each one starts with a parenthesis, and the comma between two rows is
    // skipped.
    while (i < tokens.size() && isSymbol(tokens[i], "(")) {
        const qsizetype end = closing(tokens, i);
        int place = 0, depth = 0;
        // Commas inside nested parentheses don't advance `place`: in (1, f(2, 3), ?) the places
        // are 0, 1 and 2, so a secret column at place 1 hides 2 and 3.
        for (qsizetype j = i + 1; j < end - 1; ++j) {
            if (isSymbol(tokens[j], "("))
                ++depth;
            else if (isSymbol(tokens[j], ")"))
                --depth;
            else if (depth == 0 && isSymbol(tokens[j], ","))
                ++place;
            else if (isValue(tokens[j]) && (!listed || places.contains(place)))
                hide.insert(j);
        }
        i = end;
        if (i < tokens.size() && isSymbol(tokens[i], ","))
            ++i;
    }
}

} // namespace

// Tokenizing is lazy: when the text contains none of the secret tables' names, it is not tokenized
// and is returned unmasked.
TracedStatement TraceStatement(const QString &sql, const QVariantList &binds, const QList<SecretColumn> &secrets)
{
    // The columns to watch: those of the secret tables the statement names.
    // Most statements name none, and are not looked at further.
    QSet<QString> columns;
    QList<Token> tokens;
    for (const SecretColumn &s : secrets) {
        // The substring test is only a cheap filter; the token comparison below confirms that the
        // table appears as a whole name, so a name found only inside a longer word doesn't count.
        if (!sql.contains(s.table, Qt::CaseInsensitive))
            continue;
        if (tokens.isEmpty())
            tokens = tokenize(sql);
        for (const Token &t : std::as_const(tokens))
            if (t.kind == Token::Name && t.text == s.table.toLower()) {
                // Column names are collected without regard to which of the statement's tables
                // they belong to, and they are matched anywhere in it.
                columns.insert(s.column.toLower());
                break;
            }
    }

    QSet<qsizetype> hide;
    if (!columns.isEmpty()) {
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind != Token::Name || !columns.contains(tokens[i].text))
                continue;
            // col = value, col LIKE value, col IN (…), col NOT IN (…)
            qsizetype next = i + 1;
            // NOT is skipped so that `col NOT IN (…)` and `col NOT LIKE ?` are handled like their
            // positive forms.
            if (next < tokens.size() && isWord(tokens[next], "not"))
                ++next;
            if (next < tokens.size() && isComparison(tokens[next]))
                hideOperand(hide, tokens, next + 1);
            else if (next < tokens.size() && isWord(tokens[next], "in"))
                hideOperand(hide, tokens, next + 1);
            // value = col
            if (i >= 2 && isComparison(tokens[i - 1]) && isValue(tokens[i - 2]))
                hide.insert(i - 2);
        }
        // INSERT and REPLACE add their VALUES rows on top of the comparisons found above.
        if (!tokens.isEmpty() && (isWord(tokens[0], "insert") || isWord(tokens[0], "replace")))
            hideInsertedValues(hide, tokens, columns);
    }

    TracedStatement out;
    QSet<int> hiddenBinds;
    if (hide.isEmpty()) {
        out.text = sql;
    } else {
        // The text with hidden literals replaced, from the end so the
        // positions before stay valid.
        out.text = sql;
        QList<qsizetype> order(hide.cbegin(), hide.cend());
        std::sort(order.begin(), order.end(), std::greater<>());
        for (qsizetype i : order) {
            const Token &t = tokens[i];
            // A placeholder stays as ? in the text; its bound value is masked in the bind list
            // below.
            if (t.kind == Token::Placeholder) {
                hiddenBinds.insert(t.bind);
                continue;
            }
            // A number records its token text (lower-cased); a literal records what lies between
            // its quotes, so 'abc' adds abc to `hidden`.
            QString value = t.text;
            if (t.kind == Token::Literal)
                value = sql.mid(t.start + 1, t.end - t.start - 2);
            out.hidden << value;
            // A literal keeps its quotes and becomes '***'; a number becomes a bare ***.
            out.text.replace(t.start, t.end - t.start,
                             t.kind == Token::Literal ? QStringLiteral("'") + Hidden + QStringLiteral("'") : Hidden);
        }
    }
    // The bound values follow the text as an SQL comment, e.g. `  -- [12, ***, NULL]`; a null or
    // empty hidden value is masked but is not added to `hidden`.
    if (!binds.isEmpty()) {
        QStringList values;
        for (int b = 0; b < binds.size(); ++b) {
            const QVariant &v = binds.at(b);
            if (hiddenBinds.contains(b)) {
                values << Hidden;
                if (!v.isNull() && !v.toString().isEmpty())
                    out.hidden << v.toString();
            } else {
                values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
        }
        out.text += QStringLiteral("  -- [") + values.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return out;
}

// Each non-empty value is replaced as a plain case-sensitive substring, in the order given.
QString HideValues(QString text, const QStringList &hidden)
{
    for (const QString &value : hidden)
        if (!value.isEmpty())
            text.replace(value, Hidden);
    return text;
}

const QString SqlTrace::FileHeading =
    QStringLiteral("-- Tesselmar: rastreio de SQL (os valores secretos aparecem como ***)");

// path_ is kept even when the file is missing or gets removed; add() then creates the file again
// and writes the heading first.
void SqlTrace::setFile(const QString &path)
{
    path_ = path;
    QFile file(path_);
    if (!file.exists())
        return;
    bool headed = false;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Only the first line is compared, trimmed, with FileHeading.
        headed = QString::fromUtf8(file.readLine()).trimmed() == FileHeading;
        file.close();
    }
    // A file that cannot be opened for reading counts as unheaded and is removed as well.
    if (!headed)
        QFile::remove(path_);
}

void SqlTrace::add(const QString &statement)
{
    // An inactive trace keeps nothing, either in memory or on disk.
    if (!active_)
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                         QStringLiteral("  ") + statement;
    entries_ << line;
    // Once more than MaxEntries (255) lines are held, the oldest one is dropped.
    if (entries_.size() > MaxEntries)
        entries_.removeFirst();
    if (path_.isEmpty())
        return;
    QFile file(path_);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&file);
        // An empty file, whether new or just removed by setFile, gets the heading first, so a
        // later setFile keeps it.
        if (file.size() == 0)
            out << FileHeading << '\n';
        out << line << '\n';
    }
}

} // namespace ds
