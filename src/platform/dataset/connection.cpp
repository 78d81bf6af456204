#include "platform/dataset/connection.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QSqlError>
#include <QThread>

namespace ds {

namespace {

bool waitCursorShown = false;

// The hourglass while the window thread waits on the server: set at the
// first statement of a user's action and taken away when the event loop
// runs again (the action is over, or a question waits for the user), so a
// run of statements shows one steady cursor. Pushed on the application's
// cursor stack like any other override, so overrides nest.
void showWaitCursor()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (waitCursorShown || !app || QThread::currentThread() != app->thread())
        return;
    waitCursorShown = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QMetaObject::invokeMethod(
        app,
        [] {
            waitCursorShown = false;
            // Unless something cleared the overrides meanwhile.
            if (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor)
                QGuiApplication::restoreOverrideCursor();
        },
        Qt::QueuedConnection);
}

} // namespace

bool IsConnectionLostCode(int code)
{
    switch (code) {
    case 1053: // server shutdown in progress
    case 1927: // connection killed
    case 2002: // cannot connect through the socket
    case 2003: // cannot connect by TCP
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection, system error
    case 4031: // disconnected by the server for inactivity
        return true;
    default:
        return false;
    }
}

QString LinkEventText(LinkEvent event)
{
    switch (event) {
    case LinkEvent::Lost:
        return QStringLiteral(
            "A ligação à base de dados perdeu-se: o servidor de base de dados deixou de responder.\r\n"
            "O que estava a fazer pode não ter ficado guardado.\r\n\r\n"
            "Na próxima acção o Tesselmar volta a ligar-se (e arranca o servidor, se for preciso) e diz se "
            "conseguiu.");
    case LinkEvent::Restored:
        return QStringLiteral("A ligação à base de dados foi restabelecida.\r\n"
                              "Confirme se o que estava a fazer quando ela se perdeu ficou guardado e repita o que "
                              "faltar.");
    case LinkEvent::NotRestored:
        return QStringLiteral("Não foi possível restabelecer a ligação à base de dados.\r\n\r\n"
                              "Feche o Tesselmar e volte a abri-lo; se o problema continuar, reinicie o computador.");
    }
    return {};
}

DbError::DbError(const QString &message, int code, const QString &sqlState)
    : std::runtime_error(message.toStdString()), message_(message), code_(code), sqlState_(sqlState)
{
}

namespace {

DbError errorOf(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    if (text.isEmpty())
        text = e.driverText();
    return DbError(text, ok ? code : 0, QString());
}

// The user's next key or click after a loss: a new action, whose first
// statement may reach for the server again.
class InputWatch : public QObject {
public:
    explicit InputWatch(Connection &connection) : connection_(connection)
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            connection_.armReconnect();
            break;
        default:
            break;
        }
        return false;
    }

private:
    Connection &connection_;
};

} // namespace

Connection::Connection(const QString &name) : name_(name) {}

Connection::~Connection()
{
    close();
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(name_, false); }

void Connection::open()
{
    close();
    QSqlDatabase db = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
    if (!db.isValid())
        throw DbError(QStringLiteral("O controlador MySQL do Qt (QMYSQL) não está instalado."));
    // A server that does not answer fails the attempt within seconds.
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3");
    QString where;
    if (params_.socket.isEmpty()) {
        db.setHostName(params_.host);
        db.setPort(params_.port);
        where = QStringLiteral("%1:%2").arg(params_.host).arg(params_.port);
    } else {
        db.setHostName(QStringLiteral("localhost"));
        db.setPort(0);
        options += QStringLiteral(";UNIX_SOCKET=") + params_.socket;
        where = params_.socket;
    }
    db.setConnectOptions(options);
    db.setDatabaseName(params_.database);
    db.setUserName(params_.user);
    db.setPassword(params_.password);
    trace_.add(QStringLiteral("CONNECT %1@%2/%3").arg(params_.user, where, params_.database));
    if (!db.open())
        throw errorOf(db.lastError());
    lost_ = false;
    reconnectArmed_ = false;
    inputWatch_.reset();
    exec(QStringLiteral("SET NAMES utf8mb4"));
}

void Connection::close()
{
    // Closed on purpose: nothing is lost any more.
    lost_ = false;
    reconnectArmed_ = false;
    inputWatch_.reset();
    if (!QSqlDatabase::contains(name_))
        return;
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (db.isOpen()) {
        trace_.add(QStringLiteral("DISCONNECT"));
        db.close();
    }
}

bool Connection::isOpen() const
{
    return !lost_ && QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

DbError Connection::lostError() const
{
    return DbError(QStringLiteral("A ligação à base de dados perdeu-se."), 2006);
}

void Connection::markLost(const DbError &error)
{
    if (lost_ || reconnecting_)
        return;
    lost_ = true;
    reconnectArmed_ = false;
    // The dead link is closed by the next open, once no query of the
    // failed statement holds it any more.
    trace_.add(QStringLiteral("CONNECTION LOST (%1)").arg(error.code()));
    if (notifier_)
        notifier_(LinkEvent::Lost, QString());
    // Only input that comes after the user was told starts a new action.
    inputWatch_ = std::make_unique<InputWatch>(*this);
}

bool Connection::reconnect()
{
    trace_.add(QStringLiteral("RECONNECT"));
    reconnecting_ = true;
    QString why;
    bool ok = false;
    try {
        ok = !reviver_ || reviver_(*this, &why);
        if (ok && !isOpen())
            open();
        ok = ok && isOpen();
    } catch (const std::exception &) {
        // The words of the notice say what to do; the trace has the error.
        ok = false;
    }
    reconnecting_ = false;
    if (ok) {
        if (notifier_)
            notifier_(LinkEvent::Restored, QString());
        return true;
    }
    lost_ = true;
    reconnectArmed_ = false;
    if (notifier_)
        notifier_(LinkEvent::NotRestored, why);
    inputWatch_ = std::make_unique<InputWatch>(*this);
    return false;
}

QSqlQuery Connection::exec(const QString &sql, const QVariantList &binds)
{
    if (lost_ && !reconnecting_) {
        // One attempt per action; until then the action in course fails at
        // once instead of waiting on the server again for each statement.
        if (!reconnectArmed_ || !reconnect())
            throw lostError();
    }
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("A ligação à base de dados não está aberta."));
    // Secret values (passwords) are written as ***, and kept out of the
    // error text too: it reaches the trace and the error report.
    const TracedStatement traced = trace_.describe(sql, binds);
    trace_.add(traced.text);
    showWaitCursor();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok;
    if (binds.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant &v : binds)
                query.addBindValue(v);
            ok = query.exec();
        }
    }
    if (!ok) {
        DbError e = errorOf(query.lastError());
        if (!traced.hidden.isEmpty())
            e = DbError(HideValues(e.message(), traced.hidden), e.code(), e.sqlState());
        trace_.add(QStringLiteral("ERROR %1: %2").arg(e.code()).arg(e.message()));
        if (e.connectionLost()) {
            markLost(e);
            throw lostError();
        }
        throw e;
    }
    return query;
}

QString SqlLikeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\\\\\"); // a literal backslash inside LIKE: \\ in the pattern, escaped again
        else if (c == QLatin1Char('\''))
            out += QStringLiteral("''");
        else if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\') + QString(QLatin1Char('\\')) + c;
        else
            out += c;
    }
    return out;
}

QString SqlQuote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\''))
            out += QStringLiteral("''");
        else if (c == QChar(0))
            out += QStringLiteral("\\0");
        else
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

} // namespace ds
