/*
 * Reads and writes the private server's accounts: the program's account in the option file's
 * [client] section, and root's in a section of its own. Reading goes through OptionFileSection.
 * Writing rewrites the text section by section with withSection, then replaces the file through
 * QSaveFile with owner-only permissions. The SQL lists create or re-password each account on the
 * three local host names and grant its rights. New passwords are drawn from the system random
 * generator.
 */
#include "platform/server/server_account.h"

#include "platform/dataset/connection.h"
#include "platform/server/server_paths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

const QString ProgramUser = QStringLiteral("tesselmar");
const QString AdminSection = QStringLiteral("tesselmar_admin");

// The text with `section` holding `values`: lines of those keys there are
// replaced, the others kept; the section is added at the end when missing.
QString withSection(const QString &iniText, const QString &section, const QList<QPair<QString, QString>> &values)
{
    // A trailing newline would leave an empty last line; dropping it keeps the rejoined text from
    // gaining a blank line on every rewrite.
    QStringList lines = iniText.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // start is the section's header line, and end is the next header or the end of the text; only
    // the first section of that name is edited.
    int start = -1, end = int(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (!t.startsWith(QLatin1Char('[')))
            continue;
        if (start >= 0) {
            end = i;
            break;
        }
        // The header's name is what lies between '[' and ']', trimmed and compared without case,
        // so "[ Client ]" matches client.
        if (t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0)
            start = i;
    }
    QStringList block;
    for (const auto &[key, value] : values)
        block << key + QLatin1Char('=') + value;
    if (start < 0) {
        // A missing section is appended after a blank line, with its keys in the given order.
        lines << QString() << QLatin1Char('[') + section + QLatin1Char(']') << block;
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // Walks backwards so that removeAt does not shift lines still to be checked; keys are compared
    // lowercased, so a "User=" line is replaced too.
    for (int i = end - 1; i > start; --i) {
        const QString key = lines[i].section(QLatin1Char('='), 0, 0).trimmed().toLower();
        for (const auto &kv : values)
            if (key == kv.first)
                lines.removeAt(i);
    }
    // The new values go right after the header, before the lines that were kept.
    int at = start + 1;
    for (const QString &l : block)
        lines.insert(at++, l);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

ServerAccount ParseServerAccount(const QString &iniText)
{
    const QHash<QString, QString> client = OptionFileSection(iniText, QStringLiteral("client"));
    // Without both a user and a password, the installation predates its own account, and the old
    // root sign-in is returned with own false.
    if (client.value(QStringLiteral("user")).isEmpty() || client.value(QStringLiteral("password")).isEmpty())
        return {QStringLiteral("root"), QStringLiteral("kqzt"), false};
    return {client.value(QStringLiteral("user")), client.value(QStringLiteral("password")), true};
}

ServerAccount ParseAdminAccount(const QString &iniText)
{
    const QHash<QString, QString> admin = OptionFileSection(iniText, AdminSection);
    // Here own means only that a password is set; the user is taken as written, possibly empty.
    return {admin.value(QStringLiteral("user")), admin.value(QStringLiteral("password")),
            !admin.value(QStringLiteral("password")).isEmpty()};
}

ServerAccount PrivateServerAccount()
{
    QFile ini(ServerIniPath());
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text))
        return ParseServerAccount(QString());
    return ParseServerAccount(QString::fromUtf8(ini.readAll()));
}

QString NewServerPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < 24; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}

namespace {

QStringList accountStatements(const QString &user, const QString &password, const QString &grant)
{
    QStringList sql;
    // Accounts are per user and host, so each local host name gets its own. CREATE USER IF NOT
    // EXISTS leaves an existing account's password unchanged, hence the ALTER USER after it; grant
    // receives the account through its %1.
    for (const char *host : {"localhost", "127.0.0.1", "::1"}) {
        const QString account = ds::SqlQuote(user) + QStringLiteral("@") + ds::SqlQuote(QLatin1String(host));
        sql << QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(account, ds::SqlQuote(password))
            << QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(account, ds::SqlQuote(password))
            << grant.arg(account);
    }
    sql << QStringLiteral("FLUSH PRIVILEGES");
    return sql;
}

} // namespace

QStringList ProgramAccountStatements(const QString &password)
{
    return accountStatements(ProgramUser, password, QStringLiteral("GRANT ALL PRIVILEGES ON `tesselmar`.* TO %1"));
}

QStringList AdminAccountStatements(const QString &password)
{
    return accountStatements(QStringLiteral("root"), password,
                             QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1 WITH GRANT OPTION"));
}

QString WithServerAccounts(const QString &iniText, const QString &programPassword, const QString &rootPassword)
{
    const QString withProgram = withSection(
        iniText, QStringLiteral("client"), {{QStringLiteral("user"), ProgramUser}, {QStringLiteral("password"), programPassword}});
    // Both sections are set in one text, so the file is written once with both accounts.
    return withSection(withProgram, AdminSection,
                       {{QStringLiteral("user"), QStringLiteral("root")}, {QStringLiteral("password"), rootPassword}});
}

bool StoreServerAccounts(const QString &programPassword, const QString &rootPassword, QString *error)
{
    QFile current(ServerIniPath());
    if (!current.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = current.errorString();
        return false;
    }
    const QString text = WithServerAccounts(QString::fromUtf8(current.readAll()), programPassword, rootPassword);
    current.close();
    // The text is written whole to a QSaveFile, so a failure at open, write or commit keeps the
    // old my.ini as it was.
    QSaveFile out(ServerIniPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // The file holds passwords, so only the owner may read or write it.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(text.toUtf8());
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}
