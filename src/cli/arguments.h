#pragma once
// The arguments of one command: values in order, options that take a value
// ("--para FICHEIRO" or "--para=FICHEIRO") and flags ("--confirmar").
#include <QMap>
#include <QString>
#include <QStringList>

namespace cli {

class Arguments {
public:
    // `valueOptions` and `flags` are the names the command knows, with
    // their dashes ("--ano").
    Arguments(const QStringList &args, const QStringList &valueOptions, const QStringList &flags = {});

    // Empty when the arguments are well formed; else what is wrong, in
    // Portuguese ("Opção desconhecida: --x", "Falta o valor de --ano").
    QString problem() const { return problem_; }
    const QStringList &positional() const { return positional_; }
    bool has(const QString &name) const { return given_.contains(name); }
    QString value(const QString &name) const { return given_.value(name); }
    // The whole number given for `name`; `ok` false when given and not one.
    qint64 number(const QString &name, bool *ok) const;

private:
    QStringList positional_;
    QMap<QString, QString> given_;
    QString problem_;
};

} // namespace cli
