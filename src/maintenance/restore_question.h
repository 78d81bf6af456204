#pragma once
// What a restore asks before a chosen copy replaces the register: which
// copy, made when, and what is stored now and will be replaced.
#include <QDateTime>
#include <QString>

#include <optional>

#include "data/register_counts.h"

// When the copy in `file` was made: for an archive, when its dump was put
// in it; for a dump, the time the dump tool wrote at its end; failing
// those, the file's last change.
QDateTime BackupCopyDate(const QString &file);

// The question: the copy's name and date, and the counts of what it
// replaces (none told when they could not be read).
QString RestoreQuestion(const QString &file, const QDateTime &made, const std::optional<RegisterCounts> &now);

// What the command line says for a restore not confirmed yet: the copy,
// what it would replace, and that nothing was changed.
QString RestorePreview(const QString &file, const QDateTime &made, const std::optional<RegisterCounts> &now);
