/*
 * Splits one command's arguments into plain values and named options in a single pass that stops
 * at the first problem. number() then reads an option's value as a whole number.
 */
#include "cli/arguments.h"

namespace cli {

Arguments::Arguments(const QStringList &args, const QStringList &valueOptions, const QStringList &flags)
{
    for (int i = 0; i < args.size() && problem_.isEmpty(); ++i) {
        const QString &arg = args[i];
        // A bare "--" and anything without two leading dashes count as plain values, so "-x" is
        // positional.
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            positional_ << arg;
            continue;
        }
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? arg : arg.left(equals);
        // A flag written with "=" ("--confirmar=1") is reported as unknown unless the same name is
        // also a value option.
        if (flags.contains(name) && equals < 0) {
            given_.insert(name, QString());
        } else if (valueOptions.contains(name)) {
            // Without "=", the next argument is taken whatever it is: "--para --x" gives --para
            // the value "--x".
            if (equals >= 0)
                given_.insert(name, arg.mid(equals + 1));
            else if (i + 1 < args.size())
                given_.insert(name, args[++i]);
            else
                problem_ = QStringLiteral("Falta o valor de %1.").arg(name);
        } else {
            problem_ = QStringLiteral("Opção desconhecida: %1.").arg(arg);
        }
    }
}

qint64 Arguments::number(const QString &name, bool *ok) const
{
    *ok = true;
    if (!has(name))
        return 0;
    // Spaces around the number are ignored: " 42 " gives 42, while "4x" sets ok false and gives 0.
    // An absent option gives 0 with ok true.
    const qint64 n = value(name).trimmed().toLongLong(ok);
    return *ok ? n : 0;
}

} // namespace cli
