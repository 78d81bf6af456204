#pragma once
// The ISO 20022 schema of the direct-debit collection file (pain.008.001.02),
// kept beside the project, and its check by an independent program (xmllint).
#include <QString>

// The schema file's absolute path: beside the source tree, else in the
// folder named by TESSELMAR_SCHEMAS; empty when neither has it.
QString Pain008SchemaFile();

// What xmllint says is wrong with `xmlFile` against that schema; empty when
// the file is valid. Also not empty when the schema or xmllint is missing.
QString Pain008ValidationErrors(const QString &xmlFile);
