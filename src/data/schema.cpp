#include "data/schema.h"

using ds::FieldType;

namespace {

ColumnDef key() { return {"id", "INT(11) NOT NULL AUTO_INCREMENT", FieldType::Integer, 0, true}; }
ColumnDef integer(const char *name, const char *sql, bool notNull = false)
{
    return {name, sql, FieldType::Integer, 0, notNull};
}
ColumnDef text(const char *name, int size, bool notNull = false)
{
    return {name, QString("VARCHAR(%1)").arg(size), FieldType::String, size, notNull};
}
// A password: stored as text, never shown by the trace.
ColumnDef secret(const char *name, int size)
{
    ColumnDef c = text(name, size, true);
    c.secret = true;
    return c;
}
ColumnDef memo(const char *name) { return {name, "TEXT", FieldType::Memo, 0, false}; }
ColumnDef date(const char *name, bool notNull = false) { return {name, "DATE", FieldType::Date, 0, notNull}; }
ColumnDef amount(const char *name, bool notNull = false) { return {name, "DOUBLE", FieldType::Double, 0, notNull}; }

QList<TableDef> buildTables()
{
    return {
        {"associacao",
         {key(), text("nome", 80, true), integer("telemovel", "INT(9)"), integer("telefone", "INT(9)"),
          integer("fax", "INT(9)"), text("email", 80), memo("morada"), text("localidade", 80),
          text("codigo_postal", 8), memo("observacoes"), text("nif", 11),
          // How members pay by transfer, printed on their statements, and
          // how many days a member reminded of dues is left alone.
          text("iban", 34), integer("aviso_intervalo_dias", "INT"),
          // The creditor of direct debits: the bank's code of the account
          // (optional) and the SEPA creditor identifier.
          text("bic", 11), text("sepa_id_credor", 35),
          // Years a receipt keeps the name printed on it after its member's
          // data is erased (10 unless set).
          integer("rgpd_retencao_anos", "INT")},
         {}},
        {"socio_tipo", {key(), text("nome", 80, true)}, {}},
        {"socio",
         {key(), text("codigo_interno", 11), text("nome", 80, true), integer("telefone", "INT(9)"),
          integer("telemovel", "INT(9)"), integer("fax", "INT(9)"), text("email", 80), memo("morada"),
          text("localidade", 80), text("codigo_postal", 8), memo("observacoes"), date("data_nascimento"),
          integer("nif", "INT(11)"), integer("BICC", "INT(10)"), text("sexo", 10), integer("tipo_socio", "INT(2)"),
          date("data_entrada"), date("data_saida"), text("NIB", 21), amount("divida"), integer("enabled", "INT(1)"),
          // The member's consents: to the processing of its data (the date
          // it was given), to photos and images and to communications not
          // about its dues (yes or no, with the date of the answer); the day
          // its personal data was erased, when it was.
          date("consentimento_dados"), integer("consentimento_imagem", "SMALLINT"),
          date("consentimento_imagem_data"), integer("consentimento_comunicacoes", "SMALLINT"),
          date("consentimento_comunicacoes_data"), date("data_anonimizacao")},
         {{"nome"}}},
        {"pagamento_tipo", {key(), text("nome", 80, true)}, {}},
        {"pagamento_opcao", {key(), text("nome", 80, true)}, {}},
        // Program users. The password is stored as a salted hash (wide
        // enough for its text form); mudar_password asks the user for a new
        // one at the next login.
        {"utilizadores",
         {key(), text("login", 20, true), secret("password", 255),
          integer("nivel_acesso", "SMALLINT(2) NOT NULL", true), integer("mudar_password", "SMALLINT")},
         {}},
        {"modalidade",
         {key(), integer("id_assoc", "INT(11) NOT NULL", true), text("nome", 80, true), text("nome_responsavel", 80),
          memo("observacoes")},
         {{"id_assoc"}}},
        {"emails",
         {key(), text("email_destino", 80), text("assunto", 80), text("assunto_detalhe", 30), memo("mensagem"),
          date("data_envio"), integer("enabled", "SMALLINT(1)")},
         {}},
        {"modalidade_socio",
         {key(), integer("id_assoc", "INT(11) NOT NULL", true), integer("id_modalidade", "INT(11) NOT NULL", true),
          integer("id_socio", "INT(11) NOT NULL", true), date("data_adesao"), date("data_saida"), amount("promocao"),
          amount("divida"), amount("total_pago")},
         {{"id_socio"}, {"id_modalidade"}},
         // A member is enrolled once in an activity: the dues of an
         // enrolment are those of its member and activity.
         {{"id_socio", "id_modalidade"}}},
        {"quotas_socios",
         {key(), integer("id_assoc", "INT(11) NOT NULL", true), integer("id_modalidade", "INT(11) NOT NULL", true),
          integer("id_socio", "INT(11)"), integer("id_pagamento_tipo", "SMALLINT"),
          integer("id_pagamento_opcao", "SMALLINT"), integer("ano", "INT"), text("mes", 50, true),
          integer("mes_num", "INT"), amount("montante"), amount("total_pago"), amount("total_divida"),
          amount("desconto"), amount("total_total"), date("data_pagamento"), integer("enabled", "SMALLINT")},
         {{"id_modalidade", "id_socio", "ano", "mes_num"}, {"id_socio"}}},
        {"recibo_header",
         {key(), integer("id_assoc", "INT(11) NOT NULL", true), integer("id_socio", "INT(11) NOT NULL", true),
          text("nome_socio", 80), date("data_emisao"), amount("montante"), amount("total_desconto"),
          amount("total_total"), memo("montante_extenso"), integer("ano", "SMALLINT(4)"),
          integer("mes", "SMALLINT(2)"), integer("dia", "SMALLINT(2)"), integer("enabled", "SMALLINT(1)"),
          text("motivo_anulacao", 255)},
         {{"id_socio"}}},
        {"recibo_details",
         {key(), integer("id_recibo", "INT(11)"), integer("id_socio", "INT(11)"), integer("id_quota", "INT(11)")},
         // By due too: whether a due is on a receipt in force is asked when
         // a payment is cancelled or receipted.
         {{"id_socio"}, {"id_recibo"}, {"id_quota"}}},
        {"gmail_account",
         {key(), text("gmail", 255, true), secret("password", 255), integer("enabled", "SMALLINT(1)")},
         {}},
        {"associacao_cargos",
         {key(), integer("id_assoc", "INT(11) NOT NULL", true), text("nome", 120, true),
          text("nome_pessoa", 80, true)},
         {{"id_assoc"}}},
        {"entidade",
         {key(), text("nome", 80, true), text("abreviatura", 20), integer("telefone", "INT(9)"),
          integer("telemovel", "INT(9)"), integer("fax", "INT(9)"), text("email", 100), text("localidade", 80),
          text("codigo_postal", 8), memo("morada"), integer("nif", "BIGINT(10)")},
         {}},
        {"entidade_documentos",
         {key(), integer("id_assoc", "INT(11) NOT NULL", true), integer("id_entidade", "INT(11) NOT NULL", true),
          integer("id_pagamento_tipo", "INT(11)"), text("numero_documento", 50, true), date("data_emissao", true),
          amount("montante_documento", true), date("prazo_pagamento", true), date("data_pagamento"),
          memo("observacoes"), integer("ano", "INT(4)"), integer("mes", "INT(2)"), integer("dia", "INT(2)")},
         {{"id_assoc"}}},
        {"socio_familiares",
         {key(), integer("id_socio", "INT(11) NOT NULL", true), integer("id_agregado", "INT(11)"),
          text("tipo_agregado", 40)},
         {{"id_socio"}, {"id_agregado"}}},
        {"receita_tipo", {key(), text("nome", 80, true)}, {}},
        // The subject and opening text of each level of dues reminder (1st,
        // 2nd, final notice) as the club edited them; a level without a row
        // uses the program's own text.
        {"aviso_nivel",
         {key(), integer("nivel", "INT NOT NULL", true), text("assunto", 120, true), memo("texto")},
         {},
         {{"nivel"}}},
        // Every dues reminder sent, printed or failed, per member: the
        // amount owed (in cents) and the months it covered.
        {"aviso_socio",
         {key(), integer("id_socio", "INT(11) NOT NULL", true), date("data", true),
          integer("nivel", "INT NOT NULL", true), text("canal", 10, true), text("destino", 80),
          integer("montante_centimos", "BIGINT NOT NULL", true), integer("meses", "INT NOT NULL", true),
          text("meses_texto", 255), text("resultado", 10, true), memo("detalhe")},
         {{"id_socio", "data"}}},
        // The dues each reminder covered, to tell when they were paid.
        {"aviso_socio_quota",
         {key(), integer("id_aviso", "INT(11) NOT NULL", true), integer("id_quota", "INT(11) NOT NULL", true)},
         {{"id_aviso"}, {"id_quota"}}},
        // Direct-debit mandates: who pays a member's dues from which
        // account, under which reference; revoked when data_revogacao is
        // set; usado once it served a confirmed collection, with the
        // account of that collection (iban_cobrado, bic_cobrado) to tell a
        // later change of account.
        {"sepa_mandato",
         {key(), integer("id_socio", "INT(11) NOT NULL", true), text("nome_devedor", 70, true),
          text("iban", 34, true), text("bic", 11), text("referencia", 35, true), date("data_assinatura"),
          text("tipo", 4, true), date("data_revogacao"), integer("usado", "SMALLINT NOT NULL DEFAULT 0", true),
          text("iban_cobrado", 34), text("bic_cobrado", 11)},
         {{"id_socio"}},
         {{"referencia"}}},
        // A collection by direct debit sent to the bank ("enviada"), then
        // "confirmada" or "anulada"; its totals in cents.
        {"sepa_cobranca",
         {key(), integer("id_assoc", "INT(11) NOT NULL", true), date("data_cobranca", true),
          integer("ate_ano", "INT NOT NULL", true), integer("ate_mes", "INT NOT NULL", true),
          integer("id_modalidade", "INT(11)"), text("estado", 12, true),
          {"data_criacao", "DATETIME", ds::FieldType::Date, 0, false}, text("id_mensagem", 35, true),
          text("ficheiro", 255), integer("debitos", "INT NOT NULL", true),
          integer("total_centimos", "BIGINT NOT NULL", true), date("data_confirmacao")},
         {},
         {{"id_mensagem"}}},
        // One debit of a collection: member, mandate, sequence type, amount
        // in cents, its EndToEndId; "enviada", "cobrada" or "devolvida"
        // with the bank's reason; the receipt of its payment; when its
        // debtor was told of it beforehand.
        {"sepa_cobranca_linha",
         {key(), integer("id_cobranca", "INT(11) NOT NULL", true), integer("id_socio", "INT(11) NOT NULL", true),
          integer("id_mandato", "INT(11) NOT NULL", true), text("sequencia", 4, true),
          integer("montante_centimos", "BIGINT NOT NULL", true), text("end_to_end", 35, true), text("remessa", 140),
          text("nome_devedor", 70), text("iban", 34), text("estado", 12, true), text("motivo", 4),
          date("data_devolucao"), integer("id_recibo", "INT(11)"), text("pre_aviso_canal", 10),
          date("pre_aviso_data")},
         {{"id_cobranca"}, {"id_socio"}, {"id_mandato"}},
         {{"end_to_end"}}},
        // The dues a debit pays and how much of each, in cents.
        {"sepa_cobranca_quota",
         {key(), integer("id_linha", "INT(11) NOT NULL", true), integer("id_quota", "INT(11) NOT NULL", true),
          integer("montante_centimos", "BIGINT NOT NULL", true)},
         {{"id_linha"}, {"id_quota"}}},
        // Changes to a member's personal fields: who (the program user),
        // when, which field, the value before and after (cleared when the
        // member's data is erased).
        {"socio_alteracao",
         {key(), integer("id_socio", "INT(11) NOT NULL", true),
          {"data_hora", "DATETIME NOT NULL", ds::FieldType::Date, 0, true}, text("utilizador", 20),
          text("campo", 40, true), memo("valor_antigo"), memo("valor_novo")},
         {{"id_socio"}}},
        // What was done under the data protection rules: a member's data
        // exported or erased, by whom and when.
        {"rgpd_registo",
         {key(), {"data_hora", "DATETIME NOT NULL", ds::FieldType::Date, 0, true}, text("utilizador", 20),
          text("accao", 20, true), integer("id_socio", "INT(11)"), memo("detalhe")},
         {{"id_socio"}}},
        {"receita_detalhes",
         {key(), integer("id_assoc", "INT(11) NOT NULL", true), integer("id_receita_tipo", "INT(11) NOT NULL", true),
          text("descricao", 80, true), amount("montante", true), date("data"), integer("ano", "INT(4)"),
          integer("mes", "INT(2)"), integer("dia", "INT(2)"), memo("observacoes")},
         {{"id_assoc"}}},
    };
}

} // namespace

