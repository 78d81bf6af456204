/*
 * Shows the error report for an error nothing else caught. ErrorReportText builds a fixed text:
 * program version, decimal separator, the globally recorded error place and detail, the error's
 * class name and message, and an opening line for the user's description. The three-string
 * ReportException shows that text in a modal report window with the MySQL log file attached, then
 * clears the recorded error context. The std::exception overload works out the class name and, for
 * database errors, the explanation, then calls the three-string overload; for a lost connection it
 * returns without doing either.
 */
#include "ui/main/report_exception.h"

#include "mail/database_error_explanation.h"
#include "mail/error_report_window.h"
#include "platform/dataset/connection.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "ui/common/pictures.h"
#include "ui/main/main_window.h"

#include <QPlainTextEdit>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

// The sections are separated by blank lines and joined with '\n'. LastErrorPlace and
// LastErrorDetail are whatever was recorded most recently.
QString ErrorReportText(const QString &className, const QString &message)
{
    const QStringList lines{QStringLiteral("Versão Software: ") + QString::fromLatin1(ProgramVersion),
                            QStringLiteral("Separador Decimal: ") + QString(DecimalSep),
                            QString(),
                            QStringLiteral("[INFORMAÇÕES DO ERRO - TESSELMAR]"),
                            QStringLiteral("Procedure Pointer: ") + LastErrorPlace,
                            QStringLiteral("Detail Message: ") + LastErrorDetail,
                            QString(),
                            QStringLiteral("[INFORMAÇÕES DO ERRO - DEBUGGER]"),
                            QStringLiteral("Exception (ClassName): ") + className,
                            QStringLiteral("Exception (Message): ") + message,
                            QString(),
                            QStringLiteral("[INFORMAÇÕES DO ERRO - UTILIZADOR]"),
                            QStringLiteral("[b]Descreva o que estava a fazer:[b] ")};
    return lines.join(QLatin1Char('\n'));
}

void ReportException(const QString &className, const QString &message, const QString &explanation)
{
    // Parented to the main window, or to nothing when no main window exists.
    TfmMessageErrorReport report(TfmMain::instance());
    ApplyButtonGlyphs(&report);
    report.message()->setPlainText(ErrorReportText(className, message));
    report.setExplanation(explanation);
    report.attachments << AppDir() + QStringLiteral("AppData/mysql_log.log");
    RunModal(report);
    // Cleared only after the report window closes, so the next report does not repeat this error's
    // place and detail.
    SetLastError(QString(), QString());
}

void ReportException(const std::exception &error)
{
    // A lost connection was told to the user in plain words when it was
    // found; an error report would only repeat it with a stale place.
    if (const auto *db = dynamic_cast<const ds::DbError *>(&error); db && db->connectionLost())
        return;
    QString className;
    QString explanation;
    // Database errors get their fixed class name and a plain-words explanation looked up from the
    // error code.
    if (const auto *db = dynamic_cast<const ds::DbError *>(&error)) {
        className = ds::DbError::className();
        explanation = DatabaseErrorExplanation(db->code());
    } else {
        // Other types get their demangled type name. When demangling fails (non-zero status or a
        // null result), the raw typeid name is used. The buffer from __cxa_demangle is
        // malloc-allocated, so the unique_ptr releases it with std::free.
        int status = 0;
        std::unique_ptr<char, void (*)(void *)> name(
            abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), std::free);
        className = QString::fromLatin1(status == 0 && name ? name.get() : typeid(error).name());
    }
    ReportException(className, QString::fromUtf8(error.what()), explanation);
}
