#pragma once
// Trace of the statements run on the connection: the last 255 kept in
// memory, each one appended to the trace file as it comes. Values that are
// secrets (the columns marked so, passwords) never reach it: they are
// written as ***.
#include <QFile>
#include <QList>
#include <QStringList>
#include <QVariantList>

namespace ds {

// A column whose values are secrets (names compared without regard to
// letter case).
struct SecretColumn {
    QString table;
    QString column;
};

// One statement as the trace shows it: the SQL text with the bound values
// after it, every value a secret column is given or compared with written
// as *** - a bound value, or a literal in the text (INSERT … VALUES in the
// column's place, col = value, col IN (…), a function's arguments there).
// `hidden` holds the values so hidden, to keep them out of error texts.
struct TracedStatement {
    QString text;
    QStringList hidden;
};
TracedStatement TraceStatement(const QString &sql, const QVariantList &binds, const QList<SecretColumn> &secrets);

// `text` with every occurrence of the `hidden` values written as ***.
QString HideValues(QString text, const QStringList &hidden);

class SqlTrace {
public:
    static constexpr int MaxEntries = 255;
    // The first line of a trace file this version writes: a file without
    // it was written before values were hidden and is started anew.
    static const QString FileHeading;

    // Starts writing to `path`. A file that lacks FileHeading (an earlier
    // version's, whose lines may hold secrets in plain text) is replaced.
    void setFile(const QString &path);
    QString file() const { return path_; }
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }

    void setSecretColumns(const QList<SecretColumn> &columns) { secrets_ = columns; }
    const QList<SecretColumn> &secretColumns() const { return secrets_; }
    // The statement as this trace writes it (TraceStatement).
    TracedStatement describe(const QString &sql, const QVariantList &binds) const
    {
        return TraceStatement(sql, binds, secrets_);
    }

    void add(const QString &statement);
    const QStringList &entries() const { return entries_; }

private:
    QString path_;
    bool active_ = false;
    QStringList entries_;
    QList<SecretColumn> secrets_;
};

} // namespace ds
