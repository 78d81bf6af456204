#pragma once
// The tables of the database `tesselmar`, in column order. One description
// serves the provisioning (DDL) and the table objects' field lists.
#include "platform/dataset/field_type.h"
#include "platform/dataset/sql_trace.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ColumnDef {
    QString name;
    QString sqlType;     // as written in CREATE TABLE
    ds::FieldType type;  // as the table objects see it
    int size = 0;        // text width; 0 for other kinds
    bool notNull = false;
    bool secret = false; // a password: the SQL trace shows its values as ***
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QList<QStringList> indexes; // secondary indexes, each a column list
    QList<QStringList> uniques = {}; // unique keys, each a column list
};

// The name the secondary index at `position` (from 1) of `table` carries.
QString IndexName(const QString &table, int position);
// The name a unique key of `table` over `columns` carries in the database
// (the upgrade of an older database looks for it by that name).
QString UniqueKeyName(const QString &table, const QStringList &columns);

// The columns marked secret, for the connection's trace.
QList<ds::SecretColumn> SecretColumns();

// Every table, in the order they are created.
const QList<TableDef> &SchemaTables();
const TableDef *FindTable(const QString &name);

// CREATE TABLE statement of one table (InnoDB, utf8mb4, key on `id`).
QString CreateTableSql(const TableDef &table);
