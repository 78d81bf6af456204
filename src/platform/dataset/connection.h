#pragma once
// The one database connection of the program. Every statement goes through
// exec(), which also writes the SQL trace.
#include "platform/dataset/sql_trace.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

class QObject;

namespace ds {

// Server error codes that mean the connection itself is gone (the server
// went away, the link broke, the server is shutting down or killed it).
bool IsConnectionLostCode(int code);

// A failure reported by the database layer: the server's error code and
// SQL state where it gave them.
class DbError : public std::runtime_error {
public:
    DbError(const QString &message, int code = 0, const QString &sqlState = {});
    QString message() const { return message_; }
    int code() const { return code_; }
    QString sqlState() const { return sqlState_; }
    // The statement failed because the connection was lost.
    bool connectionLost() const { return IsConnectionLostCode(code_); }
    // The name of the error's type as the error report shows it.
    static QString className() { return QStringLiteral("EDatabaseError"); }

private:
    QString message_;
    int code_;
    QString sqlState_;
};

struct ConnectionParams {
    QString host = QStringLiteral("127.0.0.1");
    int port = 3307;
    // When set, the connection goes through this Unix socket instead of TCP.
    QString socket;
    QString database = QStringLiteral("tesselmar");
    QString user = QStringLiteral("root");
    QString password = QStringLiteral("kqzt");
};

// What the connection tells about its link to the server: lost, and at the
// next action found again or not.
enum class LinkEvent { Lost, Restored, NotRestored };
// The words the user reads for each.
QString LinkEventText(LinkEvent event);

class Connection {
public:
    // Told once when a statement finds the server gone, and once for each
    // attempt to reach it again; `detail` may say why an attempt failed.
    using LinkNotifier = std::function<void(LinkEvent event, const QString &detail)>;
    // Run before the connection is opened again after a loss: makes the
    // server reachable (the program starts its private server when it is
    // gone) and may open the connection itself. False, with the reason in
    // `why` when known, when it could not.
    using Reviver = std::function<bool(Connection &connection, QString *why)>;

    explicit Connection(const QString &name = QStringLiteral("tesselmar"));
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setParams(const ConnectionParams &params) { params_ = params; }
    const ConnectionParams &params() const { return params_; }

    // Opens the connection; throws DbError when the server refuses.
    void open();
    void close();
    // Open and not lost.
    bool isOpen() const;

    // After a statement found the server gone every statement fails at
    // once with a connection-lost error, without reaching for the server,
    // until the next action: the user's next key or click (or
    // armReconnect()) lets the next statement open the connection again.
    bool isLost() const { return lost_; }
    void armReconnect() { reconnectArmed_ = true; }
    void setLinkNotifier(LinkNotifier notifier) { notifier_ = std::move(notifier); }
    void setReviver(Reviver reviver) { reviver_ = std::move(reviver); }

    // Runs one statement with its bound values; throws DbError on failure.
    // The trace hides the values of its secret columns (SqlTrace).
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});

    SqlTrace &trace() { return trace_; }
    QSqlDatabase database() const;

private:
    void markLost(const DbError &error);
    // Runs the reviver and opens the connection; says how it went.
    bool reconnect();
    DbError lostError() const;

    QString name_;
    ConnectionParams params_;
    SqlTrace trace_;
    bool lost_ = false;
    bool reconnectArmed_ = false;
    bool reconnecting_ = false;
    LinkNotifier notifier_;
    Reviver reviver_;
    // Arms the reconnection on the user's next input while lost.
    std::unique_ptr<QObject> inputWatch_;
};

// A text as a MariaDB string literal, quotes included: quote and backslash
// escaped. The one place that builds literals for SQL text.
QString SqlQuote(const QString &text);
// The inside of a LIKE pattern that must match `text` literally: as
// SqlQuote's content, with '%' and '_' escaped as well.
QString SqlLikeText(const QString &text);

} // namespace ds