const QList<TableDef> &SchemaTables()
{
    static const QList<TableDef> tables = buildTables();
    return tables;
}

QList<ds::SecretColumn> SecretColumns()
{
    QList<ds::SecretColumn> secrets;
    for (const TableDef &t : SchemaTables())
        for (const ColumnDef &c : t.columns)
            if (c.secret)
                secrets.append({t.name, c.name});
    return secrets;
}

const TableDef *FindTable(const QString &name)
{
    for (const TableDef &t : SchemaTables())
        if (t.name == name)
            return &t;
    return nullptr;
}

QString IndexName(const QString &table, int position) { return QString("ix_%1_%2").arg(table).arg(position); }

QString UniqueKeyName(const QString &table, const QStringList &columns)
{
    return QString("ux_%1_%2").arg(table, columns.join("_"));
}

QString CreateTableSql(const TableDef &table)
{
    QStringList parts;
    for (const ColumnDef &c : table.columns) {
        QString sql = c.sqlType;
        if (c.notNull && !sql.contains("NOT NULL"))
            sql += " NOT NULL";
        parts << QString("`%1` %2").arg(c.name, sql);
    }
    parts << "PRIMARY KEY (`id`)";
    int n = 0;
    for (const QStringList &index : table.indexes) {
        QStringList cols;
        for (const QString &c : index)
            cols << QString("`%1`").arg(c);
        parts << QString("KEY `%1` (%2)").arg(IndexName(table.name, ++n), cols.join(", "));
    }
    for (const QStringList &unique : table.uniques) {
        QStringList cols;
        for (const QString &c : unique)
            cols << QString("`%1`").arg(c);
        parts << QString("UNIQUE KEY `%1` (%2)").arg(UniqueKeyName(table.name, unique), cols.join(", "));
    }
    return QString("CREATE TABLE `%1` (\n  %2\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci")
        .arg(table.name, parts.join(",\n  "));
}
