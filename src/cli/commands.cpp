/*
 * Holds every command of the command line as one entry of a static table and finds an entry by its
 * exact name. Each entry gives, in Command's field order, the name, usage line, description,
 * access, function, value options, flags, and the least and most plain values. For relatorio and
 * sepa, a last function picks the access from the parsed arguments, so "relatorio --lista" opens
 * nothing. Option names used by several entries are kept once at the top.
 */
#include "cli/command.h"
#include "cli/command_functions.h"

namespace cli {

namespace {

// Names keep their two dashes because Arguments compares them with the dashes.
const QString Para = QStringLiteral("--para");
const QString Confirmar = QStringLiteral("--confirmar");
const QString Simular = QStringLiteral("--simular");
// A value option of both backup and restaurar; backup refuses it unless --cifrar is also given.
const QString FraseFicheiro = QStringLiteral("--frase-ficheiro");

} // namespace

// The table is built at the first call and lives until the program ends, so the pointers
// FindCommand returns stay valid. The last two numbers bound the plain values: backup takes none
// (0, 0), restaurar exactly one (1, 1), relatorio at most one name, and sepa one to three, as in
// "sepa resposta ID FICHEIRO".
const QList<Command> &CommandTable()
{
    // A new command joins by one entry here (and its function in a file of
    // its own).
    static const QList<Command> table = {
        {QStringLiteral("backup"),
         QStringLiteral("backup [--para FICHEIRO.zip] [--cifrar [--frase-ficheiro FICHEIRO]]"),
         QStringLiteral("Faz uma cópia de segurança da base de dados (a mesma do backup à saída) e mostra onde ficou; "
                        "--cifrar cifra-a (AES-256) com a frase-passe do FICHEIRO (legível só pelo dono) ou escrita "
                        "no terminal."),
         Access::Shared, RunBackupCommand, {Para, FraseFicheiro}, {QStringLiteral("--cifrar")}, 0, 0},
        {QStringLiteral("restaurar"),
         QStringLiteral("restaurar FICHEIRO.zip [--confirmar] [--frase-ficheiro FICHEIRO]"),
         QStringLiteral("Repõe uma cópia de segurança; sem --confirmar só diz o que seria substituído. Uma cópia "
                        "cifrada pede a frase-passe (ou lê-a do FICHEIRO, legível só pelo dono)."),
         Access::Alone, RunRestoreCommand, {FraseFicheiro}, {Confirmar}, 1, 1},
        {QStringLiteral("exportar"), QStringLiteral("exportar TABELA FICHEIRO"),
         QStringLiteral("Exporta uma tabela para .csv ou .xlsx, conforme a extensão do ficheiro."), Access::Shared,
         RunExportCommand, {}, {}, 2, 2},
        {QStringLiteral("importar"), QStringLiteral("importar TABELA FICHEIRO [--simular]"),
         QStringLiteral("Importa um ficheiro .csv, .xlsx ou .xls para uma tabela; --simular não altera nada."),
         Access::Shared, RunImportCommand, {}, {Simular}, 2, 2},
        {QStringLiteral("relatorio"),
         QStringLiteral("relatorio --lista | relatorio NOME --pdf FICHEIRO [--ano A] [--mes M] [--modalidade ID] "
                        "[--socio ID]"),
         QStringLiteral("Guarda um relatório impresso do programa em PDF; --lista mostra os relatórios e as opções."),
         Access::Shared, RunReportCommand,
         {QStringLiteral("--pdf"), QStringLiteral("--ano"), QStringLiteral("--mes"), QStringLiteral("--modalidade"),
          QStringLiteral("--socio")},
         {QStringLiteral("--lista")}, 0, 1,
         // The list of reports reads nothing of the register.
         [](const Arguments &given) { return given.has(QStringLiteral("--lista")) ? Access::None : Access::Shared; }},
        {QStringLiteral("sql"), QStringLiteral("sql FICHEIRO.sql"),
         QStringLiteral("Executa um script SQL como a janela de scripts SQL."), Access::Shared, RunSqlCommand, {}, {},
         1, 1},
        {QStringLiteral("verificar"), QStringLiteral("verificar"),
         QStringLiteral("Verifica o registo (dívidas, quotas, inscrições, recibos); termina com 1 se encontrar "
                        "problemas."),
         Access::Shared, RunCheckCommand, {}, {}, 0, 0},
        {QStringLiteral("avisos"),
         QStringLiteral("avisos [--nivel 1|2|3] [--dias N] [--modalidade ID] [--incluir-desactivados] [--falhados] "
                        "[--enviar] [--cartas FICHEIRO.pdf]"),
         QStringLiteral("Mostra os sócios a avisar das quotas em atraso (--dias N: só dívidas com N dias ou mais); "
                        "com --enviar envia os avisos por e-mail, escreve as cartas dos restantes em PDF e regista "
                        "tudo."),
         Access::Shared, RunRemindersCommand,
         {QStringLiteral("--nivel"), QStringLiteral("--dias"), QStringLiteral("--modalidade"),
          QStringLiteral("--cartas")},
         {QStringLiteral("--incluir-desactivados"), QStringLiteral("--falhados"), QStringLiteral("--enviar")}, 0, 0},
        {QStringLiteral("sepa"),
         QStringLiteral("sepa mandatos FICHEIRO.csv | sepa cobranca --data AAAA-MM-DD --ate AAAA-MM [--modalidade ID] "
                        "--xml FICHEIRO.xml [--verificar] | sepa cobrancas | sepa confirmar ID [--recibos] | sepa "
                        "resposta ID FICHEIRO"),
         QStringLiteral("Débito directo: importa autorizações de um .csv; faz a cobrança das quotas vencidas até ao mês "
                        "--ate e escreve o ficheiro para o banco (--verificar só mostra o que seria cobrado); lista as "
                        "cobranças; confirma uma cobrança (paga as quotas, --recibos emite os recibos); aplica as "
                        "devoluções de uma resposta do banco (pain.002 ou camt.054)."),
         Access::Shared, RunSepaCommand,
         {QStringLiteral("--data"), QStringLiteral("--ate"), QStringLiteral("--modalidade"), QStringLiteral("--xml")},
         {QStringLiteral("--verificar"), QStringLiteral("--recibos")}, 1, 3, SepaAccess},
    };
    return table;
}

// The search runs in --help order and the first entry whose name matches exactly wins; case
// matters, so "Backup" finds nothing.
const Command *FindCommand(const QString &name)
{
    for (const Command &c : CommandTable())
        if (c.name == name)
            return &c;
    // For an unknown name, RunCommandLine then prints the whole usage and returns WrongUsage.
    return nullptr;
}

} // namespace cli
